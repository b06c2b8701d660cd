#include "script/PScriptBudget.h"

#include "base/PLog.h"
#include "platform/IPPlatform.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

constexpr int kHookPeriod = 1000;                // instructions between two counts

// The most megabytes a byte count holds without wrapping.
constexpr int64_t kMostMegabytes = int64_t(std::min<uint64_t>(SIZE_MAX >> 20, INT64_MAX));

// A whole number from 1 to most from the environment, or fallback; any other value of the
// variable (out of range, no number, something after it) is logged and refused.
int64_t FromEnvironment(const char* name, int64_t fallback, int64_t most)
{
    const char* text = std::getenv(name);
    if (!text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end != text && *end == '\0' && errno == 0 && value > 0 && value <= most)
        return value;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Script,
                    "Scripts: %s is \"%s\", not a whole number from 1 to %lld: the default %lld stands", name, text,
                    static_cast<long long>(most), static_cast<long long>(fallback));
    return fallback;
}

// A cap in bytes given in megabytes by the environment.
size_t BytesFromEnvironment(const char* name, size_t fallback)
{
    return size_t(FromEnvironment(name, int64_t(fallback >> 20), kMostMegabytes)) << 20;
}

} // namespace

SPScriptLimits ScriptLimitsFromEnvironment()
{
    SPScriptLimits limits;
    limits.memoryBytes = BytesFromEnvironment("KORSAVIA_SCRIPT_MEMORY_MB", limits.memoryBytes);
    limits.allScriptsMemoryBytes = BytesFromEnvironment("KORSAVIA_SCRIPTS_MEMORY_MB", limits.allScriptsMemoryBytes);
    limits.instructions = FromEnvironment("KORSAVIA_SCRIPT_INSTRUCTIONS", limits.instructions, INT64_MAX);
    return limits;
}

namespace {

SPScriptLimits& Limits()
{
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
    const SPScriptLimits previous = Limits();
    Limits() = limits;
    return previous;
}

size_t CPScriptBudget::s_allUsed = 0;

bool CPScriptBudget::Fits(size_t growth)
{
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
    if (newSize == 0) {
        self->Grow(oldSize, 0);
        std::free(block);
        return nullptr;
    }
    if (newSize > oldSize && !self->Fits(newSize - oldSize))
        return nullptr;
    void* moved = std::realloc(block, newSize);
    if (moved)
        self->Grow(oldSize, newSize);
    return moved;
}

bool CPScriptBudget::Reserve(size_t bytes)
{
    if (!Fits(bytes))
        return false;
    Grow(0, bytes);
    return true;
}

void CPScriptBudget::Release(size_t bytes)
{
    Grow(bytes, 0);
}

CPScriptBudget* CPScriptBudget::FromState(lua_State* L)
{
    void* user = nullptr;
    return lua_getallocf(L, &user) == &CPScriptBudget::Allocate ? static_cast<CPScriptBudget*>(user) : nullptr;
}

void CPScriptBudget::BeginStep(lua_State* thread)
{
    m_counted = 0;
    m_spent = false;
    m_refused = false;
    m_stepThread = thread;
    m_stepStart = GetClockSeconds();
    lua_sethook(thread, CountHook, LUA_MASKCOUNT, kHookPeriod);
}

void CPScriptBudget::EndStep(const char* scriptName)
{
    const double seconds = GetClockSeconds() - m_stepStart;
    if (seconds <= kSlowStepSeconds) {
        m_slowSteps = 0;
        return;
    }
    if (++m_slowSteps == kSlowStreak)
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Script,
                        "Script: %s ran longer than a frame (%.0f ms) in %d steps in a row, the last %.0f ms: the game slows down",
                        scriptName, kSlowStepSeconds * 1000.0, kSlowStreak, seconds * 1000.0);
}

void CPScriptBudget::Charge(lua_State* L, int64_t cost)
{
    m_counted += cost;
    if (m_spent || m_counted > m_limits.instructions)
        Exhausted(L);
}

void CPScriptBudget::CountHook(lua_State* L, lua_Debug*)
{
    CPScriptBudget* self = FromState(L);
    if (!self->m_spent) {
        self->m_counted += kHookPeriod;
        if (self->m_counted <= self->m_limits.instructions)
            return;
    }
    self->Exhausted(L);
}

void CPScriptBudget::Exhausted(lua_State* L)
{
    if (!m_spent && FromState(L) == this) {
        // From now on every instruction of the step's threads fails, so nothing catches it.
        if (m_stepThread && m_stepThread != L)
            lua_sethook(m_stepThread, CountHook, LUA_MASKCOUNT, 1);
        lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
    }
    m_spent = true;
    char count[24];
    std::snprintf(count, sizeof(count), "%lld", static_cast<long long>(m_limits.instructions));
    luaL_where(L, 0);                            // the running function's place (level 1 is its caller)
    lua_pushfstring(L, "instruction budget spent (more than %s instructions in one step)", count);
    lua_concat(L, 2);
    lua_error(L);
}
