/*
 * Tests the input task CNInput against an injected input back-end, with one recorder standing in
 * for both the mouse router and the command sink, so each frame's routing calls and script
 * commands land in a single journal in the order they were made. The fixture writes Actions.cfg
 * into a temporary directory, installs the recorder and clears the bindings' defaults so only that
 * file counts. Each test starts the task and changes keys, buttons, wheel or mouse counts on the
 * back-end. It then runs one Execute per Frame and compares what was journaled. TearDown frees the
 * task's devices while the back-end still exists, then restores the previous router and the
 * globals the tests change.
 */
#include "script/IPCommandSink.h"
#include "Input/IPMouseRouter.h"
#include "Input/NInput.h"
#include "core/PConfig.h"
#include "core/PKernel.h"
#include "platform/input/PInjectedInputBackend.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Records the routing calls and the commands in one journal, in the order they came:
// "down 1 @10,20", "up ...", "move @x,y", "action_listener key_action mouse1,1", "main any_key ".
class CPInputRecorder : public IPMouseRouter, public IPCommandSink {
public:
    // Routing calls share the journal with the commands, so a test can check that a button edge is
    // routed before its command and that a move comes last.
    void OnMouseDownAll(int button, float x, float y) override { Note("down " + std::to_string(button) + At(x, y)); }
    void OnMouseUpAll(int button, float x, float y) override { Note("up " + std::to_string(button) + At(x, y)); }
    void OnMouseMove(float x, float y) override { Note("move" + At(x, y)); }
    // Script, command and params are joined with single blanks, so empty params leave a trailing
    // blank, as in "main any_key ".
    void SendCommand(const std::string& script, const std::string& command, const std::string& params) override
    {
        Note(script + " " + command + " " + params);
    }
    // Formatted exactly like SendCommand, so the journal does not show whether a line went to a
    // script or to a category.
    void SendCommandToCategory(const std::string& category, const std::string& command,
                               const std::string& params) override
    {
        Note(category + " " + command + " " + params);
    }
    // The journal since the last call.
    Journal Take() { Journal taken; taken.swap(m_journal); return taken; }

private:
    // %g drops a zero fraction, so a cursor at (10, 20) reads " @10,20", the form the expected
    // journals use.
    static std::string At(float x, float y)
    {
        char text[64];
        std::snprintf(text, sizeof(text), " @%g,%g", x, y);
        return text;
    }
    void Note(const std::string& line) { m_journal.push_back(line); }
    Journal m_journal;
};

// Action("") yields just the prefix, whose length a test uses to cut the params out of a journal
// line.
std::string Action(const std::string& params) { return "action_listener key_action " + params; }

class InputTaskTest : public ::testing::Test {
protected:
    // These globals give the cursor its range (0..639 by 0..479 in the tests below), its speed
    // factor and the active state that decides whether devices are acquired.
    void SetUp() override
    {
        g_screenWidth = 640;
        g_screenHeight = 480;
        g_mouse = 0.0f;
        g_appActive = true;
        // W, LCtrl and Space are the keys with codes 0x11, 0x1D and 0x39 that the tests press to
        // get forward, fire and mine.
        dir.Write("Actions.cfg", "forward;Forward;W\r\nfire;Fire;LCtrl\r\nmine;Mine;Space\r\n");
        previousRouter = SetMouseRouter(&recorder);
        input->SetCommandSink(&recorder);
        // With empty defaults, the task has nothing to fall back on, so a missing file makes Start
        // fail instead of loading built-in bindings.
        input->GetBindings().SetDefaults("");    // the task's mechanics with the fixture's file alone
    }
    void TearDown() override
    {
        // The task is released first and its released devices are deleted here, while the back-end
        // member is still alive. Only after that is the recorder unhooked as the router.
        input.Reset();
        IPMMObject::DeleteReleasedObjects();     // the devices go while the back-end lives
        SetMouseRouter(previousRouter);
        g_mouse = 0.0f;
        g_appActive = true;
    }
    void StartTask()
    {
        ASSERT_TRUE(input->Start());
        // Discards whatever Start journaled, so the first Frame of a test reports only that frame.
        recorder.Take();
    }
    Journal Frame()
    {
        input->Execute();
        return recorder.Take();
    }
    void Key(int code, bool down) { backend.SetKey(code, down); }

    CPTempDir              dir;
    CPLogCapture           log;
    // Declared before the task, so it is destroyed after the task.
    CPInjectedInputBackend backend;              // outlives the task's devices
    CPInputRecorder        recorder;
    IPMouseRouter*         previousRouter = nullptr;
    // Declared last, so it is destroyed first among the members.
    CPPtr<CNInput>         input{new CNInput};
};

TEST_F(InputTaskTest, StartMakesAndAcquiresBothDevicesAndTheDestructorLetsThemGo)
{
    StartTask();
    EXPECT_EQ(CNInput::GetInstance(), input.Get());
    EXPECT_TRUE(backend.IsAcquired(EPDIDevice::Keyboard));
    EXPECT_TRUE(backend.IsAcquired(EPDIDevice::Mouse));
    EXPECT_FALSE(input->Start());                // already running

    // Acquire follows g_appActive: with the app inactive it leaves both devices unacquired.
    g_appActive = false;
    input->Acquire();
    EXPECT_FALSE(backend.IsAcquired(EPDIDevice::Keyboard));
    EXPECT_FALSE(backend.IsAcquired(EPDIDevice::Mouse));
    g_appActive = true;
    input->Acquire();
    EXPECT_TRUE(backend.IsAcquired(EPDIDevice::Mouse));

    // Only after the deferred deletion is the instance pointer null and are the devices released.
    input.Reset();
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(CNInput::GetInstance(), nullptr);
    EXPECT_FALSE(backend.IsAcquired(EPDIDevice::Keyboard));
    EXPECT_FALSE(backend.IsAcquired(EPDIDevice::Mouse));
}

TEST_F(InputTaskTest, AFailingStartStepIsReportedWithItsNumber)
{
    // skip is the number of matching calls let through with DI_OK before the failure; step is the
    // number the task puts in its log line for that failing call.
    const struct { EPDICall call; EPDIDevice device; int skip; int step; } cases[] = {
        {EPDICall::Create, EPDIDevice::Input, 0, 122},
        {EPDICall::CreateDevice, EPDIDevice::Keyboard, 0, 124},
        {EPDICall::SetDataFormat, EPDIDevice::Keyboard, 0, 125},
        {EPDICall::SetCooperativeLevel, EPDIDevice::Keyboard, 0, 126},
        {EPDICall::SetProperty, EPDIDevice::Keyboard, 0, 131},
        {EPDICall::Acquire, EPDIDevice::Keyboard, 0, 127},
        {EPDICall::CreateDevice, EPDIDevice::Mouse, 0, 128},
        {EPDICall::SetDataFormat, EPDIDevice::Mouse, 0, 129},
        {EPDICall::SetCooperativeLevel, EPDIDevice::Mouse, 0, 130},
        {EPDICall::SetEventNotification, EPDIDevice::Mouse, 0, 137},
        {EPDICall::SetProperty, EPDIDevice::Mouse, 0, 146},
        {EPDICall::SetProperty, EPDIDevice::Mouse, 1, 154},
        {EPDICall::Acquire, EPDIDevice::Mouse, 0, 156},
    };
    for (const auto& c : cases) {
        // A fresh task for each case, since a failed Start leaves the task not running.
        CPPtr<CNInput> task(new CNInput);
        task->GetBindings().SetDefaults("");
        log.Clear();
        backend.ClearFailures();
        if (c.skip)
            backend.FailCall(c.call, c.device, DI_OK, c.skip);   // let the first calls through
        backend.FailCall(c.call, c.device, DIERR_OTHERAPPHASPRIO, 1);
        EXPECT_FALSE(task->Start()) << c.step;
        EXPECT_FALSE(task->IsRunning());
        // The log line carries the step number, then the DirectInput error's name and its text.
        EXPECT_EQ(log.Lines(), Journal{"DXError if Input\\NInput on line " + std::to_string(c.step) +
                                       "\nDIERR_OTHERAPPHASPRIO\nAnother application has a higher "
                                       "priority level, preventing this call from succeeding.\n"});
    }
}

// The game's task falls back on the shipped bindings: a file lost in an unclosed comment still
// starts with every key, and the file is set aside rather than saved over with nothing.
TEST_F(InputTaskTest, AFileWithNoBindingStartsWithTheDefaults)
{
    // This test does not clear the defaults, so a file that yields no binding is set aside as .bad
    // and the shipped defaults supply every key.
    dir.Write("Actions.cfg", "/* forward;Forward;W\r\n");
    CPPtr<CNInput> task(new CNInput);
    ASSERT_TRUE(task->Start());
    ASSERT_NE(task->GetBindings().FindAction("menu"), nullptr);
    EXPECT_EQ(task->GetBindings().FindAction("menu")->keyName, "Esc");
    EXPECT_EQ(task->GetBindings().GetSlot(0x11).text, "forward");   // W
    EXPECT_EQ(dir.Read("Actions.cfg.bad"), "/* forward;Forward;W\r\n");
    ASSERT_EQ(task->WriteActionsFile(), S_OK);
    EXPECT_NE(dir.Read("Actions.cfg").find("menu;Menu;Esc\r\n"), std::string::npos);
    task->Stop();
}

TEST_F(InputTaskTest, WithoutActionsFileItRefusesAndWritesNothing)
{
    std::remove("Actions.cfg");
    EXPECT_FALSE(input->Start());
    EXPECT_TRUE(log.Contains("Actions.cfg"));
    EXPECT_FALSE(backend.IsAcquired(EPDIDevice::Keyboard));   // no device was made

    // With nothing loaded, S_FALSE is returned and no file is created.
    EXPECT_EQ(input->WriteActionsFile(), S_FALSE);
    EXPECT_EQ(std::fopen("Actions.cfg", "rb"), nullptr);
}

TEST_F(InputTaskTest, CursorMovesByTheMouseFactorAndStopsAtTheScreenEdges)
{
    StartTask();
    // The cursor moves by counts times (1 + g_mouse) and is clamped. For example, 10 counts at 0.5
    // move 15 pixels, taking (10, 20) to (25, 35), and 3 counts at 1.0 move 6 pixels. A huge move
    // stops at (639, 479).
    const struct { float mouse; LONG dx, dy; int x, y; } steps[] = {
        {0.0f, 10, 20, 10, 20},
        {0.5f, 10, 10, 25, 35},                  // 10 counts move 15 pixels
        {0.0f, 100000, 100000, 639, 479},
        {0.0f, 5, 5, 639, 479},
        {0.0f, -100000, -3, 0, 476},
        {0.0f, -1, -100000, 0, 0},
        {1.0f, 3, 0, 6, 0},
    };
    for (const auto& s : steps) {
        g_mouse = s.mouse;
        backend.MoveMouse(s.dx, s.dy);
        Frame();
        int x = -1, y = -1;
        input->GetCursorPos(x, y);
        EXPECT_EQ(x, s.x) << s.dx << "," << s.dy;
        EXPECT_EQ(y, s.y) << s.dx << "," << s.dy;
    }
}

TEST_F(InputTaskTest, CursorMoveIsRoutedOnlyWhenTheCursorChanged)
{
    StartTask();
    EXPECT_EQ(Frame(), Journal{});
    // The move is clamped at (0, 0), so the cursor stays where it was and no move is routed.
    backend.MoveMouse(-5, -5);                   // already at the corner
    EXPECT_EQ(Frame(), Journal{});
    backend.MoveMouse(7, 0);
    EXPECT_EQ(Frame(), Journal{"move @7,0"});
}

TEST_F(InputTaskTest, WheelSendsOneWeaponChangePerFrame)
{
    StartTask();
    // The sign alone decides: positive sends prev_weapon, negative sends next_weapon, and 360 or
    // 120 each give exactly one change per frame.
    const struct { LONG wheel; Journal expected; } cases[] = {
        {360, {Action("prev_weapon,0")}},
        {120, {Action("prev_weapon,0")}},
        {-240, {Action("next_weapon,0")}},
        {0, {}},
    };
    for (const auto& c : cases) {
        backend.TurnWheel(c.wheel);
        EXPECT_EQ(Frame(), c.expected) << c.wheel;
    }
}

TEST_F(InputTaskTest, ButtonEdgesAreRoutedAtTheMovedCursorBeforeTheirCommand)
{
    StartTask();
    backend.MoveMouse(10, 20);
    backend.SetButton(1, true);
    // The down edge is routed at the cursor already moved this frame, then its command is sent,
    // and the move is routed last.
    EXPECT_EQ(Frame(), (Journal{"down 1 @10,20", Action("mouse1,1"), "move @10,20"}));
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(Frame(), Journal{});
    // Buttons 0 to 2 are reported in the order they changed; button 3 yields nothing.
    backend.SetButton(1, false);                 // changes of one frame come in their order
    backend.SetButton(0, true);
    backend.SetButton(2, true);
    backend.SetButton(3, true);                  // the side button is not reported
    EXPECT_EQ(Frame(), (Journal{"up 1 @10,20", Action("mouse1,0"), "down 0 @10,20", Action("mouse0,1"),
                                "down 2 @10,20", Action("mouse2,1")}));
}

// A quick click, a touchpad tap or a key tap: the press and its release both come between two
// frames. Each is reported, in the order they came, at the frame's cursor.
TEST_F(InputTaskTest, PressesAndReleasesBetweenTwoFramesAreAllReported)
{
    StartTask();
    backend.MoveMouse(10, 20);
    Frame();
    const Journal click = {"down 0 @10,20", Action("mouse0,1"), "up 0 @10,20", Action("mouse0,0")};
    // Each case's press and release both land before a single Frame, and the following Frame must
    // be empty, so nothing repeats.
    const struct { const char* name; std::vector<std::pair<int, bool>> buttons, keys; Journal expected; } cases[] = {
        {"a click", {{0, true}, {0, false}}, {}, click},
        {"a double click", {{0, true}, {0, false}, {0, true}, {0, false}}, {}, {click[0], click[1], click[2], click[3],
                                                                                click[0], click[1], click[2], click[3]}},
        {"a right click", {{1, true}, {1, false}}, {}, {"down 1 @10,20", Action("mouse1,1"), "up 1 @10,20",
                                                        Action("mouse1,0")}},
        {"a key tap", {}, {{0x11, true}, {0x11, false}}, {Action("forward,1"), Action("up,1"), Action("forward,0"),
                                                          Action("up,0"), "main any_key "}},
        {"keys crossing", {}, {{0x39, true}, {0x1D, true}, {0x39, false}, {0x1D, false}},
         {Action("mine,1"), Action("fire,1"), Action("mine,0"), Action("fire,0"), "main any_key "}},
    };
    for (const auto& c : cases) {
        for (const auto& [button, down] : c.buttons)
            backend.SetButton(button, down);
        for (const auto& [code, down] : c.keys)
            Key(code, down);
        EXPECT_EQ(Frame(), c.expected) << c.name;
        EXPECT_EQ(Frame(), Journal{}) << c.name;
    }
}

// More changes than the buffer holds: the first ones are reported, and the state read puts the
// button right, so it never sticks.
TEST_F(InputTaskTest, ChangesBeyondTheBufferEndInTheButtonsState)
{
    StartTask();
    // The loop fills the buffer with alternating presses and releases. With an even count the
    // buffer ends on a release, so the release and press that follow are beyond it.
    for (int i = 0; i < CNInput::kBufferedChanges; ++i)
        backend.SetButton(0, i % 2 == 0);
    backend.SetButton(0, false);
    backend.SetButton(0, true);                  // lost with the buffer full
    const Journal frame = Frame();
    // The state read finds the button down while the buffered changes left it up, which adds the
    // one press beyond kBufferedChanges / 2.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), Action("mouse0,1")), CNInput::kBufferedChanges / 2 + 1);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), Action("mouse0,0")), CNInput::kBufferedChanges / 2);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.back(), Action("mouse0,1"));
    backend.SetButton(0, false);
    // The cursor never moved in this test, so the edge is routed at (0, 0).
    EXPECT_EQ(Frame(), (Journal{"up 0 @0,0", Action("mouse0,0")}));
}

TEST_F(InputTaskTest, AFailedMouseReadMovesNothingAndKeepsTheButtons)
{
    StartTask();
    backend.SetButton(0, true);
    Frame();
    backend.SetButton(0, false);
    backend.MoveMouse(50, 0);
    backend.TurnWheel(120);
    // The failed read drops the whole mouse frame, but the device is acquired again in that same
    // frame.
    backend.FailCall(EPDICall::GetDeviceState, EPDIDevice::Mouse, DIERR_INPUTLOST, 1);
    EXPECT_EQ(Frame(), Journal{});
    EXPECT_TRUE(backend.IsAcquired(EPDIDevice::Mouse));          // taken back at once

    // The next read delivers what waited: the wheel first, then the button edge, then the move.
    EXPECT_EQ(Frame(), (Journal{Action("prev_weapon,0"), "up 0 @50,0", Action("mouse0,0"), "move @50,0"}));
}

TEST_F(InputTaskTest, BoundKeySendsItsActionThenItsDirection)
{
    StartTask();
    const struct { bool enabled; Journal press; Journal release; } cases[] = {
        {true, {Action("forward,1"), Action("up,1")}, {Action("forward,0"), Action("up,0"), "main any_key "}},
        {false, {Action("up,1")}, {Action("up,0"), "main any_key "}},
    };
    for (const auto& c : cases) {
        // Disabling actions drops only the bound action; the direction and any_key still go out.
        input->SetActionsEnabled(c.enabled);
        Key(0x11, true);
        EXPECT_EQ(Frame(), c.press);
        Key(0x11, false);
        EXPECT_EQ(Frame(), c.release);
    }
}

TEST_F(InputTaskTest, DirectionKeysAreFixedAndUnboundKeysOnlyCountAsAnyKey)
{
    StartTask();
    // These direction keys do not come from Actions.cfg; they are fixed in the task.
    const struct { int code; const char* direction; } keys[] = {
        {0x48, "up"}, {0xC8, "up"}, {0x1E, "left"}, {0x4B, "left"}, {0xCB, "left"},
        {0x1F, "down"}, {0x50, "down"}, {0xD0, "down"}, {0x20, "right"}, {0x4D, "right"}, {0xCD, "right"},
    };
    for (const auto& k : keys) {
        Key(k.code, true);
        EXPECT_EQ(Frame(), Journal{Action(std::string(k.direction) + ",1")}) << k.code;
        Key(k.code, false);
        EXPECT_EQ(Frame(), (Journal{Action(std::string(k.direction) + ",0"), "main any_key "})) << k.code;
    }
    // An unbound key sends nothing when pressed and only any_key when released.
    Key(0x10, true);                             // Q, unbound
    EXPECT_EQ(Frame(), Journal{});
    Key(0x10, false);
    EXPECT_EQ(Frame(), Journal{"main any_key "});
}

TEST_F(InputTaskTest, AssignModeReportsTheReleasedKeyFirstAndOnce)
{
    StartTask();
    // In assign mode, a press behaves as usual. The first release sends key_assign with the key's
    // name ahead of the normal commands, and ends the mode.
    input->SetAssignKey();
    Key(0x11, true);
    EXPECT_EQ(Frame(), (Journal{Action("forward,1"), Action("up,1")}));
    EXPECT_TRUE(input->IsAssignMode());          // a press reports nothing special
    Key(0x11, false);
    EXPECT_EQ(Frame(), (Journal{"interface key_assign W", Action("forward,0"), Action("up,0"), "main any_key "}));
    EXPECT_FALSE(input->IsAssignMode());
    Key(0x11, true);
    Frame();
    Key(0x11, false);
    EXPECT_EQ(Frame(), (Journal{Action("forward,0"), Action("up,0"), "main any_key "}));
}

TEST_F(InputTaskTest, AssignedKeyNamesReachTheInterfaceScriptsWhole)
{
    StartTask();
    // Names holding a comma or semicolon must come through MakeCommand as a single param; codes
    // with no name give "undefined".
    const struct { int code; const char* name; } cases[] = {
        {0x33, ","}, {0xB3, "Numpad ,"}, {0x27, ";"}, {0x39, "Space"}, {0x54, "undefined"},
        {0xDB, "undefined"}, {0xFF, "undefined"},
    };
    for (const auto& c : cases) {
        Key(c.code, true);
        Frame();
        // Assign mode is set after the press, so a key already held when the mode begins is still
        // assigned on its release.
        input->SetAssignKey();
        Key(c.code, false);
        const Journal frame = Frame();
        ASSERT_FALSE(frame.empty());
        const std::string prefix = "interface key_assign ";
        ASSERT_EQ(frame[0].compare(0, prefix.size(), prefix), 0) << frame[0];
        const CPScriptCommand command = CPScriptManager::MakeCommand("key_assign", frame[0].substr(prefix.size()));
        EXPECT_EQ(command.params, std::vector<std::string>{c.name}) << frame[0];
    }
}

TEST_F(InputTaskTest, OneAnyKeyPerFrameAndKeysHeldAtStartCountAsPressed)
{
    // Keys held before Start count as pressed in the first frame. Releasing three keys in one
    // frame still gives one any_key.
    Key(0x1D, true);                             // held before the task starts
    Key(0x39, true);
    Key(0x10, true);
    StartTask();
    EXPECT_EQ(Frame(), (Journal{Action("fire,1"), Action("mine,1")}));
    Key(0x1D, false);
    Key(0x39, false);
    Key(0x10, false);
    EXPECT_EQ(Frame(), (Journal{Action("fire,0"), Action("mine,0"), "main any_key "}));
}

TEST_F(InputTaskTest, ALostKeyboardReadReportsNothingAndIsTakenBack)
{
    StartTask();
    Key(0x1D, true);
    // The lost read drops this frame, and the keyboard is acquired again at once. The next frame's
    // state read still shows LCtrl held.
    backend.FailCall(EPDICall::GetDeviceState, EPDIDevice::Keyboard, DIERR_INPUTLOST, 1);
    EXPECT_EQ(Frame(), Journal{});
    EXPECT_TRUE(backend.IsAcquired(EPDIDevice::Keyboard));
    EXPECT_EQ(Frame(), Journal{Action("fire,1")});
}

TEST_F(InputTaskTest, SavedBindingsAreReloadedAndReachTheKeys)
{
    StartTask();
    // SetAction changes only the action map; the keys keep their old meaning until the bindings
    // are written and read back.
    input->SetAction("Fire", "Space");           // takes Space from "mine"
    Key(0x39, true);
    EXPECT_EQ(Frame(), Journal{Action("mine,1")});   // not until the bindings are saved
    Key(0x39, false);
    Frame();

    ASSERT_EQ(input->WriteActionsFile(), S_OK);
    // The saved file shows that mine lost Space and now has no key.
    EXPECT_EQ(dir.Read("Actions.cfg"), "forward;Forward;W\r\nfire;Fire;Space\r\nmine;Mine;undefined\r\n");
    Key(0x39, true);
    EXPECT_EQ(Frame(), Journal{Action("fire,1")});
    Key(0x1D, true);
    EXPECT_EQ(Frame(), Journal{});               // LCtrl is free now
}

TEST_F(InputTaskTest, ActionNamesWithACommaStayWhole)
{
    // A comma inside an action name must not split the key_action params.
    dir.Write("Actions.cfg", "left,right;Both ways;B\r\n");
    StartTask();
    Key(0x30, true);
    const Journal frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    // The params are cut after the "action_listener key_action " prefix, so only the params are
    // parsed.
    const CPScriptCommand command = CPScriptManager::MakeCommand("key_action", frame[0].substr(Action("").size()));
    EXPECT_EQ(command.params, (std::vector<std::string>{"left,right", "1"}));
}

} // namespace
