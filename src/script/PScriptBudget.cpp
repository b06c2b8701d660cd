/*
 * Keeps each script's memory, file writes and per-step work within limits read once from the
 * environment. Memory is counted by Allocate, the Lua allocator whose user data is the budget,
 * both for each script and across all scripts through the static s_allUsed. Work in a step is
 * counted in instructions. BeginStep installs a count hook that charges kHookPeriod on each
 * firing, and native calls wrapped by RunCall are charged through EnterCall and LeaveCall. Overrun
 * compares the count, the thread's CPU time and any close request against the limits. Once the
 * budget is spent, the hook fires on every instruction and Exhausted raises the stored message
 * until EndStep.
 */
#include "script/PScriptBudget.h"

#include "base/PEnvironment.h"
#include "base/PLog.h"
#include "core/PKernel.h"
#include "platform/IPAppWindow.h"
#include "platform/IPPlatform.h"
#include "platform/PCloseSignals.h"
#include "script/PScriptDiskRoom.h"
#include "script/PStepWatch.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// The most megabytes a byte count holds without wrapping.
constexpr int64_t kMostMegabytes = int64_t(std::min<uint64_t>(SIZE_MAX >> 20, INT64_MAX));
constexpr int64_t kMostStepMilliseconds = 3'600'000;   // an hour

// A cap in bytes given in megabytes by the environment.
size_t BytesFromEnvironment(const char* name, size_t fallback)
{
    // The fallback goes in as whole megabytes (>> 20) and the result is shifted back. A fallback
    // of 67108864 bytes is passed as 64, and the range 1..kMostMegabytes keeps the shift back from
    // wrapping.
    return size_t(WholeNumberFromEnvironment(name, int64_t(fallback >> 20), 1, kMostMegabytes, EPLogTag::Script)) << 20;
}

} // namespace

SPScriptLimits ScriptLimitsFromEnvironment()
{
    SPScriptLimits limits;
    limits.memoryBytes = BytesFromEnvironment("KORSAVIA_SCRIPT_MEMORY_MB", limits.memoryBytes);
    limits.allScriptsMemoryBytes = BytesFromEnvironment("KORSAVIA_SCRIPTS_MEMORY_MB", limits.allScriptsMemoryBytes);
    limits.fileBytes = BytesFromEnvironment("KORSAVIA_SCRIPT_FILES_MB", limits.fileBytes);
    limits.allScriptsFileBytes = BytesFromEnvironment("KORSAVIA_SCRIPTS_FILES_MB", limits.allScriptsFileBytes);
    limits.instructions = WholeNumberFromEnvironment("KORSAVIA_SCRIPT_INSTRUCTIONS", limits.instructions, 1, INT64_MAX, EPLogTag::Script);
    // The step time is read in milliseconds and turned back into seconds: a 0.25 s limit is passed
    // as 250 and reads back as 0.25.
    const int64_t milliseconds = WholeNumberFromEnvironment("KORSAVIA_SCRIPT_STEP_MS", int64_t(limits.stepSeconds * 1000.0), 1,
                                                            kMostStepMilliseconds, EPLogTag::Script);
    limits.stepSeconds = double(milliseconds) / 1000.0;
    return limits;
}

namespace {

SPScriptLimits& Limits()
{
    // The environment is read only on first use; after that, SetScriptLimits is the only way the
    // limits change.
    static SPScriptLimits limits = ScriptLimitsFromEnvironment();
    return limits;
}

} // namespace

const SPScriptLimits& GetScriptLimits()
{
    return Limits();
}

SPScriptLimits SetScriptLimits(const SPScriptLimits& limits)
{
    // Returns the previous limits so a caller can put them back later.
    const SPScriptLimits previous = Limits();
    Limits() = limits;
    return previous;
}

size_t CPScriptBudget::s_allUsed = 0;
CPScriptBudget* CPScriptBudget::s_stepping = nullptr;

bool CPScriptBudget::Fits(size_t growth)
{
    // The request must fit under both the script's own cap and the cap shared by all scripts. Once
    // any request is refused, m_refused stays set until BeginStep clears it.
    const bool fits = m_used + growth <= m_limits.memoryBytes && s_allUsed + growth <= m_limits.allScriptsMemoryBytes;
    m_refused = m_refused || !fits;
    return fits;
}

std::string CPScriptBudget::DescribeMemory() const
{
    const double megabyte = double(1 << 20);
    char text[160];
    std::snprintf(text, sizeof(text), "%.1f of its %.0f MB, all scripts %.1f of %.0f MB", double(m_used) / megabyte,
                  double(m_limits.memoryBytes) / megabyte, double(s_allUsed) / megabyte,
                  double(m_limits.allScriptsMemoryBytes) / megabyte);
    return text;
}

void CPScriptBudget::Grow(size_t oldSize, size_t newSize)
{
    m_used = m_used - oldSize + newSize;
    s_allUsed = s_allUsed - oldSize + newSize;
}

void* CPScriptBudget::Allocate(void* budget, void* block, size_t oldSize, size_t newSize)
{
    auto* self = static_cast<CPScriptBudget*>(budget);
    // Lua's allocator contract: a new size of 0 frees the block and returns null, and the old size
    // is given back to both totals.
    if (newSize == 0) {
        self->Grow(oldSize, 0);
        std::free(block);
        return nullptr;
    }
    // Only growth is checked against the caps, so the budget never refuses a shrink. A refused
    // growth returns null, which Lua turns into a memory error.
    if (newSize > oldSize && !self->MayGrow(newSize - oldSize))
        return nullptr;
    void* moved = std::realloc(block, newSize);
    // The totals change only when realloc succeeds, so a failed call leaves them as they were.
    if (moved)
        self->Grow(oldSize, newSize);
    return moved;
}

bool CPScriptBudget::MayGrow(size_t growth)
{
    if (m_inStep) {
        // Copying a long string or growing a table costs about its bytes: counted here, since
        // the instruction that does it counts as one.
        m_counted += int64_t(growth / kBytesPerInstruction);
        if (Overrun() && growth >= kLargeBlock)
            return false;                        // a memory error where it stands, any thread
    }
    return Fits(growth);
}

bool CPScriptBudget::Reserve(size_t bytes)
{
    // Reserve is for bytes held outside Lua's allocator. Release with the same count takes them
    // back off both totals.
    if (!Fits(bytes)) {
        SayRefusal(bytes);
        return false;
    }
    Grow(0, bytes);
    return true;
}

void CPScriptBudget::SayRefusal(size_t bytes)
{
    // Only the first refusal in a step is logged; BeginStep clears the flag for the next step.
    if (m_refusalSaid)
        return;
    m_refusalSaid = true;
    const double megabyte = double(1 << 20);
    // Names the cap the request breaks: the script's own when the script alone would pass it,
    // otherwise the cap for all scripts.
    const bool own = m_used + bytes > m_limits.memoryBytes;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Script,
                    "Script: %s ran out of memory: %zu bytes more refused by %s %.0f MB (%s), %.1f MB held",
                    m_scriptName.c_str(), bytes, own ? "the script's" : "all scripts'",
                    double(own ? m_limits.memoryBytes : m_limits.allScriptsMemoryBytes) / megabyte,
                    own ? "KORSAVIA_SCRIPT_MEMORY_MB" : "KORSAVIA_SCRIPTS_MEMORY_MB",
                    double(own ? m_used : s_allUsed) / megabyte);
}

void CPScriptBudget::Release(size_t bytes)
{
    Grow(bytes, 0);
}

bool CPScriptBudget::TakeLogBytes(uint64_t bytes)
{
    return CPScriptDiskRoom::Get().TakeLogBytes(m_scriptName, bytes, m_limits.fileBytes);
}

CPScriptBudget* CPScriptBudget::FromState(lua_State* L)
{
    void* user = nullptr;
    // A budget is recognised by its allocator function: only states made with Allocate carry a
    // budget as the allocator's user data.
    return lua_getallocf(L, &user) == &CPScriptBudget::Allocate ? static_cast<CPScriptBudget*>(user) : nullptr;
}

const SPScriptLimits& CPScriptBudget::LimitsOf(lua_State* L)
{
    const CPScriptBudget* budget = FromState(L);
    return budget ? budget->GetLimits() : GetScriptLimits();
}

void CPScriptBudget::BeginStep(lua_State* thread, const std::string& scriptName)
{
    m_counted = 0;
    m_nextClockCheck = kHookPeriod;
    m_inStep = true;
    s_stepping = this;
    m_spent = false;
    m_refused = false;
    m_refusalSaid = false;
    m_spentMessage.clear();
    m_scriptName = scriptName;
    m_stepThread = thread;
    m_stepStart = GetThreadClockSeconds();
    m_stepRealStart = GetClockSeconds();
    m_windowLooked = m_stepRealStart;
    m_loadingSeconds = 0.0;
    m_loadingCalls = 0;
    m_callDepth = 0;
    // The hook fires every kHookPeriod instructions, and CountHook charges that whole period on
    // each firing.
    lua_sethook(thread, CountHook, LUA_MASKCOUNT, kHookPeriod);
    // The watch is given the step's time limit. It can force an early reading by setting the hook
    // period to 1, which CountHook recognises.
    StepWatch().Begin(thread, m_limits.stepSeconds);
}

void CPScriptBudget::EndStep()
{
    StepWatch().Stop();
    // The step time is saved before m_inStep is cleared.
    m_lastStepSeconds = StepSeconds();
    m_inStep = false;
    m_stepThread = nullptr;
    s_stepping = nullptr;
    const double seconds = GetClockSeconds() - m_stepRealStart;
    // Uses the real clock. Any step within kSlowStepSeconds resets the streak, and the warning is
    // printed only when the streak reaches exactly kSlowStreak, not again on the slow steps after
    // it.
    if (seconds <= kSlowStepSeconds) {
        m_slowSteps = 0;
        return;
    }
    if (++m_slowSteps == kSlowStreak)
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Script,
                        "Script: %s ran longer than a frame (%.0f ms) in %d steps in a row, the last %.0f ms: the game slows down",
                        m_scriptName.c_str(), kSlowStepSeconds * 1000.0, kSlowStreak, seconds * 1000.0);
}

void CPScriptBudget::CloseState(lua_State* L)
{
    CPScriptBudget* budget = FromState(L);
    // Closing a state while its step is running is treated as fatal, and the process aborts.
    if (budget && budget->m_inStep) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "Script: a state of %s closed while its step runs",
                        budget->m_scriptName.c_str());
        std::abort();
    }
    lua_close(L);
}

void CPScriptBudget::InterruptStep()
{
    CPStepWatch::Interrupt();
}

void CPScriptBudget::ForgetClose()
{
    StepWatch().ForgetClose();
}

void CPScriptBudget::EnterCall(lua_State* L, bool loading)
{
    // A nested call only raises the depth; the timing and loading state come from the outermost
    // call alone.
    if (m_callDepth > 0) {
        ++m_callDepth;
        return;
    }
    if (loading && m_inStep)
        GateLoadingCall(L);
    m_callDepth = 1;
    m_callLoads = loading;
    m_callSince = GetThreadClockSeconds();
    if (m_inStep)
        StepWatch().InCall(true);
}

void CPScriptBudget::GateLoadingCall(lua_State* L)
{
    LookForWindowClose(true);
    // Loading calls are counted only while nothing else has spent the budget. With a limit of 8,
    // the 9th loading call in a step spends it.
    if (!Overrun() && ++m_loadingCalls > m_limits.loadingCalls) {
        char text[200];
        std::snprintf(text, sizeof(text), "loading budget spent (%s made more than %d loading calls in one step)",
                      m_scriptName.c_str(), m_limits.loadingCalls);
        Spend(text);
    }
    if (m_spent)
        Exhausted(L);
}

void CPScriptBudget::LookForWindowClose(bool always)
{
    const double now = GetClockSeconds();
    // The window is polled at most once per kWindowLookSeconds, unless always is set. A close
    // request that was not already noted interrupts the step and starts the close watchdog.
    if (!always && now - m_windowLooked < kWindowLookSeconds)
        return;
    m_windowLooked = now;
    const CPKernel* kernel = CPKernel::GetInstance();
    IPAppWindow* window = kernel ? kernel->GetWindow() : nullptr;
    if (StepWatch().IsCloseAsked() || !window || !window->LookForClose())
        return;
    InterruptStep();
    StartCloseWatchdog();
}

bool CPScriptBudget::WaitEndsForClose()
{
    if (!m_inStep)
        return false;
    LookForWindowClose(false);
    return Interrupted();
}

void CPScriptBudget::LeaveCall(lua_State* L, bool raised)
{
    if (--m_callDepth > 0)
        return;
    if (m_inStep)
        StepWatch().InCall(false);
    // Time spent inside loading calls is added up so that StepSeconds can leave it out.
    if (m_callLoads)
        m_loadingSeconds += GetThreadClockSeconds() - m_callSince;
    if (raised) {
        m_nextClockCheck = m_counted;            // read now; the next instruction raises once spent
        Overrun();
    } else {
        // A normal return costs one unit and forces a clock reading, so a long native call is
        // caught right after it returns.
        Charge(L, 1, true);
    }
}

int CPScriptBudget::RunCall(lua_State* L, int (*function)(lua_State*), bool loading)
{
    CPScriptBudget* budget = FromState(L);
    if (budget)
        budget->EnterCall(L, loading);
    std::string failure;
    int results = 0;
    try {
        results = function(L);
    } catch (const std::bad_alloc&) {
        failure = "not enough memory";
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {                              // the function's Lua error
        if (budget)
            budget->LeaveCall(L, true);
        throw;
    }
    if (budget)
        budget->LeaveCall(L, !failure.empty());
    if (failure.empty())
        return results;
    // LeaveCall has already run at this point, because lua_error does not return.
    lua_pushlstring(L, failure.data(), failure.size());
    return lua_error(L);
}

double CPScriptBudget::StepSeconds() const
{
    // During a loading call the clock is held at the call's start, so loading time is left out
    // even before LeaveCall adds it.
    const double now = m_callDepth > 0 && m_callLoads ? m_callSince : GetThreadClockSeconds();
    return now - m_stepStart - m_loadingSeconds;
}

bool CPScriptBudget::Interrupted() const
{
    return m_inStep && StepWatch().Interrupted();
}

bool CPScriptBudget::Overrun()
{
    if (m_spent)
        return true;
    // The clock is read only once every kHookPeriod counted instructions, and the window is polled
    // only outside native calls.
    const bool reading = m_inStep && m_counted >= m_nextClockCheck;
    if (reading && m_callDepth == 0)
        LookForWindowClose(false);
    char text[200];
    // The checks run in a fixed order, instruction count first, then interruption, then time, and
    // the first that fails decides the message.
    if (m_counted > m_limits.instructions) {
        std::snprintf(text, sizeof(text), "instruction budget spent (more than %lld instructions in one step)",
                      static_cast<long long>(m_limits.instructions));
        Spend(text);
    } else if (Interrupted()) {
        std::snprintf(text, sizeof(text), "step ended: the game is asked to close (%s)", m_scriptName.c_str());
        Spend(text);
    } else if (reading) {
        // Schedules the next clock reading whether or not the time limit has passed.
        m_nextClockCheck = m_counted + kHookPeriod;
        if (StepSeconds() > m_limits.stepSeconds) {
            std::snprintf(text, sizeof(text), "time budget spent (%s ran longer than %.0f ms in one step)",
                          m_scriptName.c_str(), m_limits.stepSeconds * 1000.0);
            Spend(text);
        }
    }
    return m_spent;
}

void CPScriptBudget::Spend(std::string message)
{
    m_spent = true;
    m_spentMessage = std::move(message);
    // From now on every instruction of the step's thread fails, so nothing catches the error.
    if (m_stepThread)
        lua_sethook(m_stepThread, CountHook, LUA_MASKCOUNT, 1);
}

void CPScriptBudget::Charge(lua_State* L, int64_t cost, bool readClock)
{
    m_counted += cost;
    // readClock forces a clock reading now by moving m_nextClockCheck down to the current count.
    if (readClock)
        m_nextClockCheck = m_counted;
    if (Overrun())
        Exhausted(L);
}

void CPScriptBudget::Running(lua_State* thread)
{
    if (m_inStep)
        StepWatch().Running(thread);
}

CPStepWatch& CPScriptBudget::StepWatch()
{
    static CPStepWatch watch(CountHook);
    return watch;
}

void CPScriptBudget::CountHook(lua_State* L, lua_Debug*)
{
    CPScriptBudget* self = FromState(L);
    const int period = lua_gethookcount(L);
    // Once the budget is spent nothing more is charged. The hook then only makes Charge call
    // Exhausted, which raises again.
    self->Charge(L, self->m_spent ? 0 : period, period == 1);
    if (period == 1) {                           // the watch asked for this reading: time is left
        // After a forced reading that left time, the normal period comes back and the watch is
        // armed with the time still remaining.
        lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookPeriod);
        if (self->m_inStep)
            StepWatch().Arm(L, self->m_limits.stepSeconds - self->StepSeconds());
    }
}

void CPScriptBudget::Exhausted(lua_State* L)
{
    // FromState makes sure the state belongs to this budget before its hook is changed.
    if (FromState(L) == this)
        lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);   // a coroutine of the step fails as well
    luaL_where(L, 0);                            // the running function's place (level 1 is its caller)
    lua_pushlstring(L, m_spentMessage.data(), m_spentMessage.size());
    lua_concat(L, 2);
    // lua_error does not return. The error text is the running function's place followed by the
    // stored message.
    lua_error(L);
}
