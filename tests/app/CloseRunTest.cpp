// Closing the window at any pass lets everything go. The real program, in this process and
// headless (the recording device, null audio, the fixed frame delta), is closed once at every
// pass of its main loop from the intro through the menu, the briefing and the start of mission 1
// to the mission started again from the pause. After each close nothing the run made is still
// alive (the census at exit lists nothing), and its log holds no error a run closed long after
// does not hold too: no screen or level made after the shut-down began, no texture refused by a
// renderer that has already stopped, no level stopped twice.
//
// One program start per pass, all in this process: a run starts in a fraction of a second,
// where a process of its own would cost seconds.
#include "ProbeGame.h"
#include "ProbeGlobal.h"

#include "app/PApplication.h"
#include "core/IPMMObject.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "platform/d3d/PD3DBackend.h"
#include "support/FakePlatform.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace {

constexpr double kFrameDelta = 0.05;             // seconds of game time a pass
constexpr int    kLatePass = 120;                // the reference close, well after the probe is through

// Through the intro, the menu and the briefing into mission 1, then the mission started again
// from the pause; "through" tells the run it got there.
const char kProbe[] = R"LUA(
ToLevel()
Restart()
through = "yes"
while true do Frames(1) end
)LUA";

struct SPClosedRun {
    bool                       ran = false;      // the off-screen window could be made
    int                        throughPass = 0;  // the pass that found the probe through; 0: none
    std::vector<std::string>   census;           // the entries its census at exit lists alive
    bool                       censusFound = false;
    std::map<std::string, int> survivors;        // what outlived the run, by class
    std::set<std::string>      errors;           // its level-0 log lines, figures masked
};

// The line with every run of digits as "#", so that lines differing only in figures (times,
// counts) match.
std::string MaskFigures(const std::string& line)
{
    std::string masked;
    for (char c : line) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            masked += c;
        else if (masked.empty() || masked.back() != '#')
            masked += '#';
    }
    return masked;
}

// The log's level-0 lines, figures masked, but for the census (its survivors are counted apart).
std::set<std::string> ErrorLines(const CPLogCapture& log)
{
    std::set<std::string> lines;
    bool census = false;
    for (size_t i = 0; i < log.Lines().size(); ++i) {
        const std::string& line = log.Lines()[i];
        if (line.find("Start dump memory managed objects") != std::string::npos)
            census = true;
        else if (line.find("End dump memory managed objects") != std::string::npos)
            census = false;
        else if (!census && log.Levels()[i] == EPLogLevel::Error)
            lines.insert(MaskFigures(line));
    }
    return lines;
}

std::set<uint64_t> LiveHandles()
{
    std::set<uint64_t> handles;
    IPMMObject::ForEachLive([&](IPMMObject* object) { handles.insert(object->GetHandle()); });
    return handles;
}

class CloseRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeProbeGame(game, kProbe));
        setenv("KORSAVIA_FRAME_DELTA", std::to_string(kFrameDelta).c_str(), 1);
        CPD3DBackend::SetType(EPD3DBackend::Recording);
    }
    void TearDown() override
    {
        unsetenv("KORSAVIA_FRAME_DELTA");
        CPGlobalTimer::SetFixedDelta(0.0);
        CPD3DBackend::Reset();
        g_appActive = true;
        g_appExiting = false;
    }

    // One run of the program whose window is closed at that pass of its main loop.
    static SPClosedRun CloseAt(int pass)
    {
        SPClosedRun run;
        const std::set<uint64_t> before = LiveHandles();
        {
            CPFakePlatform platform;
            CPLogCapture   log;
            CPScriptedWindow* window = platform.PrepareWindow(true);
            if (!window->GetNativeHandle())
                return run;
            run.ran = true;
            window->OnPump([&](int pump) {
                platform.Clock().AdvanceSeconds(kFrameDelta);
                if (!run.throughPass && !ProbeGlobal("through").empty())
                    run.throughPass = pump;
            });
            window->At(pass, {EPWindowMessage::Close, 0});
            g_appActive = true;
            g_appExiting = false;
            ::testing::internal::CaptureStdout();    // what the scripts print is not asked for
            EXPECT_EQ(GameMain(), 0) << "closed at pass " << pass;
            ::testing::internal::GetCapturedStdout();
            DestroyAppWindow();
            IPMMObject::DeleteReleasedObjects();
            run.errors = ErrorLines(log);
            std::string text;
            for (const std::string& line : log.Lines())
                text += line + "\n";
            run.census = AliveAtExit(text, run.censusFound);
        }
        IPMMObject::ForEachLive([&](IPMMObject* object) {
            if (!before.count(object->GetHandle()))
                ++run.survivors[object->GetClassName()];
        });
        return run;
    }

    CPTempDir game;
};

// What a run left: the census's entries and what outlived the run; "" when nothing.
std::string Left(const SPClosedRun& run)
{
    std::string text;
    if (!run.censusFound)
        text += "\n  no census";
    for (const std::string& entry : run.census)
        text += "\n  in the census: " + entry;
    for (const auto& [name, count] : run.survivors)
        text += "\n  after the run: " + name + " - " + std::to_string(count);
    return text;
}

TEST_F(CloseRunTest, ClosingAtAnyPassFromTheIntroToTheRestartedMissionLeavesNothingAlive)
{
    const SPClosedRun late = CloseAt(kLatePass);
    if (!late.ran)
        GTEST_SKIP() << "no off-screen window on this machine";
    ASSERT_GT(late.throughPass, 0) << "the probe never got to the restarted mission";
    EXPECT_EQ(Left(late), "") << "closed at pass " << kLatePass;
    for (int pass = 1; pass <= late.throughPass; ++pass) {
        const SPClosedRun run = CloseAt(pass);
        EXPECT_EQ(Left(run), "") << "closed at pass " << pass;
        std::string unexpected;
        for (const std::string& line : run.errors)
            if (!late.errors.count(line))
                unexpected += "\n  " + line;
        EXPECT_TRUE(unexpected.empty()) << "closed at pass " << pass << ", logged:" << unexpected;
        if (!run.survivors.empty())
            break;                               // what it left would be counted again by every later run
    }
}

}   // namespace
