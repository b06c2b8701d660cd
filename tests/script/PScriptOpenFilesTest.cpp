// The files scripts hold open: each script may hold its bound, its opens past it are refused in
// every way a file opens, every way a handle closes gives it back, and the scripts share their
// total so that none takes what another may open.
#include "script/PScriptOpenFiles.h"

#include "support/LogCapture.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

class PScriptOpenFilesTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        game.Write("Data/held.txt", "return 1\n");   // lines to read, and a chunk to run
    }
};

// A script's helpers: fill() opens Data/held.txt until the script may hold no more and answers
// how many it holds; opens() whether one more opens now (it is then held too).
const std::string kHold = R"LUA(
    held = {}
    local function fill()
        while true do
            local f = io.open("Data/held.txt")
            if not f then return #held end
            held[#held + 1] = f
        end
    end
    local function opens()
        local f = io.open("Data/held.txt")
        if f then held[#held + 1] = f end
        return f ~= nil
    end)LUA";

// A mod that kept a thousand files open made the game's own saves and reads fail for want of
// files. A script holds 64, whichever way it opened them (io.open to read or to write, io.lines,
// io.input); past them every way a file opens by a name is refused, naming the bound: io.open
// and loadfile answer nil and why, io.lines, io.input, io.output and dofile raise it.
TEST_F(PScriptOpenFilesTest, AnOpenPastTheBoundIsRefusedInEveryWayAFileOpens)
{
    RunScript(R"LUA(
        local name = "Data/held.txt"
        local ways = {
            function() return io.open(name) end,
            function() return io.open("Data/appended.txt", "a") end,
            function() local ok, lines = pcall(io.lines, name) return ok and lines end,
            function() local ok, input = pcall(io.input, name) return ok and input end,
        }
        held = {}
        for turn = 0, 99 do
            local f = ways[turn % 4 + 1]()
            if not f then break end
            held[#held + 1] = f
        end
        count = #held
        local function answer(f, why) return f and "opened" or why end
        local function raised(ok, why) return ok and "opened" or why end
        answers = table.concat({
            answer(io.open(name)), answer(io.open(name, "w")), answer(io.open("Data/new.txt", "a")),
            answer(loadfile(name)), raised(pcall(io.lines, name)), raised(pcall(io.input, name)),
            raised(pcall(io.output, "Data/new.txt")), raised(pcall(dofile, name)),
        }, "\n")
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Number("s", "count"), 64);
    const std::string answers = Text("s", "answers");
    const std::string why = "refused: this script holds 64 files open, the most a script may (64, and all scripts "
                            "together 1024, shared evenly once they are more than 16): close one first";
    size_t refusals = 0;
    for (size_t at = answers.find(why); at != std::string::npos; at = answers.find(why, at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 8u) << answers;
    EXPECT_EQ(answers.find("opened"), std::string::npos) << answers;
}

// Every way a handle closes gives it back, so the next open passes: file:close, io.close of a
// handle and of the default output, io.lines at the end of its file, the collector (a handle
// dropped without a close), and loadfile and dofile hold theirs only during the call. The state's
// close gives back every handle it held.
TEST_F(PScriptOpenFilesTest, EveryWayAHandleClosesGivesItBack)
{
    RunScript(kHold + R"LUA(
        fill()
        local freed = {}
        local function free() table.remove(held):close() end
        table.remove(held):close() freed.close = opens()
        io.close(table.remove(held)) freed.ioClose = opens()
        free() for line in io.lines("Data/held.txt") do end freed.linesToTheEnd = opens()
        free() io.output("Data/out.txt") io.close() freed.defaultOutput = opens()
        free() io.input("Data/held.txt") io.close(io.input()) freed.defaultInput = opens()
        held[#held] = nil freed.collector = opens()
        free() loadfile("Data/held.txt") dofile("Data/held.txt") freed.loadfile = opens()
        count = #held
        closes = ""
        for way, free in pairs(freed) do if not free then closes = closes .. way .. " " end end
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Text("s", "closes"), "") << "these ways of closing kept their handle";
    EXPECT_EQ(Number("s", "count"), 64);
    EXPECT_EQ(CountScriptOpenFiles(), 64u);
    CPScriptFixture::TearDown();
    EXPECT_EQ(CountScriptOpenFiles(), 0u);
}

// A mod listing many scripts, each holding what it may, would take the files of the game's own
// scripts: when the scripts are too many for each to hold its 64 of the total, each holds an even
// share of it, whichever comes first.
TEST_F(PScriptOpenFilesTest, ScriptsTooManyForTheTotalEachHoldAnEvenShare)
{
    GiveStepsAnHour();                           // and the limits come back after the test
    SPScriptLimits limits = GetScriptLimits();
    limits.allScriptsOpenFiles = 40;
    SetScriptLimits(limits);
    std::string list;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        WriteScript(name, kHold + "\ncount = fill() while true do Update() end");
        list += std::string(name) + " t_system\n";
    }
    ASSERT_TRUE(LoadList(list));
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        Started(name);
        Passes(1);
    }
    for (const char* name : {"a", "b", "c", "d", "e"})
        EXPECT_EQ(Number(name, "count"), 8) << name;
    EXPECT_EQ(CountScriptOpenFiles(), 40u);
}

// A script whose state has closed shares the total no more: the scripts of a new game, fewer than
// before, hold the larger shares their number gives.
TEST_F(PScriptOpenFilesTest, AClosedScriptNoLongerSharesTheTotal)
{
    const auto run = [this](std::initializer_list<const char*> names) {
        GiveStepsAnHour();
        SPScriptLimits limits = GetScriptLimits();
        limits.allScriptsOpenFiles = 40;
        SetScriptLimits(limits);
        std::string list;
        for (const char* name : names) {
            WriteScript(name, kHold + "\ncount = fill() while true do Update() end");
            list += std::string(name) + " t_system\n";
        }
        ASSERT_TRUE(LoadList(list));
        for (const char* name : names)
            Started(name);
        Passes(1);
    };
    run({"a", "b", "c", "d", "e"});
    EXPECT_EQ(CountScriptStates(), 5u);
    CPScriptFixture::TearDown();
    EXPECT_EQ(CountScriptStates(), 0u);
    EXPECT_EQ(CountScriptOpenFiles(), 0u);
    CPScriptFixture::SetUp();
    run({"f", "g"});
    for (const char* name : {"f", "g"})
        EXPECT_EQ(Number(name, "count"), 20) << name;
}

// At start-up the shell raises the process's soft limit on open files toward what the game asks
// (never lowering it) and keeps the scripts' total to a quarter of the limit in force; where the
// hard limit is low, the total is a quarter of it, said in the log. The low limit is set in a
// child process, since a process cannot raise its hard limit again.
TEST(ScriptOpenFilesLimit, TheShellRaisesTheProcessLimitAndKeepsTheScriptsToAQuarterOfIt)
{
    const SPScriptLimits before = GetScriptLimits();
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 4096)
        GTEST_SKIP() << "the hard limit on open files is " << limit.rlim_max;
    const rlimit original = limit;
    limit.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    FitScriptOpenFilesToTheProcess(4096);
    getrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(limit.rlim_cur, rlim_t(4096));
    EXPECT_EQ(GetScriptLimits().allScriptsOpenFiles, 1024u);
    setrlimit(RLIMIT_NOFILE, &original);
    // Answers through its exit code, in the child.
    const auto lowLimit = [] {
        rlimit low{256, 256};
        CPLogCapture log;
        const bool lowered = setrlimit(RLIMIT_NOFILE, &low) == 0;
        FitScriptOpenFilesToTheProcess(4096);
        const bool fitted = GetScriptLimits().allScriptsOpenFiles == 64 &&
                            log.Contains("Files: the process may hold 256 files open, so the scripts may hold 64 of "
                                         "them together (not 1024)");
        _exit(lowered && fitted ? 0 : 1);
    };
    EXPECT_EXIT(lowLimit(), ::testing::ExitedWithCode(0), "");
    SetScriptLimits(before);
}

// The rewrite of a file asks whether a handle holds it: the handles of every script count, not
// only the rewriting script's own.
TEST_F(PScriptOpenFilesTest, AFileAnotherScriptHoldsIsNotReplaced)
{
    WriteScript("reader", "reading = io.open('Data/held.txt') while true do Update() end");
    WriteScript("writer", R"LUA(
        local f, why = io.open("Data/held.txt", "w")
        refused = why
        while true do Update() end)LUA");
    ASSERT_TRUE(LoadList("reader t_system\nwriter t_system\n"));
    Started("reader");
    Passes(1);
    Started("writer");
    Passes(1);
    EXPECT_NE(Text("writer", "refused").find("refused: it is open in another handle"), std::string::npos)
        << Text("writer", "refused");
    EXPECT_EQ(game.Read("Data/held.txt"), "return 1\n");
}

} // namespace
