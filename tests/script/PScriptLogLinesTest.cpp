// A script's log lines: every line the log writes during a script's step counts in that script's
// allowance, whichever function writes it, and what a script prints is out when the call returns,
// on standard output and, when the log keeps a file, in the log too.
#include "base/PLog.h"
#include "script/PScriptBudget.h"
#include "script/PScriptDiskRoom.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <lua.h>
}

namespace {

class ScriptLogLinesTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        GiveStepsAnHour();
    }

    // Each script loaded from now on may put out bytes of log lines in a run.
    void AllowLogBytes(uint64_t bytes)
    {
        SPScriptLimits limits = GetScriptLimits();
        limits.fileBytes = bytes;
        SetScriptLimits(limits);
    }
};

// Lines as the log's file holds them, while the object lives.
class CPLogFileBytes {
public:
    CPLogFileBytes()
        : m_previous(GetLog().SetSink([this](EPLogLevel level, EPLogTag tag, const std::string& text) {
              lines.push_back(FormatLogLine(level, tag, text) + "\n");
          }))
    {
    }
    ~CPLogFileBytes() { GetLog().SetSink(std::move(m_previous)); }

    std::vector<std::string> lines;

private:
    CPLog::Sink m_previous;
};

// A game function that quotes a script in the log (a name 5000 bytes long, each line cut at the
// log's 4 KB) called 100 times a step for ten steps would write 4 MB: the lines count in the
// script's allowance, 256 KB here, past which they are dropped, said once. The script's failure
// still comes, and another script's lines too.
TEST_F(ScriptLogLinesTest, WhatTheGameLogsDuringAStepCountsInItsScriptsAllowance)
{
    const uint64_t allowance = 256 << 10;
    const std::string spent = "Script: s has put out its 262144 bytes of log lines for the run";
    for (const char* call : {"ClockMark(name)", "PressKey(name, true)", "SaveLog(name)"}) {
        CPScriptDiskRoom::Get().Forget();       // a run of its own: nothing logged yet
        AllowLogBytes(allowance);
        WriteScript("s", std::string("local name = string.rep('n', 5000) "
                                     "for step = 1, 10 do for i = 1, 100 do ") + call + " end Update() end "
                                     "error('the end')");
        WriteScript("other", "for step = 1, 11 do Update() end SaveLog('other goes on') while true do Update() end");
        ASSERT_TRUE(LoadList("s t_system\nother t_system\n")) << call;
        Started("s");
        Started("other");
        CPLogFileBytes file;
        Passes(12);
        uint64_t quoting = 0;                    // the bytes of the lines that quote the name
        int spentLines = 0;
        bool failed = false, otherWentOn = false;
        for (const std::string& line : file.lines) {
            quoting += line.find("nnnn") != std::string::npos ? line.size() : 0;
            spentLines += line.find(spent) != std::string::npos;
            failed = failed || (line.find("Ошибка!") != std::string::npos && line.find("the end") != std::string::npos);
            otherWentOn = otherWentOn || line.find("other goes on") != std::string::npos;
        }
        EXPECT_LE(quoting, allowance) << call;
        EXPECT_GT(quoting, allowance - 2 * CPLog::kMaxMessageBytes) << call << ": the allowance is what stops them";
        EXPECT_EQ(spentLines, 1) << call;
        EXPECT_TRUE(failed) << call << ": the script's failure is logged";
        EXPECT_TRUE(otherWentOn) << call;
        kernel->KillAll();
        Passes(1);
    }
}

// Standard output and standard error made one pipe while the object lives; Take answers what the
// pipe holds now, without waiting.
class CPConsolePipe {
public:
    CPConsolePipe()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        m_savedOut = dup(STDOUT_FILENO);
        m_savedError = dup(STDERR_FILENO);
        if (pipe(m_ends) != 0)
            return;
        fcntl(m_ends[0], F_SETFL, O_NONBLOCK);
        dup2(m_ends[1], STDOUT_FILENO);
        dup2(m_ends[1], STDERR_FILENO);
        s_pipe = this;
    }
    ~CPConsolePipe()
    {
        std::fflush(stdout);
        dup2(m_savedOut, STDOUT_FILENO);
        dup2(m_savedError, STDERR_FILENO);
        for (int fd : {m_savedOut, m_savedError, m_ends[0], m_ends[1]})
            close(fd);
        s_pipe = nullptr;
    }

    // TakeOutput () -> what the pipe holds now.
    static int TakeOutput(lua_State* L)
    {
        std::string text;
        char bytes[4096];
        ssize_t got = 0;
        while (s_pipe && (got = read(s_pipe->m_ends[0], bytes, sizeof(bytes))) > 0)
            text.append(bytes, size_t(got));
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    }

private:
    static CPConsolePipe* s_pipe;
    int m_savedOut = -1;
    int m_savedError = -1;
    int m_ends[2] = {-1, -1};
};

CPConsolePipe* CPConsolePipe::s_pipe = nullptr;

// What a script writes to the console is on it when the call returns, not in a buffer that a
// kill would lose: the pipe is read inside the step, right after each call.
TEST_F(ScriptLogLinesTest, WhatAScriptWritesToTheConsoleIsOutWhenTheCallReturns)
{
    const struct {
        const char* call;
        const char* out;
    } cases[] = {
        {"print('one', 2)", "one\t2\n"},
        {"print()", "\n"},
        {"io.write('two', 2, '\\n')", "two2\n"},
        {"io.stdout:write('three')", "three"},
        {"io.stderr:write('four')", "four"},
        {"io.output(io.stderr) io.write('five')", "five"},
    };
    std::string text = "seen = {} ";
    for (const auto& c : cases)
        text += std::string(c.call) + " seen[#seen + 1] = TakeOutput() ";
    WriteScript("s", text + "while true do Update() end");
    ASSERT_TRUE(LoadList("s t_system\n"));
    lua_register(Script("s")->GetState(), "TakeOutput", CPConsolePipe::TakeOutput);
    Started("s");
    {
        CPConsolePipe console;
        Passes(1);
    }
    lua_State* L = Script("s")->GetState();
    lua_getglobal(L, "seen");
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        lua_rawgeti(L, -1, int(i) + 1);
        const char* seen = lua_tostring(L, -1);
        EXPECT_EQ(std::string(seen ? seen : "<none>"), cases[i].out) << cases[i].call;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// A printed line goes to standard output and, when KORSAVIA_LOG names a file, to that file too,
// with the game's lines around it; the log on standard error ("-") takes no copy, since the line
// is on the console beside it already.
TEST_F(ScriptLogLinesTest, APrintedLineReachesTheLogFileButIsNotWrittenTwiceOnTheConsole)
{
    const std::string copy = "[0] Script: s printed: marker\t1\n";
    const struct {
        std::string variable;
        bool        inFile;
    } cases[] = {
        {game.Path() + "/game.log", true},
        {"-", false},
    };
    const char* before = std::getenv("KORSAVIA_LOG");
    const std::string variableBefore = before ? before : "";
    for (const auto& c : cases) {
        setenv("KORSAVIA_LOG", c.variable.c_str(), 1);
        std::string file;
        CPLog::Sink sink = MakeEnvironmentLogSink(&file);
        CPLog::Sink previous = GetLog().SetSink(std::move(sink), !file.empty());
        if (before)
            setenv("KORSAVIA_LOG", variableBefore.c_str(), 1);
        else
            unsetenv("KORSAVIA_LOG");
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        RunScript("print('marker', 1) while true do Update() end");
        Passes(1);
        const std::string standardError = ::testing::internal::GetCapturedStderr();
        const std::string standardOutput = ::testing::internal::GetCapturedStdout();
        GetLog().SetSink(std::move(previous));
        kernel->KillAll();
        Passes(1);
        EXPECT_EQ(standardOutput, "marker\t1\n") << c.variable;
        EXPECT_EQ(standardError.find("printed:"), std::string::npos) << c.variable;
        if (c.inFile) {
            EXPECT_NE(game.Read("game.log").find(copy), std::string::npos) << game.Read("game.log");
        } else {
            EXPECT_NE(standardError.find("[3] Script: "), std::string::npos) << "the log is on the console";
        }
    }
}

} // namespace
