#include "app/PApplication.h"
#include "Input/NInput.h"
#include "Input/PDefaultActions.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "interface/PFontManager.h"
#include "Render/PRender.h"
#include "platform/d3d/PD3DBackend.h"
#include "platform/input/PInjectedInputBackend.h"
#include "script/PScriptManager.h"
#include "support/FakePlatform.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using TaskLine = std::pair<std::string, int>;    // class name, priority

std::vector<TaskLine> ActiveTasks()
{
    std::vector<TaskLine> tasks;
    for (IPTask* task : CPKernel::GetInstance()->GetActiveTasks())
        tasks.emplace_back(task->GetClassName(), task->GetPriority());
    return tasks;
}

bool IsSuspended(const std::string& className)
{
    for (IPTask* task : CPKernel::GetInstance()->GetSuspendedTasks())
        if (task->GetClassName() == className)
            return true;
    return false;
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.Write("Actions.cfg", "forward;Forward;W\r\n");
        game.Write("Data/Scripts/list.dat", "");  // a game folder: the temporaries of saves are swept
        for (const char* table : {"particles", "spots", "particlesystems", "flames"})
            game.Write(std::string("Data/") + table + ".dat", "");  // the particle manager starts
        game.Write("Data/weapons.dat", "");     // the weapons system starts
        CPD3DBackend::SetType(EPD3DBackend::Recording);   // the renderer's device draws nothing
        g_appActive = true;
        g_appExiting = false;
    }
    void TearDown() override
    {
        DestroyAppWindow();
        IPMMObject::DeleteReleasedObjects();
        CPD3DBackend::Reset();
        g_appActive = true;
        g_appExiting = false;
    }
    CPTempDir      game;
    CPFakePlatform platform;
    CPLogCapture   log;
};

TEST_F(ApplicationTest, StartsTasksInOrderRunsAndHandsOverAtExit)
{
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";
    std::vector<TaskLine> seen;
    window->OnPump([&](int pump) { if (pump == 2) seen = ActiveTasks(); });
    window->At(3, {EPWindowMessage::Close, 0});
    game.Write("Data/Saves/save1.sav.korsavia-tmp-a1B2c3", "cut short");   // a save killed before its rename

    EXPECT_EQ(GameMain(), 0);

    EXPECT_TRUE(log.Contains("[Data\\Saves\\save1.sav.korsavia-tmp-a1B2c3] was left by an interrupted save; removed"));
    EXPECT_FALSE(std::filesystem::exists("Data/Saves/save1.sav.korsavia-tmp-a1B2c3"));

    const std::vector<TaskLine> expected = {
        {"CPGlobalTimer", 10}, {"CPMusic", 12}, {"CNInput", 12}, {"CPWeaponsSystem", 390},
        {"CPParticlesManager", 9000}, {"CPRender", 10000}};
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(platform.windowRequests.size(), 1u);
    EXPECT_TRUE(platform.windowRequests[0].windowed);
    EXPECT_EQ(platform.windowRequests[0].width, g_screenWidth);
    EXPECT_EQ(platform.windowRequests[0].title, "Korsavia");
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"open |play.url|", "sleep 100",
                                                        "open .\\fscommand|kelmo.exe|"}));
    EXPECT_TRUE(g_appExiting);
    EXPECT_EQ(CPKernel::GetInstance(), nullptr);
    EXPECT_EQ(CPConfig::GetInstance(), nullptr);
    EXPECT_EQ(CPScriptManager::GetInstance(), nullptr);
    EXPECT_EQ(CPFontManager::GetInstance(), nullptr);
    EXPECT_TRUE(log.Contains("Start dump memory managed objects"));
}

TEST_F(ApplicationTest, RefusedRendererShutsDownWithoutRunning)
{
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";
    CPD3DBackend::Fail(EPD3DFault::CreateDevice);                // no device for this window

    EXPECT_EQ(GameMain(), 1);                    // a game that could not start says so
    EXPECT_TRUE(log.Contains("korsavia: the renderer cannot start"));

    EXPECT_EQ(window->PumpCount(), 0);           // the main loop never ran
    EXPECT_TRUE(log.Contains("DXError if Render\\PRender on line 91"));
    EXPECT_TRUE(log.Contains("Vertices size - 0"));
    EXPECT_EQ(CPKernel::GetInstance(), nullptr);
    EXPECT_EQ(CPScriptManager::GetInstance(), nullptr);  // freed on this path too
    EXPECT_EQ(platform.calls.size(), 3u);        // the hand-over still happens
}

// A first start without "Actions.cfg" runs with the built-in bindings and leaves them in the file
// at exit.
TEST_F(ApplicationTest, WithoutActionsFileTheGameRunsOnTheDefaultsAndWritesThem)
{
    std::remove("Actions.cfg");
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";
    window->At(3, {EPWindowMessage::Close, 0});
    std::string accelerate;
    window->OnPump([&](int pump) {
        if (pump == 2 && CNInput::GetInstance())
            accelerate = CNInput::GetInstance()->GetBindings().GetSlot(0x11).text;  // W
    });

    EXPECT_EQ(GameMain(), 0);

    EXPECT_GE(window->PumpCount(), 3);
    EXPECT_EQ(accelerate, "forward");
    EXPECT_TRUE(log.Contains("[Actions.cfg] is missing; the default bindings are used"));
    EXPECT_EQ(game.Read("Actions.cfg"), kDefaultActions);
}

// Files the player marked read-only keep what they hold at exit, and the log says why.
TEST_F(ApplicationTest, ReadOnlySettingsFilesAreNotWrittenAndTheLogSaysSo)
{
    game.Write("config.cfg", "screenWidth = 800\r\n");
    for (const char* file : {"config.cfg", "Actions.cfg"})
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";
    window->At(3, {EPWindowMessage::Close, 0});

    EXPECT_EQ(GameMain(), 0);

    EXPECT_EQ(game.Read("config.cfg"), "screenWidth = 800\r\n");
    EXPECT_EQ(game.Read("Actions.cfg"), "forward;Forward;W\r\n") << "the actions it lacks are not added";
    for (const char* file : {"config.cfg", "Actions.cfg"})
        EXPECT_TRUE(log.Contains(std::string(file) + " not saved: it is read-only", EPLogLevel::Error)) << file;
}

// A setting or a key binding changed while the game runs is on the disk within a second of the
// change (a second of the platform's clock: 20 passes of 0.05 s here), not only at exit, each
// file written once for it; while nothing changes nothing is written, so the player's own files
// keep their form (a comment, missing lines, no blanks) until a change.
TEST_F(ApplicationTest, AChangeReachesTheDiskWithinASecondAndNothingElseIsWritten)
{
    const char kConfig[] = "screenWidth=800\nscreenHeight=600\n";
    const char kActions[] = "// mine\r\nforward;Forward;W\r\n";
    game.Write("config.cfg", kConfig);
    game.Write("Actions.cfg", kActions);
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";
    constexpr int kChange = 30;
    constexpr int kPassesASecond = 20;
    window->At(kChange + 3 * kPassesASecond, {EPWindowMessage::Close, 0});
    struct SPSeen { std::string text; ino_t node; };
    std::map<std::string, std::vector<SPSeen>> seen;   // by file, at every pump
    window->OnPump([&](int pump) {
        for (const char* file : {"config.cfg", "Actions.cfg"}) {
            struct stat status {};
            stat(file, &status);
            seen[file].push_back({game.Read(file), status.st_ino});
        }
        platform.Clock().AdvanceSeconds(1.0 / kPassesASecond);
        if (pump == kChange) {                   // as the options' script functions do
            g_soundVolume = 0.25f;
            CNInput::GetInstance()->SetAction("Forward", "Up");
        }
    });

    EXPECT_EQ(GameMain(), 0);

    const struct { const char* file; const char* original; const char* changed; } cases[] = {
        {"config.cfg", kConfig, "\r\nsoundVolume = 0.25\r\n"},
        {"Actions.cfg", kActions, "forward;Forward;Up\r\n"},
    };
    for (const auto& c : cases) {
        const std::vector<SPSeen>& passes = seen[c.file];
        ASSERT_GT(passes.size(), size_t(kChange + 2 * kPassesASecond)) << c.file;
        int writes = 0;
        for (size_t i = 1; i < passes.size(); ++i) {
            if (passes[i].node == passes[i - 1].node)
                continue;
            ++writes;                            // a replacement: a new file renamed over it
            EXPECT_GE(int(i), kChange) << c.file << ": written before the change";
            EXPECT_LE(int(i), kChange + kPassesASecond + 1) << c.file << ": more than a second after the change";
            EXPECT_NE(passes[i].text.find(c.changed), std::string::npos) << c.file;
        }
        EXPECT_EQ(writes, 1) << c.file;
        EXPECT_EQ(passes[kChange - 1].text, c.original) << c.file;
        EXPECT_EQ(game.Read(c.file), passes.back().text) << c.file << ": the exit writes the same";
    }
}

TEST_F(ApplicationTest, RefusedInputShutsDownFromTheBindings)
{
    CPInjectedInputBackend input;
    input.FailCall(EPDICall::CreateDevice, EPDIDevice::Keyboard, DIERR_OTHERAPPHASPRIO);
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";

    EXPECT_EQ(GameMain(), 0);

    EXPECT_EQ(window->PumpCount(), 0);
    EXPECT_TRUE(log.Contains("DXError if Input\\NInput on line 124"));
    // The shut-down starts at the bindings: the file's line first, the game's others after it.
    EXPECT_EQ(game.Read("Actions.cfg").rfind("forward;Forward;W\r\n", 0), 0u);
    EXPECT_EQ(CPFontManager::GetInstance(), nullptr);
    EXPECT_EQ(CPKernel::GetInstance(), nullptr);
}

TEST_F(ApplicationTest, MinimiseAndFocusPauseAndResume)
{
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";
    window->At(2, {EPWindowMessage::Size, kSizeMinimized});
    window->At(4, {EPWindowMessage::Size, kSizeRestored});
    window->At(6, {EPWindowMessage::Activate, kActivateInactive});
    window->At(8, {EPWindowMessage::Activate, kActivateClick});
    window->At(10, {EPWindowMessage::Close, 0});
    std::vector<std::string> states;
    window->OnPump([&](int pump) {
        if (pump % 2 == 1 && pump > 1 && pump < 10)
            states.push_back(std::string(g_appActive ? "active" : "paused") +
                             (IsSuspended("CPGlobalTimer") ? "+suspended" : ""));
        if (pump == 5) {
            EXPECT_EQ(ActiveTasks().front(), TaskLine("CPGlobalTimer", 10));
        }
    });

    EXPECT_EQ(GameMain(), 0);

    EXPECT_EQ(states, (std::vector<std::string>{"paused+suspended", "active", "paused+suspended",
                                                "active"}));
}

TEST_F(ApplicationTest, ClosingAMinimisedWindowEndsTheProgram)
{
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";
    window->At(1, {EPWindowMessage::Size, kSizeMinimized});
    window->At(2, {EPWindowMessage::Close, 0});
    window->OnPump([&](int pump) {
        if (pump > 50)
            window->PostMessage({EPWindowMessage::Close, 0}); // would only help a broken loop
    });
    EXPECT_EQ(GameMain(), 0);
    EXPECT_LT(window->PumpCount(), 10);
}

TEST_F(ApplicationTest, MainRunsAndTypedCharactersReachTheInterfaceScripts)
{
    game.Write("Data/Scripts/list.dat", "main t_system main interface\n");
    game.Write("Data/Scripts/main.lua", R"LUA(
        keys = ""
        while true do
            while SetNextCommand(globalObject) do
                if GetCurrentCommand(globalObject) == "key" then
                    keys = keys .. GetCurrentParams(globalObject) .. ";"
                end
            end
            Update()
        end)LUA");
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";
    window->At(2, {EPWindowMessage::Char, 'A'});
    window->At(3, {EPWindowMessage::Char, 8});
    window->At(6, {EPWindowMessage::Close, 0});
    std::string keys;
    window->OnPump([&](int pump) {
        if (pump != 5)
            return;
        lua_State* L = GetScriptManager()->GetScript("main")->GetState();
        lua_getglobal(L, "keys");
        keys = lua_tostring(L, -1);
        lua_pop(L, 1);
    });
    EXPECT_EQ(GameMain(), 0);
    EXPECT_EQ(keys, "65;8;");
}

// Messages the window still delivers after the program's end find nothing to act on: no part of
// the engine comes back, nothing is logged, and an activation after the exit leaves the game
// inactive.
TEST_F(ApplicationTest, WindowMessagesAfterShutDownReachNothing)
{
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";
    window->At(2, {EPWindowMessage::Close, 0});
    ASSERT_EQ(GameMain(), 0);
    ASSERT_TRUE(g_appExiting);
    log.Clear();
    g_appActive = false;
    for (int param : {kActivateActive, kActivateClick}) {
        WndProc({EPWindowMessage::Activate, param});
        EXPECT_FALSE(g_appActive) << "activation " << param;
    }
    WndProc({EPWindowMessage::Size, kSizeMinimized});
    WndProc({EPWindowMessage::Size, kSizeRestored});
    WndProc({EPWindowMessage::Char, 'A'});
    WndProc({EPWindowMessage::Close, 0});
    EXPECT_EQ(CPKernel::GetInstance(), nullptr);
    EXPECT_EQ(CPGlobalTimer::GetInstance(), nullptr);
    EXPECT_EQ(CPRender::GetInstance(), nullptr);
    EXPECT_EQ(CPScriptManager::GetInstance(), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

} // namespace

namespace {

TEST_F(ApplicationTest, OptionsAndBindingsChangedByAScriptAreSavedAtExit)
{
    game.Write("Data/Scripts/list.dat", "main t_system main interface\n");
    game.Write("Data/Scripts/main.lua", R"LUA(
        SetSoundVolume(0.25)
        SetMusicVolume(0.75)
        SetMouse(1.5)
        SetBrightness(0.01)
        SetAction("Forward", "S")
        while true do
            while SetNextCommand(globalObject) do end
            Update()
        end)LUA");
    CPScriptedWindow* window = platform.PrepareWindow(true);
    if (!window->GetNativeHandle())
        GTEST_SKIP() << "no off-screen window on this machine";
    window->At(4, {EPWindowMessage::Close, 0});
    EXPECT_EQ(GameMain(), 0);
    const std::string config = game.Read("config.cfg");
    for (const char* line : {"soundVolume = 0.25\r\n", "musicVolume = 0.75\r\n", "mouse = 1.5\r\n", "brightness = 0.05\r\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << " in\n" << config;
    // The file's one action, rebound; the game's other actions follow with their default keys.
    const std::string actions = game.Read("Actions.cfg");
    EXPECT_EQ(actions.rfind("forward;Forward;S\r\n", 0), 0u) << actions;
    EXPECT_NE(actions.find("menu;Menu;Esc\r\n"), std::string::npos) << actions;
}

// Without "config.cfg" the first window is one the 1024 x 768 interface fits (the desktop's
// largest 4:3 size when the desktop is smaller), and it is the size written back at exit; a
// "config.cfg" that names a size keeps it.
TEST_F(ApplicationTest, WithoutSettingsTheWindowIsOneTheInterfaceFitsAndIsKept)
{
    const struct {
        int         desktopWidth, desktopHeight;
        const char* config;                      // nullptr: no file
        int         width, height;
    } cases[] = {
        {1920, 1080, nullptr, 1024, 768},
        {800, 600, nullptr, 800, 600},
        {1366, 700, nullptr, 932, 699},
        {0, 0, nullptr, 1024, 768},              // a desktop of unknown size
        {1920, 1080, "screenWidth = 640\r\nscreenHeight = 480\r\n", 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktopWidth) + "x" + std::to_string(c.desktopHeight));
        std::filesystem::remove(game.Path() + "/config.cfg");
        if (c.config)
            game.Write("config.cfg", c.config);
        platform.desktopWidth = c.desktopWidth;
        platform.desktopHeight = c.desktopHeight;
        platform.windowRequests.clear();
        CPScriptedWindow* window = platform.PrepareWindow(false);
        window->At(2, {EPWindowMessage::Close, 0});
        EXPECT_EQ(GameMain(), 1);                // a window without a native handle: no renderer, said
        ASSERT_EQ(platform.windowRequests.size(), 1u);
        EXPECT_EQ(platform.windowRequests[0].width, c.width);
        EXPECT_EQ(platform.windowRequests[0].height, c.height);
        const std::string config = game.Read("config.cfg");
        EXPECT_NE(config.find("screenWidth = " + std::to_string(c.width) + "\r\n"), std::string::npos) << config;
        EXPECT_NE(config.find("screenHeight = " + std::to_string(c.height) + "\r\n"), std::string::npos) << config;
        DestroyAppWindow();
        IPMMObject::DeleteReleasedObjects();
        g_appActive = true;
        g_appExiting = false;
    }
}

} // namespace

namespace {

// KORSAVIA_MAX_FRAMES: a whole number of passes, blanks at either end alike, 0 for no limit;
// anything else is refused with a log line, and the window then closes only when asked.
TEST_F(ApplicationTest, TheFrameLimitIsAWholeNumberOrRefusedAloud)
{
    const struct { const char* value; int closesAt; } cases[] = {
        {"5", 5}, {" 5", 5}, {"5 ", 5}, {"0", 0},
        {"1e3", -1}, {"4294967301", -1}, {"0x10", -1}, {"abc", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        log.Clear();
        CPScriptedWindow* window = platform.PrepareWindow(false);
        setenv("KORSAVIA_MAX_FRAMES", c.value, 1);
        ASSERT_EQ(CreateAppWindow(true, 640, 480, "Korsavia"), S_OK);
        unsetenv("KORSAVIA_MAX_FRAMES");
        int closedAt = 0;
        for (int pass = 1; pass <= 20 && !closedAt; ++pass) {
            window->Pump();
            closedAt = window->HasMessage() && window->GetMessage().message == EPWindowMessage::Close ? pass : 0;
        }
        EXPECT_EQ(closedAt, std::max(c.closesAt, 0)) << '"' << c.value << '"';
        EXPECT_EQ(log.Contains(std::string("KORSAVIA_MAX_FRAMES is \"") + c.value + "\", not a whole number"), c.closesAt < 0)
            << '"' << c.value << '"';
        DestroyAppWindow();
    }
}

} // namespace
