// What one script may spend: instructions in one step and memory. Past either it fails with a
// log line; the other scripts and the engine go on.
#include "script/PScriptBudget.h"

#include "app/PScriptTables.h"
#include "platform/IPPlatform.h"
#include "platform/PCloseSignals.h"
#include "scene/PGameObject.h"
#include "script/PLuaSandbox.h"
#include "support/FakePlatform.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <stdio_ext.h>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

CPFakeClock* g_clock = nullptr;

// Moves the fake clock on by argument 1, in seconds.
int AdvanceClock(lua_State* L)
{
    g_clock->AdvanceSeconds(lua_tonumber(L, 1));
    return 0;
}

// The caps these tests run under: small enough to reach fast, and a step's time an hour by the
// real clock, so that a busy or instrumented machine ends no step by time where a test means
// memory or instructions. The tests of time use the fake clock and the default second.
SPScriptLimits TestLimits(size_t memoryBytes = size_t(16) << 20, int64_t instructions = 2'000'000)
{
    return WithAnHourToEachStep(SPScriptLimits{memoryBytes, instructions, 5, 3, 256});
}

// Moves the fake clock's real time on by argument 1, in seconds: the thread waits (a disk).
int WaitClock(lua_State* L)
{
    g_clock->Wait(lua_tonumber(L, 1));
    return 0;
}

// Sleeps for argument 1, in seconds, by the real clock.
int Nap(lua_State* L)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(lua_tonumber(L, 1)));
    return 0;
}

// Works argument 1 seconds of processor time on each of two threads of its own, and waits for
// them: the game's other threads (the sound's, the video's) at work while a step waits.
int WorkElsewhere(lua_State* L)
{
    const double seconds = lua_tonumber(L, 1);
    const auto work = [seconds] {
        const double until = GetThreadClockSeconds() + seconds;
        while (GetThreadClockSeconds() < until) {
        }
    };
    std::thread first(work), second(work);
    first.join();
    second.join();
    return 0;
}

// Whether a signal of the step watch reached a call of the game's: it sets the hook's count to 1,
// or it ends a wait.
bool g_signalledInCall = false;
bool g_waitCutInCall = false;

// Works argument 1 seconds of processor time, watching for the watch's signal.
int Toil(lua_State* L)
{
    const double until = GetThreadClockSeconds() + lua_tonumber(L, 1);
    while (GetThreadClockSeconds() < until)
        g_signalledInCall = g_signalledInCall || lua_gethookcount(L) == 1;
    return 0;
}

// Waits for a byte of a pipe, which another thread writes a tenth of a second after it has asked
// the game to close, as a signal's handler does; a wait cut short is noted.
int WaitThroughAClose(lua_State*)
{
    int ends[2];
    if (pipe(ends) != 0)
        return 0;
    std::thread closer([&ends] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CPScriptBudget::InterruptStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        [[maybe_unused]] const ssize_t written = write(ends[1], "x", 1);
    });
    char byte = 0;
    g_waitCutInCall = read(ends[0], &byte, 1) != 1;
    closer.join();
    close(ends[0]);
    close(ends[1]);
    return 0;
}

// Interrupts the running step from another thread a twentieth of a second from now, as the close
// signals do; g_interrupter joins it.
std::thread* g_interrupter = nullptr;

int InterruptSoon(lua_State*)
{
    *g_interrupter = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CPScriptBudget::InterruptStep();
    });
    return 0;
}


// Lua that makes Compare(): one comparison of two strings of zero bytes, which the library
// compares run by run, sized on this machine to take about a twentieth of limit seconds; it counts
// itself in n and keeps the processor time its last one ended at (last) and the longest (longest).
std::string SlowComparison(double limit)
{
    return "limit = " + std::to_string(limit) + R"LUA(
        local function PerComparison(s)
            local start = os.clock()
            for i = 1, 8 do local less = s < s end
            return (os.clock() - start) / 8
        end
        local size = 2^16 * (limit / 20) / PerComparison(string.rep('\0', 2^16))
        zeros = string.rep('\0', math.floor(math.max(2^12, math.min(size, 2^25))))
        n, before, longest = 0, 0, 0
        function Compare()
            local start = os.clock()
            local less = zeros < zeros
            last = os.clock()
            longest = math.max(longest, last - start)
            n = n + 1
        end
    )LUA";
}

class PScriptBudgetTest : public CPScriptFixture {
protected:
    // The steps' time runs by the platform's fake clock, with the default limit of a second and
    // count of loading calls; the scripts get the game's functions Spend(seconds), which works
    // that long, and Wait(seconds), which waits that long, and the same as loading calls, Load and
    // LoadWaiting.
    void UseFakeClock(CPFakePlatform& platform, const SPLuaFunctionTable& more = {})
    {
        SPScriptLimits limits = GetScriptLimits();
        limits.stepSeconds = SPScriptLimits().stepSeconds;
        limits.loadingCalls = SPScriptLimits().loadingCalls;
        SetScriptLimits(limits);
        g_clock = &platform.Clock();
        SPLuaFunctionTable functions = {{"Spend", AdvanceClock}, {"Wait", WaitClock},
                                        {"Load", AdvanceClock, EPCallTime::Loading},
                                        {"LoadWaiting", WaitClock, EPCallTime::Loading}};
        functions.insert(functions.end(), more.begin(), more.end());
        AddFunctions(functions);
    }

    // The game's functions and these beside them, for the states made from now on.
    static void AddFunctions(const SPLuaFunctionTable& functions)
    {
        std::vector<SPLuaFunctionTable> tables = BuildScriptFunctionTables();
        tables.push_back(functions);
        SetScriptFunctionTables(tables);
    }

    void SetUp() override
    {
        CPScriptFixture::SetUp();
        m_previous = SetScriptLimits(TestLimits());
    }
    void TearDown() override
    {
        CPScriptFixture::TearDown();
        SetScriptLimits(m_previous);
    }

    // Loads the scripts of the table ("name", text; the name may be followed by categories) and
    // a well-behaved "t" counting its steps, starts them all and runs passes.
    void RunBeside(const std::vector<std::pair<std::string, std::string>>& scripts, int passes)
    {
        std::string list = "t t_system\n";
        WriteScript("t", "steps = 0 while true do steps = steps + 1 Update() end");
        std::vector<std::string> names;
        for (const auto& [line, text] : scripts) {
            std::istringstream words(line);
            std::string name, categories;
            words >> name;
            std::getline(words, categories);
            WriteScript(name, text);
            list += name + " t_system" + categories + "\n";
            names.push_back(name);
        }
        ASSERT_TRUE(LoadList(list));
        Started("t");
        for (const std::string& name : names)
            Started(name);
        Passes(passes);
    }

    // The script so named, whose step of slow comparisons (SlowComparison) began at first, ended
    // by its time (of milliseconds ms) within three of its longest comparisons past ownTime.
    void ExpectEndedWithinAFewComparisons(const std::string& name, const std::string& milliseconds, double ownTime)
    {
        EXPECT_FALSE(Script(name)->IsRunning()) << name;
        EXPECT_TRUE(log.Contains("time budget spent (" + name + " ran longer than " + milliseconds + " ms in one step)")) << name;
        const double longest = Number(name, "longest"), ran = Number(name, "last") - Number(name, "first");
        ASSERT_GT(longest, 0.0) << name;
        EXPECT_LE(ran, ownTime + 3 * longest) << name << ": " << Number(name, "n") << " turns, the longest "
                                              << longest * 1000 << " ms";
    }

    // The script so named ended by its time (of a second), having counted in n from least to most.
    void ExpectEndedByTime(const std::string& name, double least, double most)
    {
        EXPECT_FALSE(Script(name)->IsRunning()) << name;
        EXPECT_GE(Number(name, "n"), least) << name;
        EXPECT_LE(Number(name, "n"), most) << name;
        EXPECT_TRUE(log.Contains("time budget spent (" + name + " ran longer than 1000 ms in one step)")) << name;
    }

    // A window the kernel's steps look at (a scripted one, without surface), kept until the
    // fixture's end, whose farewell steps look at it too.
    CPScriptedWindow& WatchedWindow()
    {
        m_window = std::make_unique<CPScriptedWindow>(false);
        kernel->SetWindow(m_window.get());
        return *m_window;
    }
    // The close a test asked of the watched window is forgotten (the window kept out of the
    // farewell), so the tests after it start without one.
    void EndWatch()
    {
        kernel->SetWindow(nullptr);
        CPScriptBudget::ForgetClose();
    }

private:
    SPScriptLimits m_previous;
    std::unique_ptr<CPScriptedWindow> m_window;
};

TEST_F(PScriptBudgetTest, AScriptThatNeverYieldsFailsAndTheGameGoesOn)
{
    RunBeside({
        {"plain", "while true do end"},
        {"caught", "while true do pcall(function() while true do end end) end"},
        {"handled", "while true do xpcall(function() while true do end end, function() while true do end end) end"},
        {"nested", "while true do coroutine.resume(coroutine.create(function() while true do end end)) end"},
        // Library functions run outside the instruction hook: a backtracking pattern, also
        // where no instruction runs between the calls, and a plain find of a long needle.
        {"pattern", "string.find(string.rep('a', 300), string.rep('.-', 12) .. 'x')"},
        {"sorted", "local s, p = string.rep('a', 300), string.rep('.-', 12) .. 'x' table.sort({s, p, s, p}, string.find)"},
        {"replaced", "string.gsub(string.rep('a', 300), string.rep('.-', 12) .. 'x', '')"},
        {"repeated", "while true do pcall(string.match, string.rep('a', 300), string.rep('.-', 12) .. 'x') end"},
        {"needle", "string.find(string.rep('a', 1e6), string.rep('a', 1e5) .. 'b', 1, true)"},
        {"busy", "for i = 1, 1000 do local x = i * 2 end done = true while true do Update() end"},
        {"emptyrep", "for i = 1, 1000 do string.rep('', 2147483647) end done = true while true do Update() end"},
    }, 3);
    for (const char* name : {"plain", "caught", "handled", "nested", "pattern", "sorted", "replaced", "repeated", "needle"})
        EXPECT_FALSE(Script(name)->IsRunning()) << name;
    EXPECT_TRUE(log.Contains("[string \"plain\"]:1: instruction budget spent (more than 2000000 instructions"));
    for (const char* name : {"busy", "emptyrep"}) {
        EXPECT_TRUE(Flag(name, "done")) << name;
        EXPECT_TRUE(Script(name)->IsRunning()) << name;
    }
    EXPECT_EQ(Number("t", "steps"), 3);
}

// Library calls that go through many bytes in one instruction count them: with the clock
// standing still only the instruction budget can end these loops, after a few hundred calls
// (2,000,000 instructions at 2^12 or more a call).
TEST_F(PScriptBudgetTest, TheBytesALibraryCallGoesThroughCountAsInstructions)
{
    CPFakePlatform platform;
    const char* setUp = "n = 0 local s, r = string.rep('a', 2^18), string.rep('x', 2^16) ";
    const struct { const char* name; const char* loop; } cases[] = {
        {"plainmiss", "while true do string.find(s, 'b', 1, true) n = n + 1 end"},
        {"patternmiss", "while true do string.find(s, 'b') n = n + 1 end"},
        {"longneedle", "local needle = string.rep('a', 2^17) .. 'b' while true do string.find(s, needle, 1, true) n = n + 1 end"},
        {"replacement", "while true do string.gsub('aaaaaaaaaaaaaaaaaaaa', '', r) n = n + 1 end"},
        {"concatenation", "while true do local c = s .. n n = n + 1 end"},
    };
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const auto& c : cases)
        scripts.push_back({c.name, std::string(setUp) + c.loop});
    RunBeside(scripts, 2);
    size_t spent = 0;
    for (const std::string& line : log.Lines())
        spent += line.find("instruction budget spent") != std::string::npos;
    EXPECT_EQ(spent, std::size(cases));
    for (const auto& c : cases) {
        EXPECT_FALSE(Script(c.name)->IsRunning()) << c.name;
        EXPECT_LT(Number(c.name, "n"), 1000) << c.name;
    }
    EXPECT_FALSE(log.Contains("ran out of memory"));
    EXPECT_EQ(Number("t", "steps"), 2);
}

TEST_F(PScriptBudgetTest, TheBudgetIsPerStep)
{
    // 10 steps of a million instructions each: twenty million in all, half the budget a step.
    RunBeside({{"long", "while true do for i = 1, 300000 do end Update() end"}}, 10);
    EXPECT_TRUE(Script("long")->IsRunning());
    EXPECT_FALSE(log.Contains("instruction budget spent"));
}

TEST_F(PScriptBudgetTest, AScriptPastItsMemoryFailsAndTheGameGoesOn)
{
    RunBeside({
        {"hoard", "t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end"},
        {"stopped", "collectgarbage('stop') while true do local s = string.rep('y', 100000) .. math.random() end"},
    }, 3);
    for (const char* name : {"hoard", "stopped"}) {
        EXPECT_FALSE(Script(name)->IsRunning()) << name;
        EXPECT_LE(Script(name)->GetMemoryUsed(), size_t(16) << 20) << name;
        EXPECT_TRUE(log.Contains(std::string("Script: ") + name + " ran out of memory (")) << name;
    }
    EXPECT_TRUE(log.Contains("not enough memory"));
    EXPECT_FALSE(log.Contains("Script: t ran out of memory"));
    EXPECT_EQ(Number("t", "steps"), 3);
}

TEST_F(PScriptBudgetTest, AllScriptsTogetherStayUnderOneCap)
{
    SPScriptLimits limits = TestLimits();
    limits.allScriptsMemoryBytes = size_t(40) << 20;
    SetScriptLimits(limits);
    const size_t before = CPScriptBudget::GetAllScriptsMemoryUsed();
    const char* hoard = "t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end";
    RunBeside({{"h1", hoard}, {"h2", hoard}, {"h3", hoard}, {"h4", hoard}, {"h5", hoard}}, 2);
    EXPECT_LE(CPScriptBudget::GetAllScriptsMemoryUsed() - before, limits.allScriptsMemoryBytes);
    for (const char* name : {"h1", "h2", "h3", "h4", "h5"})
        EXPECT_FALSE(Script(name)->IsRunning()) << name;
    EXPECT_EQ(Number("t", "steps"), 2);
    CPScriptFixture::TearDown();                 // every state closed: all of it given back
    EXPECT_EQ(CPScriptBudget::GetAllScriptsMemoryUsed(), before);
}

// With the common cap nearly full, a script fails alone at whatever point of its making or its
// first step the memory runs out: logged with its name, and the engine goes on.
TEST_F(PScriptBudgetTest, AScriptWithoutRoomToStartFailsAlone)
{
    WriteScript("s", "local t = {} for i = 1, 100 do t[i] = {i} end while true do Update() end");
    for (size_t room = 0; room <= 72 * 1024; room += 512) {   // about 54 KB start it, 64 KB run it
        delete manager;
        manager = nullptr;
        SPScriptLimits limits = TestLimits();
        limits.allScriptsMemoryBytes = CPScriptBudget::GetAllScriptsMemoryUsed() + room;
        SetScriptLimits(limits);
        log.Clear();
        if (!LoadList("s t_system\n")) {
            EXPECT_TRUE(log.Contains("Script: s cannot start: not enough memory")) << room;
            EXPECT_FALSE(log.Contains("whose file cannot be read")) << room;
            continue;
        }
        Started("s");
        Passes(2);
        EXPECT_EQ(Script("s")->IsRunning(), !log.Contains("Script: s ran out of memory")) << room;
    }
    EXPECT_TRUE(Script("s")->IsRunning());       // the last room is enough
}

// Filling the common cap to the byte, the way a mod's other scripts can.
class CPCommonCapFiller {
public:
    CPCommonCapFiller() : m_budget(SPScriptLimits{SIZE_MAX, 1, 0, 0, 0, SIZE_MAX})
    {
        m_bytes = GetScriptLimits().allScriptsMemoryBytes - CPScriptBudget::GetAllScriptsMemoryUsed();
        m_budget.Reserve(m_bytes);
    }
    ~CPCommonCapFiller() { m_budget.Release(m_bytes); }

private:
    CPScriptBudget m_budget;
    size_t         m_bytes = 0;
};

TEST_F(PScriptBudgetTest, AFailingScriptWithNoMemoryLeftFailsAlone)
{
    RunBeside({{"failed", "Update() error('out')"}, {"number", "for i = 1, 3 do Update() end error(42, 0)"}}, 3);
    ASSERT_FALSE(Script("failed")->IsRunning());
    {
        CPCommonCapFiller full;
        log.Clear();
        Started("failed");                       // a mod turns it back on
        Passes(3);
    }
    EXPECT_FALSE(Script("failed")->IsRunning());
    EXPECT_TRUE(log.Contains("cannot resume"));
    EXPECT_FALSE(Script("number")->IsRunning());
    EXPECT_TRUE(log.Contains("Ошибка!\n42\n"));
    EXPECT_EQ(Number("t", "steps"), 6);
}

// One instruction can take long without calling anything: comparing two long strings of zero
// bytes, which the library compares run by run. A loop of them, in the script's thread or in a
// coroutine, ends within a few turns of its time, not at the hook's next count of a thousand
// instructions (about 50 turns). The comparison is sized on the machine the test runs on to take
// about a twentieth of the step's time (a fifth of a second); the turns of the second step are
// timed as they go (processor time, as the step's), and the step may outlast its own time by
// three of the longest (the processor time of a loading call besides, which is not the step's).
// A call of the game's that waits (a nap) takes nothing of that time, though the real time it
// took has passed. A loading call that works takes nothing of it either, though the thread's
// clock, on which the watch's timer runs, has gone on: the timer fires in the call, the reading
// at its end finds time left, and the timer is armed again for what is left.
TEST_F(PScriptBudgetTest, AStepOfSlowInstructionsEndsByItsTimeWithinAFewOfThem)
{
    constexpr double kStep = 0.2;
    SPScriptLimits limits = TestLimits(size_t(96) << 20);
    limits.stepSeconds = kStep;
    SetScriptLimits(limits);
    AddFunctions({{"Nap", Nap}, {"Load", Toil, EPCallTime::Loading}});
    const char* compare = "while true do Compare() end";
    const struct { const char* name; std::string text; double ownTime; } cases[] = {
        {"plain", compare, kStep},
        {"wrapped", std::string("coroutine.wrap(function() ") + compare + " end)()", kStep},
        {"napped", std::string("Nap(0.75 * limit) ") + compare, kStep},
        {"loaded", std::string("for i = 1, 4 do Compare() end before = n Load(0.9 * limit) ") + compare, kStep + 0.9 * kStep},
    };
    const std::string sizing = SlowComparison(kStep) + "Update() first = os.clock() ";
    std::vector<std::pair<std::string, std::string>> scripts = {
        {"loader", "for i = 1, 4 do Load(0.02) end done = true while true do Update() end"},
    };
    for (const auto& c : cases)
        scripts.push_back({c.name, sizing + c.text});
    RunBeside(scripts, 16);                      // a frame shares its 0.2 s: one holder a frame
    for (const auto& c : cases)
        ExpectEndedWithinAFewComparisons(c.name, "200", c.ownTime);
    EXPECT_GT(Number("napped", "last") - Number("napped", "first"), 0.5 * kStep);   // the nap took none of it
    EXPECT_GT(Number("loaded", "n"), Number("loaded", "before"));   // the load was not the step's
    EXPECT_TRUE(Flag("loader", "done"));
    EXPECT_TRUE(Script("loader")->IsRunning());
    EXPECT_GE(Number("t", "steps"), 4);          // it waited in the frames the others spent
}

// The user's limit of pending signals set to none, for as long as the object lives: the system
// then makes no timer, as when a user's processes hold all they may.
class CPNoPendingSignals {
public:
    CPNoPendingSignals()
    {
        getrlimit(RLIMIT_SIGPENDING, &m_before);
        const rlimit none{0, m_before.rlim_max};
        setrlimit(RLIMIT_SIGPENDING, &none);
    }
    ~CPNoPendingSignals() { setrlimit(RLIMIT_SIGPENDING, &m_before); }

    // Whether the system makes a timer now.
    static bool MakesATimer()
    {
        sigevent none {};
        none.sigev_notify = SIGEV_NONE;
        timer_t timer {};
        if (timer_create(CLOCK_MONOTONIC, &none, &timer) != 0)
            return false;
        timer_delete(timer);
        return true;
    }

private:
    rlimit m_before {};
};

// A thread the system gives no timer still ends its steps by their time, read between
// instructions (a loop that calls nothing ends at the hook's count), says so once, and touches no
// other thread's timers: the steps of the thread that made its timers before still end within a
// few slow comparisons of their time (a failed timer_create answers timer_t{}, the process's
// first timer, which was the main thread's).
TEST_F(PScriptBudgetTest, AThreadWithoutTimersEndsItsStepsByTimeAndTouchesNoOtherTimer)
{
    {
        CPNoPendingSignals none;
        if (CPNoPendingSignals::MakesATimer())
            GTEST_SKIP() << "this system makes timers beyond the limit of pending signals";
    }
    SPScriptLimits limits = TestLimits();
    limits.stepSeconds = 0.1;
    limits.instructions = INT64_MAX;
    SetScriptLimits(limits);
    WriteScript("spinner", "Update() while true do end");
    WriteScript("slow", SlowComparison(limits.stepSeconds) + "Update() first = os.clock() while true do Compare() end");
    ASSERT_TRUE(LoadList("spinner t_system\nslow t_system\n"));
    Started("spinner");
    Passes(1);                                   // the main thread has its timers
    {
        CPNoPendingSignals none;
        std::thread([this] { Passes(1); }).join();   // the spinner's loop, on a thread with no timer
    }
    EXPECT_TRUE(log.Contains("time budget spent (spinner ran longer than 100 ms in one step)"));
    Started("slow");
    Passes(3);                                   // on the main thread again
    EXPECT_FALSE(Script("spinner")->IsRunning());
    ExpectEndedWithinAFewComparisons("slow", "100", limits.stepSeconds);
    size_t said = 0;
    for (const std::string& line : log.Lines())
        said += line.find("Script: the step watch gets no timer (Resource temporarily unavailable)") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

// An interrupt (the close signals' handlers send one) ends the step running at that moment at its
// next instruction, though its time and instructions would last for minutes; the steps after it,
// in the same pass and later, run as always.
TEST_F(PScriptBudgetTest, AnInterruptEndsTheRunningStepAlone)
{
    std::thread interrupter;
    g_interrupter = &interrupter;
    AddFunctions({{"InterruptSoon", InterruptSoon}});
    RunBeside({{"holder", "local zeros = string.rep('\\0', 2^22) InterruptSoon() "
                          "for i = 1, 300 do local less = zeros < zeros end finished = true"},
               {"after", "steps = 0 while true do for i = 1, 5000 do end steps = steps + 1 Update() end"}},
              3);
    interrupter.join();
    EXPECT_FALSE(Script("holder")->IsRunning());
    EXPECT_FALSE(Flag("holder", "finished"));
    EXPECT_TRUE(log.Contains("step ended: the game is asked to close (holder)"));
    EXPECT_EQ(Number("after", "steps"), 3);
    EXPECT_EQ(Number("t", "steps"), 3);
}

// Once the game is asked to close, the steps after it share a second of real time: six scripts
// that would each hold their step for twenty seconds end, all of them, in about that second
// together (1.0 to 1.14 s on the machines tried, a fifth of a core included), each at its next
// instruction past it, so a close waits a bounded time whatever the number of scripts. The pass
// is held to twice that second and what a pass of quick steps takes on this machine, which a
// second for each step, or a share of several, passes. A new game's scripts are asked nothing.
TEST_F(PScriptBudgetTest, TheStepsAfterACloseTogetherTakeASecond)
{
    constexpr double kCloseSecond = 1.0;         // the rule, not the watch's constant, which may be wrong
    SPScriptLimits limits = GetScriptLimits();
    limits.stepSeconds = 20.0;
    limits.instructions = INT64_MAX;
    SetScriptLimits(limits);
    std::vector<std::pair<std::string, std::string>> holders;
    for (int i = 1; i <= 6; ++i)
        holders.push_back({"h" + std::to_string(i), "Update() Update() while true do end"});
    RunBeside(holders, 1);
    const auto PassSeconds = [this] {
        const auto start = std::chrono::steady_clock::now();
        Passes(1);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double quick = PassSeconds();
    CPScriptBudget::InterruptStep();             // as the window's close box or a signal does
    const double took = PassSeconds();
    for (const auto& holder : holders) {
        EXPECT_TRUE(log.Contains("step ended: the game is asked to close (" + holder.first + ")")) << holder.first;
    }
    EXPECT_LT(took, 2 * kCloseSecond + quick) << "a pass of quick steps took " << quick << " s";
    EXPECT_EQ(Number("t", "steps"), 3);          // first in the frame, within the second
    CPScriptBudget::ForgetClose();
}

// A step holds the pass of the main loop, which sees no window message until the step ends, so
// the step looks at the window itself. A close of the window seen before a loading call ends the
// step there, as a close signal does: that call does not run, and the close stays in the queue
// for the main loop.
TEST_F(PScriptBudgetTest, AWindowCloseSeenBeforeALoadingCallEndsTheStep)
{
    CPFakePlatform platform;
    UseFakeClock(platform);
    CPScriptedWindow& window = WatchedWindow();
    window.OnLook([&window](int look) {
        if (look == 5)
            window.PostMessage({EPWindowMessage::Close, 0});
    });
    bool waited = false;                         // the close, at the next pass's pump
    window.OnPump([&](int pump) { waited = waited || (pump == 2 && window.HasMessage()); });
    RunBeside({{"loader", "n = 0 while true do Load(0) n = n + 1 end"}}, 2);
    EXPECT_FALSE(Script("loader")->IsRunning());
    EXPECT_EQ(Number("loader", "n"), 4);
    EXPECT_TRUE(log.Contains("step ended: the game is asked to close (loader)"));
    EXPECT_TRUE(waited);
    EndWatch();
}

// A step that makes no loading call looks at the window at its time readings, once a
// twentieth of a second of real time has passed since it began or last looked: here after five
// calls that each wait a hundredth.
TEST_F(PScriptBudgetTest, AWindowCloseSeenAtTheStepsTimeReadingsEndsTheStep)
{
    CPFakePlatform platform;
    UseFakeClock(platform);
    CPScriptedWindow& window = WatchedWindow();
    window.OnLook([&window](int) { window.PostMessage({EPWindowMessage::Close, 0}); });
    RunBeside({{"waiter", "n = 0 while true do Wait(0.01) n = n + 1 end"}}, 2);
    EXPECT_FALSE(Script("waiter")->IsRunning());
    EXPECT_GE(Number("waiter", "n"), 4);
    EXPECT_LE(Number("waiter", "n"), 5);
    EXPECT_TRUE(log.Contains("step ended: the game is asked to close (waiter)"));
    EndWatch();
}

// Naps argument 1 seconds in a call of the game's, then asks the game to close: a close signal
// that comes while a step has held the frame that long.
int HoldThenClose(lua_State* L)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(lua_tonumber(L, 1)));
    CPScriptBudget::InterruptStep();
    return 0;
}

// The step a close comes in ends, and what it ran before the close is none of the second the
// steps after the close share: a step that held the frame for longer than that second leaves it
// whole to the script after it in the frame, and to the farewell ("release_all") of a mod that
// keeps its count in a file of its own, which writes it.
TEST_F(PScriptBudgetTest, TheStepACloseComesInTakesNothingOfTheSecondAfterIt)
{
    AddFunctions({{"HoldThenClose", HoldThenClose}});
    RunBeside({{"holder", "Update() HoldThenClose(1.2) after = true"},
               {"after", "Update() ran = true while true do Update() end"},
               {"counter", R"LUA(
                   while true do
                       while SetNextCommand(globalObject) do
                           if GetCurrentCommand(globalObject) == "release_all" then
                               local file = io.open("Data/count.txt", "w") file:write("7") file:close()
                           end
                       end
                       Update()
                   end)LUA"}},
              2);
    EXPECT_TRUE(log.Contains("step ended: the game is asked to close (holder)"));
    EXPECT_FALSE(Flag("holder", "after"));
    EXPECT_TRUE(Flag("after", "ran"));
    delete manager;                              // the farewell
    manager = nullptr;
    EXPECT_EQ(game.Read("Data/count.txt"), "7");
    CPScriptBudget::ForgetClose();
}

// A step's time is the processor time of its own thread: what the game's other threads work
// meanwhile is none of it. A call waits while two threads work four times the step's limit.
TEST_F(PScriptBudgetTest, OtherThreadsWorkCostsAStepNothing)
{
    SPScriptLimits limits = GetScriptLimits();
    limits.stepSeconds = 0.05;
    SetScriptLimits(limits);
    AddFunctions({{"WorkElsewhere", WorkElsewhere}});
    RunBeside({{"waiter", "WorkElsewhere(0.2) done = true while true do Update() end"}}, 2);
    EXPECT_TRUE(Flag("waiter", "done"));
    EXPECT_TRUE(Script("waiter")->IsRunning());
    EXPECT_FALSE(log.Contains("budget spent"));
}

// No signal of the watch reaches a call of the game's, whose waits (a disk, a video, the music)
// are the game's own: not the one that asks for a reading of a step's time, here in a call that
// works past the step's limit, nor a close's, here in a call that waits through the close. Both
// steps end once their call returns.
TEST_F(PScriptBudgetTest, NoSignalOfTheWatchReachesACallOfTheGames)
{
    SPScriptLimits limits = GetScriptLimits();
    limits.stepSeconds = 0.1;
    SetScriptLimits(limits);
    g_signalledInCall = g_waitCutInCall = false;
    AddFunctions({{"Toil", Toil}, {"WaitThroughAClose", WaitThroughAClose}});
    RunBeside({{"toiler", "Toil(0.3) after = true"}, {"closer", "WaitThroughAClose() after = true"}}, 4);
    EXPECT_FALSE(g_signalledInCall);
    EXPECT_FALSE(g_waitCutInCall);
    EXPECT_TRUE(log.Contains("time budget spent (toiler ran longer than 100 ms in one step)"));
    EXPECT_TRUE(log.Contains("step ended: the game is asked to close (closer)"));
    for (const char* name : {"toiler", "closer"}) {
        EXPECT_FALSE(Flag(name, "after")) << name;
        EXPECT_FALSE(Script(name)->IsRunning()) << name;
    }
    CPScriptBudget::ForgetClose();
}

// Standard output made a pipe, for as long as the object lives, that a reader starts reading
// only after readAfter; filled first (full) but for room bytes, a write of more waits for the
// reader. The reader keeps what it reads, the filling too; at the end it reads what is left, so a
// test that fails still ends.
class CPLateReadStandardOutput {
public:
    CPLateReadStandardOutput(bool full, std::chrono::milliseconds readAfter, size_t room = 0)
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        if (pipe(m_ends) != 0)
            return;
        dup2(m_ends[1], STDOUT_FILENO);
        if (full) {
            fcntl(m_ends[1], F_SETFL, O_NONBLOCK);   // the description fd 1 shares: fill, then block again
            const std::string block(1 << 16, 'x');
            while (write(m_ends[1], block.data(), block.size()) > 0) {
            }
            fcntl(m_ends[1], F_SETFL, 0);
            std::string taken(room, '\0');
            [[maybe_unused]] const ssize_t made = read(m_ends[0], taken.data(), room);
        }
        m_reader = std::thread([this, readAfter] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_reading = !m_ended.wait_for(lock, readAfter, [this] { return m_done; });
            lock.unlock();
            char bytes[1 << 16];
            for (;;) {
                const ssize_t got = read(m_ends[0], bytes, sizeof(bytes));
                if (got > 0)
                    m_text.append(bytes, size_t(got));
                else if (got == 0 || errno != EINTR)
                    break;
            }
        });
    }
    ~CPLateReadStandardOutput() { End(); }

    // Restores standard output (what stdout still buffers is dropped) and lets the reader read
    // the rest; answers all it read.
    const std::string& End()
    {
        if (m_saved < 0)
            return m_text;
        __fpurge(stdout);
        std::clearerr(stdout);
        dup2(m_saved, STDOUT_FILENO);
        for (int* end : {&m_saved, &m_ends[1]}) {
            close(*end);
            *end = -1;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        if (m_reader.joinable())
            m_reader.join();
        close(m_ends[0]);
        return m_text;
    }

    // Whether the reader came before End (what wrote to the pipe did not give up before).
    bool Reading()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reading;
    }

private:
    int                     m_saved = -1;
    int                     m_ends[2] = {-1, -1};
    std::mutex              m_mutex;
    std::condition_variable m_ended;
    bool                    m_done = false;
    bool                    m_reading = false;
    std::string             m_text;              // read, the reader's until it ends
    std::thread             m_reader;
};

// A step that waits in a console write nobody reads (standard output a full pipe, which costs the
// step no time) ends when the game is asked to close, as a close signal's handler asks it, also
// when the pipe took a part of the write: the lines are 64 KB and each pipe has room for 16 KB.
// So for the step the close comes in (writer, which prints), and for a step that begins after
// the close (later, in the next frame, which writes with io.write), which ends once the steps
// after the close have had their second.
TEST_F(PScriptBudgetTest, ACloseEndsAStepThatWaitsInAWrite)
{
    std::thread interrupter;
    g_interrupter = &interrupter;
    AddFunctions({{"InterruptSoon", InterruptSoon}});
    const std::string line = "local line = string.rep('y', 65536) for i = 1, 100 do ";
    RunBeside({{"writer", "Update() InterruptSoon() " + line + "print(line) end finished = true"},
               {"later", "Update() Update() " + line + "io.write(line, '\\n') end finished = true"}},
              1);
    for (const char* name : {"writer", "later"}) {
        bool waitedForTheReader = false;         // said once standard output is the test's again
        {
            CPLateReadStandardOutput full(true, std::chrono::seconds(60), 16384);
            Passes(1);
            waitedForTheReader = full.Reading();
        }
        EXPECT_FALSE(waitedForTheReader) << name;
        EXPECT_TRUE(log.Contains(std::string("step ended: the game is asked to close (") + name + ")")) << name;
    }
    interrupter.join();
    Passes(1);
    for (const char* name : {"writer", "later"}) {
        EXPECT_FALSE(Script(name)->IsRunning()) << name;
        EXPECT_FALSE(Flag(name, "finished")) << name;
    }
    CPScriptBudget::ForgetClose();
}

// The window's close box, seen while a print waits for a reader who never comes (standard output
// a full pipe), ends the step as a close signal does: what the pipe took of the line stays
// written, the rest is dropped and nothing after the print runs; and the close counts as the
// first close signal, so the watchdog runs and a signal now is the second, which ends the process
// at once. In a process of its own (a death test's child): the watchdog would end the tests.
TEST_F(PScriptBudgetTest, AWindowCloseSeenWhileAPrintWaitsEndsTheStepAndStartsTheWatchdog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(20);                           // a wait the close does not end fails, not hangs
            InstallCloseSignals(&CPScriptBudget::InterruptStep);
            CPScriptedWindow& window = WatchedWindow();
            window.OnLook([&window](int) { window.PostMessage({EPWindowMessage::Close, 0}); });
            RunBeside({{"printer", "Update() print('before') print(string.rep('y', 65536)) after = true"}}, 1);
            std::string printed;
            {
                CPLateReadStandardOutput full(true, std::chrono::seconds(60), 16384);
                Passes(1);
                printed = full.End();
            }
            const std::string written = printed.substr(std::min(printed.find_first_not_of('x'), printed.size()));
            const size_t part = written.size() - std::min<size_t>(written.size(), 7);   // of the long line
            const bool ended = log.Contains("step ended: the game is asked to close (printer)") && !Flag("printer", "after");
            if (!ended || written.compare(0, 7, "before\n") != 0 || part == 0 || part >= 65536 ||
                written.find_first_not_of('y', 7) != std::string::npos) {
                std::fprintf(stderr, "ended: %d, written after the filling: %zu bytes, \"%s\"\n", ended, written.size(),
                             written.substr(0, 40).c_str());
                std::exit(2);
            }
            raise(SIGINT);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "a second close signal came while the game was closing: it ends now");
}

// A close ends a console write that waits for its reader also on a thread the system gives no
// timer, to which the close sends no signal: the write asks the step between its waits.
TEST_F(PScriptBudgetTest, ACloseEndsAPrintsWaitOnAThreadWithoutTimers)
{
    {
        CPNoPendingSignals none;
        if (CPNoPendingSignals::MakesATimer())
            GTEST_SKIP() << "this system makes timers beyond the limit of pending signals";
    }
    std::thread interrupter;
    g_interrupter = &interrupter;
    AddFunctions({{"InterruptSoon", InterruptSoon}});
    RunBeside({{"printer", "Update() InterruptSoon() print(string.rep('y', 65536)) after = true"}}, 1);
    bool waitedForTheReader = false;
    {
        CPLateReadStandardOutput full(true, std::chrono::seconds(60), 16384);
        CPNoPendingSignals none;
        std::thread([this] { Passes(1); }).join();
        waitedForTheReader = full.Reading();
    }
    interrupter.join();
    EXPECT_FALSE(waitedForTheReader);
    EXPECT_TRUE(log.Contains("Script: the step watch gets no timer"));
    EXPECT_TRUE(log.Contains("step ended: the game is asked to close (printer)"));
    EXPECT_FALSE(Flag("printer", "after"));
    CPScriptBudget::ForgetClose();
}

// A print that waits for a reader who comes late (a pipe read late, `| less`, a terminal paused)
// waits for it: no signal of the game's ends the write, and no line is lost. The reader starts
// once the step's time has passed four times by the real clock; the step, which waits, spends
// almost none of its own. The work timer fires only while the step's thread works, but that may
// be inside the write just as it begins to wait (where the machine's ticks fall decides): here
// the timer's signal, SIGURG as the scripting page names it, comes every millisecond of the wait.
TEST_F(PScriptBudgetTest, APrintToAPipeReadLateLosesNoLine)
{
    SPScriptLimits limits = GetScriptLimits();
    limits.stepSeconds = 0.25;
    SetScriptLimits(limits);
    const pid_t stepThread = gettid();
    std::atomic<bool> stepped{false};
    std::thread timer([&] {
        while (!stepped.load()) {
            tgkill(getpid(), stepThread, SIGURG);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::string printed;
    {
        CPLateReadStandardOutput late(false, std::chrono::seconds(1));
        RunBeside({{"printer", "for i = 1, 3000 do print(string.format('line %04d ', i) .. string.rep('x', 90)) end "
                               "io.stdout:flush() done = true while true do Update() end"}},
                  1);
        stepped.store(true);
        timer.join();
        printed = late.End();
    }
    struct sigaction work {};
    sigaction(SIGURG, nullptr, &work);
    EXPECT_TRUE(work.sa_handler != SIG_DFL && work.sa_handler != SIG_IGN) << "SIGURG is the step watch's";
    size_t lines = 0;
    for (char c : printed)
        lines += c == '\n';
    EXPECT_EQ(lines, 3000u);
    EXPECT_NE(printed.find("line 3000 x"), std::string::npos);
    EXPECT_TRUE(Flag("printer", "done"));
    EXPECT_TRUE(Script("printer")->IsRunning());
}

TEST_F(PScriptBudgetTest, MemoryAScriptFreesIsTakenOffItsCount)
{
    // 100 MB made and dropped every step for 10 steps: a gigabyte through the 16 MB cap.
    RunBeside({{"churn", "local piece = string.rep('x', 1e4) "
                         "while true do for i = 1, 1e4 do local s = piece .. i end Update() end"}}, 10);
    EXPECT_TRUE(Script("churn")->IsRunning());
    EXPECT_LT(Script("churn")->GetMemoryUsed(), size_t(16) << 20);
    EXPECT_FALSE(log.Contains("not enough memory"));
}

TEST_F(PScriptBudgetTest, AnOversizedCommandFailsItsSenderAndIsCopiedNowhere)
{
    const char* listener = "while true do Update() end";
    RunBeside({{"r1 c", listener}, {"r2 c", listener}, {"idle", listener},
               {"bycategory", "local big = string.rep('x', 5e6) for i = 1, 40 do SendCommandByCategory('c', 'big', big) end"},
               {"byname", "local big = string.rep('x', 5e6) for i = 1, 5000 do SendCommandByName('idle', 'big', big) end"}},
              0);
    Script("idle")->Stop();                      // not running: takes no commands
    Passes(2);
    for (const char* name : {"bycategory", "byname"})
        EXPECT_FALSE(Script(name)->IsRunning()) << name;
    EXPECT_TRUE(log.Contains("command too long"));
    for (const char* name : {"r1", "r2", "idle"})
        EXPECT_EQ(Script(name)->GetQueueLength(), 0u) << name;
    EXPECT_EQ(Number("t", "steps"), 2);
}

TEST_F(PScriptBudgetTest, EveryTextOfACommandCountsTowardsItsLimit)
{
    CPPtr<CPGameObject> node(new CPGameObject("node"));
    RunBeside({{"r c", "while true do Update() end"}, {"sender", R"LUA(
        local long, third = string.rep('x', 64 * 1024 + 1), string.rep('y', 22 * 1024)
        local sends = {
            function() SendCommandByName(long, 'c', '') end,
            function() SendCommandByName('r', long, '') end,
            function() SendCommandByName('r', 'c', long) end,
            function() SendCommandByName(third, third, third) end,
            function() SendCommandByCategory(long, 'c', '') end,
            function() SendCommandByCategory('c', long, '') end,
            function() SendCommandByObject(node, long, '') end,
            function() SendCommandByObject(node, third, third .. third) end,
        }
        refused = 0
        for _, send in ipairs(sends) do
            local ok, message = pcall(send)
            if not ok and string.find(message, 'command too long', 1, true) then refused = refused + 1 end
        end
        while true do Update() end)LUA"}}, 0);
    node->SetOwner(Script("r"));
    SetObject("sender", "node", node.Get());
    Passes(1);
    EXPECT_EQ(Number("sender", "refused"), 8);
    EXPECT_EQ(Script("r")->GetQueueLength(), 0u);
}

TEST_F(PScriptBudgetTest, QueuedCommandsAreTheSendersMemoryUntilRead)
{
    SetScriptLimits(TestLimits(size_t(4) << 20, 100'000'000));
    const char* reader = "while true do while SetNextCommand(globalObject) do end Update() end";
    RunBeside({{"r1 c", reader}, {"r2 c", reader},
               {"modest", "local text = string.rep('y', 60000) for i = 1, 10 do SendCommandByName('r1', 'y', text) end "
                          "while true do Update() end"},
               {"sender", "local text = string.rep('x', 60000) for i = 1, 100 do SendCommandByCategory('c', 'x', text) end "
                          "while true do Update() end"}},
              1);
    // 200 copies of 60 KB do not fit the sender's 4 MB: it fails before all are queued.
    EXPECT_TRUE(log.Contains("not enough memory"));
    EXPECT_LT(Script("r2")->GetQueueLength(), 100u);
    EXPECT_GT(Script("sender")->GetMemoryUsed(), size_t(3) << 20);
    Passes(1);                                   // the readers move past every command
    EXPECT_FALSE(Script("sender")->IsRunning());
    EXPECT_TRUE(Script("modest")->IsRunning());
    EXPECT_LT(Script("sender")->GetMemoryUsed(), size_t(1) << 20);
    EXPECT_LT(Script("modest")->GetMemoryUsed(), size_t(1) << 20);
}

TEST_F(PScriptBudgetTest, AStepSlowerThanAFrameIsLoggedOncePerStreak)
{
    CPFakePlatform platform;
    UseFakeClock(platform);
    const struct { const char* name; const char* steps; size_t lines; } cases[] = {
        {"three", "0.05, 0.05, 0.05, 0.001, 0.05, 0.05, 0.05", 0},
        {"four", "0.05, 0.05, 0.05, 0.05", 1},
        {"ten", "0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05", 1},
        {"twice", "0.05, 0.05, 0.05, 0.05, 0.001, 0.05, 0.05, 0.05, 0.05", 2},
        {"within", "0.016, 0.016, 0.016, 0.016, 0.016, 0.016", 0},
    };
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const auto& c : cases)
        scripts.push_back({c.name, std::string("for _, s in ipairs({") + c.steps + "}) do Spend(s) Update() end "
                                   "while true do Update() end"});
    RunBeside(scripts, 12);
    for (const auto& c : cases) {
        const std::string line = std::string("Script: ") + c.name + " ran longer than a frame";
        size_t count = 0;
        for (const std::string& logged : log.Lines())
            count += logged.find(line) != std::string::npos;
        EXPECT_EQ(count, c.lines) << c.name;
    }
    EXPECT_FALSE(log.Contains("Script: t ran longer"));
}

// A step whose own time passes its limit (1 s) fails, named, whatever it does between the
// checks; n counts the pieces of work (0.1 s each unless given) done before it ends. Loading calls
// are not the script's time, and the limit holds for each step.
TEST_F(PScriptBudgetTest, AStepEndsWhenItsOwnTimeIsSpent)
{
    CPFakePlatform platform;
    UseFakeClock(platform);
    const struct { const char* name; const char* text; double most; } cases[] = {
        // checked every 1000 instructions: about 200 turns of this loop
        {"plain", "while true do Work(0.1) n = n + 1 end", 250},
        {"caught", "while true do pcall(function() while true do Work(0.1) n = n + 1 end end) end", 250},
        // checked after every call that goes through a table, and every resume
        {"sorted", "local t = {3, 1, 2} while true do Work(0.1) table.sort(t) n = n + 1 end", 11},
        {"resumed", "while true do coroutine.resume(coroutine.create(function() Work(0.1) n = n + 1 end)) end", 11},
        {"wrapped", "while true do coroutine.wrap(function() Work(0.1) n = n + 1 end)() end", 11},
        // checked with every 64 KB allocated, then large blocks refused: a copy a coroutine
        // makes fails at once, before the coroutine's 1000 instructions or its end
        {"copies", "local s = string.rep('x', 2^17) while true do coroutine.wrap(function() "
                   "for i = 1, 60 do Work(0.01) local c = s .. n n = n + 1 end end)() end", 101},
    };
    std::vector<std::pair<std::string, std::string>> scripts = {
        {"engine", "for i = 1, 7 do Load(0.5) end done = true while true do Update() end"},
        {"steady", "while true do Work(0.3) Work(0.3) Work(0.3) Update() end"},
    };
    for (const auto& c : cases)
        scripts.push_back({c.name, std::string("n = 0 ") + c.text});
    RunBeside(scripts, 0);
    for (const auto& script : scripts)           // Work(seconds): a library call that long
        lua_register(Script(script.first)->GetState(), "Work", AdvanceClock);
    Passes(12);
    for (const auto& c : cases)
        ExpectEndedByTime(c.name, 10, c.most);
    EXPECT_TRUE(Flag("engine", "done"));
    for (const char* name : {"engine", "steady", "t"})
        EXPECT_TRUE(Script(name)->IsRunning()) << name;
    EXPECT_FALSE(log.Contains("ran out of memory"));
    EXPECT_GE(Number("t", "steps"), 4);          // it waited in the frames the others spent
    CPScriptFixture::TearDown();                 // the last steps (release_all) use the clock
}

// The game's functions cost a step the processor time they work, never the time they wait (a
// disk, a video): a loop of working calls ends when it has taken the step's second, within one
// call (n counts the calls done); one of waiting calls goes on. Loading calls are no step's
// time: a step makes up to its count of them, and the next call past it ends the step. A call
// that raises an error has its time read all the same. The time and the count start afresh with
// every step.
TEST_F(PScriptBudgetTest, TheGamesFunctionsCostAStepTheProcessorTimeTheyWork)
{
    CPFakePlatform platform;
    UseFakeClock(platform, {{"SpendAndFail", [](lua_State* L) {
                                 g_clock->AdvanceSeconds(lua_tonumber(L, 1));
                                 return luaL_error(L, "failed");
                             }}});
    const struct { const char* name; const char* text; double least, most; } cases[] = {
        {"working", "while true do Spend(0.1) n = n + 1 end", 9, 10},
        {"failing", "while true do pcall(SpendAndFail, 0.1) n = n + 1 end", 9, 10},
        // the second step has its whole second again, not more
        {"second", "Spend(0.9) Update() while true do Spend(0.1) n = n + 1 end", 9, 10},
        {"loadworking", "while true do Load(0.5) Spend(0.1) n = n + 1 end", 9, 10},
        // the loads of the first step give the second no time
        {"afterloads", "for i = 1, 32 do Load(0.5) end Update() while true do Spend(0.1) n = n + 1 end", 9, 10},
    };
    std::vector<std::pair<std::string, std::string>> scripts = {
        {"waiter", "for i = 1, 100 do Wait(0.1) end for i = 1, 32 do LoadWaiting(0.1) end Update() done = true while true do Update() end"},
        {"loader", "for step = 1, 3 do for i = 1, 32 do Load(0.5) end Update() end done = true while true do Update() end"},
        {"overloader", "for i = 1, 32 do Load(0.01) end Update() n = 0 while true do LoadWaiting(0) n = n + 1 end"},
    };
    for (const auto& c : cases)
        scripts.push_back({c.name, std::string("n = 0 ") + c.text});
    RunBeside(scripts, 24);
    for (const auto& c : cases)
        ExpectEndedByTime(c.name, c.least, c.most);
    EXPECT_FALSE(Script("overloader")->IsRunning());
    EXPECT_EQ(Number("overloader", "n"), 32);
    EXPECT_TRUE(log.Contains("loading budget spent (overloader made more than 32 loading calls in one step)"));
    for (const char* name : {"waiter", "loader"}) {
        EXPECT_TRUE(Flag(name, "done")) << name;
        EXPECT_TRUE(Script(name)->IsRunning()) << name;
    }
    CPScriptFixture::TearDown();                 // the last steps (release_all) use the clock
}

// Many scripts that each hold a frame for most of their second or make most of their loading
// calls (a mod may list many) share it: once the steps of a frame have run a second or made 32
// loading calls together the rest wait for the next frame, which begins with them, so a frame
// lasts at most its share and one step (with its loading calls), and every script keeps its turn.
TEST_F(PScriptBudgetTest, ManyScriptsThatHoldTheFrameShareIt)
{
    CPFakePlatform platform;
    UseFakeClock(platform);
    std::vector<std::pair<std::string, std::string>> holders;
    for (int i = 1; i <= 5; ++i)
        holders.push_back({"h" + std::to_string(i), "steps = 0 while true do Spend(0.6) steps = steps + 1 Update() end"});
    for (int i = 1; i <= 5; ++i)
        holders.push_back({"l" + std::to_string(i),
                           "steps = 0 while true do for i = 1, 32 do Load(0.02) end steps = steps + 1 Update() end"});
    RunBeside(holders, 0);
    for (int pass = 0; pass < 10; ++pass) {
        const double before = GetThreadClockSeconds();
        Passes(1);
        EXPECT_LE(GetThreadClockSeconds() - before, 1.0 + 0.64 + 1e-9) << "pass " << pass;
    }
    for (const auto& holder : holders)
        EXPECT_GE(Number(holder.first, "steps"), 1) << holder.first;
    EXPECT_GE(Number("t", "steps"), 2);
    EXPECT_FALSE(log.Contains("budget spent"));
    CPScriptFixture::TearDown();                 // the last steps (release_all) use the clock
}

int ThrowsOutOfMemory(lua_State*)
{
    throw std::bad_alloc();
}

TEST_F(PScriptBudgetTest, AnEngineFunctionOutOfMemoryFailsTheCallingScriptOnly)
{
    std::vector<SPLuaFunctionTable> tables = BuildScriptFunctionTables();
    tables.push_back({{"Exhaust", ThrowsOutOfMemory}});
    SetScriptFunctionTables(tables);
    RunBeside({{"caller", "ok, message = pcall(Exhaust) after = true Exhaust()"}}, 2);
    EXPECT_FALSE(Flag("caller", "ok"));
    EXPECT_EQ(Text("caller", "message"), "not enough memory");
    EXPECT_TRUE(Flag("caller", "after"));
    EXPECT_FALSE(Script("caller")->IsRunning());
    EXPECT_EQ(Number("t", "steps"), 2);
}

// What a loading call builds, as the device's textures and buffers take it: a charge to the
// builder of the step, held until freed.
std::vector<CPMemoryCharge> g_built;

int BuildMegabytes(lua_State* L)
{
    g_built.push_back(CPMemoryCharge::FromBuilder(size_t(luaL_checkinteger(L, 1)) << 20));
    return 0;
}

int FreeBuilt(lua_State*)
{
    g_built.clear();
    return 0;
}

TEST_F(PScriptBudgetTest, WhatAStepBuildsIsItsScriptsMemoryUntilFreed)
{
    std::vector<SPLuaFunctionTable> tables = BuildScriptFunctionTables();
    tables.push_back({{"Build", BuildMegabytes}, {"Free", FreeBuilt}});
    SetScriptFunctionTables(tables);
    RunBeside({{"builder", R"LUA(
        Build(4) Build(4) Update()
        ok, message = pcall(Build, 8) Update()
        Free() while true do Update() end)LUA"},
               {"greedy", "Build(32)"}}, 1);
    const size_t megabyte = size_t(1) << 20;
    EXPECT_GE(Script("builder")->GetMemoryUsed(), 8 * megabyte);
    EXPECT_EQ(CPMemoryCharge::FromBuilder(64 * megabyte).GetBytes(), 0u) << "between steps nobody pays";
    Passes(1);
    EXPECT_FALSE(Flag("builder", "ok")) << "8 MB more pass the script's 16";
    EXPECT_EQ(Text("builder", "message"), "not enough memory");
    EXPECT_EQ(g_built.size(), 2u);
    EXPECT_TRUE(log.Contains("Script: greedy ran out of memory (")) << "a step that fails so says why";
    EXPECT_FALSE(Script("greedy")->IsRunning());
    Passes(1);
    EXPECT_LT(Script("builder")->GetMemoryUsed(), 2 * megabyte) << "freed, given back";
    EXPECT_TRUE(Script("builder")->IsRunning());
}

// A build refused by a cap says, where it is refused, which cap refused it and the variable
// that sets it (once a step: the second refusal of the step adds no line).
TEST_F(PScriptBudgetTest, ARefusedBuildNamesItsCapAndItsVariable)
{
    std::vector<SPLuaFunctionTable> tables = BuildScriptFunctionTables();
    tables.push_back({{"Build", BuildMegabytes}, {"Free", FreeBuilt}});
    SetScriptFunctionTables(tables);
    const size_t megabyte = size_t(1) << 20;
    const struct { size_t own, all; const char* line; } cases[] = {
        {16, 512, "Script: builder ran out of memory: 16777216 bytes more refused by the script's 16 MB "
                  "(KORSAVIA_SCRIPT_MEMORY_MB), "},
        {64, 16, "Script: builder ran out of memory: 16777216 bytes more refused by all scripts' "},
    };
    for (const auto& c : cases) {
        delete manager;
        manager = nullptr;
        SPScriptLimits limits = TestLimits(c.own * megabyte);
        limits.allScriptsMemoryBytes = c.all == 512 ? c.all * megabyte : CPScriptBudget::GetAllScriptsMemoryUsed() + c.all * megabyte;
        SetScriptLimits(limits);
        log.Clear();
        RunBeside({{"builder", "Build(4) a = pcall(Build, 16) b = pcall(Build, 16) Free() while true do Update() end"}}, 1);
        EXPECT_FALSE(Flag("builder", "a")) << c.line;
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
        EXPECT_EQ(log.Contains("(KORSAVIA_SCRIPTS_MEMORY_MB), "), c.all != 512) << c.line;
        EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                                [](const std::string& line) { return line.find("bytes more refused by") != std::string::npos; }),
                  1) << c.line;
        EXPECT_TRUE(Script("builder")->IsRunning()) << c.line;
    }
}

TEST_F(PScriptBudgetTest, AScriptHoldsAtMostItsReferencesAndInterfaces)
{
    CPPtr<CPGameObject> node(new CPGameObject("node"));
    RunBeside({{"holder", R"LUA(
        for i = 1, 10 do AddRef(node) end
        made = 0
        for i = 1, 5 do
            local menu = CreateInterface("none", 0)
            if PointerToString(menu) ~= "0" then made = made + 1 end
        end
        while true do Update() end)LUA"}}, 0);
    SetObject("holder", "node", node.Get());
    Passes(1);
    EXPECT_EQ(Script("holder")->CountOwnedReferences(node.Get()), 5);
    EXPECT_EQ(node->GetRefCount(), 6);
    EXPECT_EQ(Number("holder", "made"), 3);
    EXPECT_TRUE(log.Contains("AddRef: holder holds 5 references, the most a script may, refused"));
    EXPECT_TRUE(log.Contains("CreateInterface: holder made 3 interfaces, the most a script may, refused"));
}

// An interface that memory refused is not made and spends none of the script's interfaces: a
// screen of 150 texts (a node each) does not fit in the script's megabyte and is refused five
// times; the script still makes its three small ones.
TEST_F(PScriptBudgetTest, ARefusedInterfaceSpendsNoneOfTheScriptsInterfaces)
{
    SetScriptLimits(TestLimits(size_t(1) << 20));
    std::string texts;
    for (int i = 0; i < 150; ++i)
        texts += "text\nt" + std::to_string(i) + " \"small,10,10,x\"\n";
    game.Write("Data/Interface/texts1024.int", "holder\ntexts.tga,64,64\nlight,off\n" + texts);
    RunBeside({{"holder", R"LUA(
        refused, made = 0, 0
        for i = 1, 5 do
            if PointerToString(CreateInterface("texts", 0)) == "0" then refused = refused + 1 end
        end
        Update()                         -- what the refused ones built goes at the pass's end
        for i = 1, 5 do
            if PointerToString(CreateInterface("none", 0)) ~= "0" then made = made + 1 end
        end
        while true do Update() end)LUA"}}, 0);
    Passes(2);
    EXPECT_EQ(Number("holder", "refused"), 5);
    EXPECT_TRUE(log.Contains("Interface: \"texts\" ran out of memory while it was built; it is not made"));
    EXPECT_EQ(Number("holder", "made"), 3);
    EXPECT_TRUE(log.Contains("CreateInterface: holder made 3 interfaces, the most a script may, refused"));
}

// A library call pays for the bytes it goes through, whatever memory it takes: outside a step
// the state's allocations are not counted, so what a call adds to the count here is its own
// charge. s is 2^20 bytes, code as long; t a table of 2^16 numbers, u of 4000.
TEST(ScriptCharges, LibraryCallsPayForTheBytesAndElementsTheyGoThrough)
{
    CPScriptBudget budget(SPScriptLimits{size_t(256) << 20, INT64_MAX});
    lua_State* L = NewGameState(&CPScriptBudget::Allocate, &budget);
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(luaL_dostring(L, "s = string.rep('a', 2^20) t = {} for i = 1, 2^16 do t[i] = i end "
                               "u = {} for i = 1, 4000 do u[i] = i end code = 'return ' .. string.rep('1', 2^20)"), 0);
    constexpr double MB = 1 << 20, perByte = 1.0 / CPScriptBudget::kBytesPerInstruction;
    const struct { const char* call; double least; } cases[] = {
        {"string.gsub('x', 'x', s)", MB * perByte},   // the replacement, put in once
        {"string.gsub('xx', 'x', s)", 2 * MB * perByte},
        {"string.find(s, 'b', 1, true)", MB * perByte},
        {"string.upper(s)", 2 * MB * perByte},        // the argument and the result
        {"string.lower(s)", 2 * MB * perByte},
        {"string.reverse(s)", 2 * MB * perByte},
        {"string.sub(s, 2)", 2 * MB * perByte},
        {"string.rep(s, 2)", 3 * MB * perByte},
        {"string.format('%s', s)", 2 * MB * perByte},
        {"string.byte(s, 1)", MB * perByte},
        {"tonumber(s)", MB * perByte},
        {"loadstring(code)", MB * perByte},
        {"os.date(s)", 2 * MB * perByte},
        {"table.concat({s, s})", 2 * MB * perByte},
        {"table.concat(t, ',')", 65536},
        {"table.sort(t)", 65536},
        {"table.maxn(t)", 65536},
        {"table.insert(t, 1, 0)", 65536},
        {"table.remove(t, 1)", 65536},
        {"unpack(u)", 4000},
    };
    for (const auto& c : cases) {
        const int64_t before = budget.GetInstructions();
        ASSERT_EQ(luaL_dostring(L, (std::string("local r = ") + c.call).c_str()), 0) << c.call << ": " << lua_tostring(L, -1);
        EXPECT_GE(double(budget.GetInstructions() - before), c.least) << c.call;
    }
    CPScriptBudget::CloseState(L);
}

// Closing a state while its budget's step runs would leave the step's watch holding freed memory:
// a mistake of the caller's, which stops the process, named in the log (here on standard error).
TEST(ScriptCharges, AStateClosedWhileItsStepRunsStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            GetLog().SetSink([](EPLogLevel, EPLogTag, const std::string& text) {
                std::fprintf(stderr, "%s\n", text.c_str());
            });
            CPScriptBudget budget(TestLimits());
            lua_State* L = NewGameState(&CPScriptBudget::Allocate, &budget);
            budget.BeginStep(L, "closing");
            CPScriptBudget::CloseState(L);
        },
        "Script: a state of closing closed while its step runs");
}

// The limit a variable sets.
uint64_t LimitOf(const SPScriptLimits& limits, const std::string& variable)
{
    if (variable == "KORSAVIA_SCRIPT_MEMORY_MB")
        return limits.memoryBytes;
    if (variable == "KORSAVIA_SCRIPTS_MEMORY_MB")
        return limits.allScriptsMemoryBytes;
    if (variable == "KORSAVIA_SCRIPT_FILES_MB")
        return limits.fileBytes;
    if (variable == "KORSAVIA_SCRIPTS_FILES_MB")
        return limits.allScriptsFileBytes;
    if (variable == "KORSAVIA_SCRIPT_STEP_MS")
        return uint64_t(std::lround(limits.stepSeconds * 1000.0));
    return uint64_t(limits.instructions);
}

// A variable set to a value out of range or no whole number is refused with a log line naming
// it, and its default stands.
TEST(ScriptLimits, TheEnvironmentSetsOnlyWholeNumbersInRange)
{
    const uint64_t MB = uint64_t(1) << 20, defaultMemory = 128 * MB, defaultAll = 512 * MB, defaultCount = 100'000'000;
    const struct { const char* name; const char* value; uint64_t limit; bool refused; } cases[] = {
        {"KORSAVIA_SCRIPT_MEMORY_MB", "64", 64 * MB, false},
        {"KORSAVIA_SCRIPT_MEMORY_MB", "17592186044415", 17592186044415 * MB, false},   // the most that fits
        {"KORSAVIA_SCRIPT_MEMORY_MB", "17592186044416", defaultMemory, true},          // 2^44 MB: wraps to 0
        {"KORSAVIA_SCRIPT_MEMORY_MB", "99999999999999999999", defaultMemory, true},
        {"KORSAVIA_SCRIPT_MEMORY_MB", "0", defaultMemory, true},
        {"KORSAVIA_SCRIPTS_MEMORY_MB", "1", MB, false},
        {"KORSAVIA_SCRIPTS_MEMORY_MB", "17592186044416", defaultAll, true},
        {"KORSAVIA_SCRIPTS_MEMORY_MB", "-512", defaultAll, true},
        {"KORSAVIA_SCRIPTS_MEMORY_MB", "12abc", defaultAll, true},
        {"KORSAVIA_SCRIPTS_MEMORY_MB", "", defaultAll, true},
        {"KORSAVIA_SCRIPT_FILES_MB", "1", MB, false},
        {"KORSAVIA_SCRIPT_FILES_MB", "4096", 4096 * MB, false},
        {"KORSAVIA_SCRIPT_FILES_MB", "17592186044415", 17592186044415 * MB, false},
        {"KORSAVIA_SCRIPT_FILES_MB", "17592186044416", defaultAll, true},
        {"KORSAVIA_SCRIPT_FILES_MB", "1.5", defaultAll, true},
        {"KORSAVIA_SCRIPT_FILES_MB", "-1", defaultAll, true},
        {"KORSAVIA_SCRIPTS_FILES_MB", "64", 64 * MB, false},
        {"KORSAVIA_SCRIPTS_FILES_MB", "0", 1024 * MB, true},
        {"KORSAVIA_SCRIPT_INSTRUCTIONS", "1000", 1000, false},
        {"KORSAVIA_SCRIPT_INSTRUCTIONS", "9223372036854775807", INT64_MAX, false},
        {"KORSAVIA_SCRIPT_INSTRUCTIONS", "9223372036854775808", defaultCount, true},
        {"KORSAVIA_SCRIPT_INSTRUCTIONS", "0", defaultCount, true},
        {"KORSAVIA_SCRIPT_INSTRUCTIONS", "1e6", defaultCount, true},
        {"KORSAVIA_SCRIPT_STEP_MS", "250", 250, false},
        {"KORSAVIA_SCRIPT_STEP_MS", "3600000", 3600000, false},                        // an hour
        {"KORSAVIA_SCRIPT_STEP_MS", "3600001", 1000, true},
        {"KORSAVIA_SCRIPT_STEP_MS", "0", 1000, true},
        {"KORSAVIA_SCRIPT_STEP_MS", "0.5", 1000, true},
    };
    for (const auto& c : cases) {
        CPLogCapture log;
        setenv(c.name, c.value, 1);
        const SPScriptLimits limits = ScriptLimitsFromEnvironment();
        unsetenv(c.name);
        const std::string setting = std::string(c.name) + "=" + c.value;
        EXPECT_EQ(LimitOf(limits, c.name), c.limit) << setting;
        EXPECT_EQ(log.Contains(std::string(c.name) + " is \"" + c.value + "\", not a whole number"), c.refused)
            << setting;
        for (const char* other : {"KORSAVIA_SCRIPT_MEMORY_MB", "KORSAVIA_SCRIPTS_MEMORY_MB", "KORSAVIA_SCRIPT_FILES_MB",
                                  "KORSAVIA_SCRIPTS_FILES_MB", "KORSAVIA_SCRIPT_INSTRUCTIONS", "KORSAVIA_SCRIPT_STEP_MS"}) {
            if (std::string(other) != c.name) {
                EXPECT_EQ(LimitOf(limits, other), LimitOf(SPScriptLimits(), other)) << setting;
            }
        }
    }
}

} // namespace
