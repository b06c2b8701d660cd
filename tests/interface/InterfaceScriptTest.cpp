// The interface's script functions called from a real script, and the demo's main script
// driving the staged main menu.
#include "InterfaceTestSupport.h"
#include "core/PConfig.h"

#include "interface/PButton.h"
#include "script/PObjectText.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

const char* const kPanel = "menu\nt.tga,64,64\nx\n"
                           "window\nw 10,10,20,20,0,0,8,8\n"
                           "button\nb 40,10,20,20,0,0,8,8\nb 0,0,20,20,0,8,8,8\nb 0,0,20,20,0,16,8,8\n"
                           "window\n5 0,0,1,1,0,0,1,1\n"
                           "cursor\narrow arrow.rdf\n";

int g_cursorLayer = 0;

class InterfaceScriptTest : public CPInterfaceScriptTest {
protected:
    void SetUp() override
    {
        CPInterfaceScriptTest::SetUp();
        game.Write("Data/Interface/panel1024.int", kPanel);
        CPInterface::SetDescriptionLoader([](const std::string& name, int32_t layer) {
            g_cursorLayer = layer;
            return CPInterface::LoadQuadCursor(name, layer);
        });
    }
    void TearDown() override
    {
        CPInterface::SetDescriptionLoader(nullptr);
        CPInterface::ReleaseScriptInterfaces();
        CPInterfaceScriptTest::TearDown();
    }
    // Runs Lua code in the state of the script "other"; false (with the message logged) on error.
    bool Run(const std::string& code)
    {
        lua_State* L = Script("other")->GetState();
        if (luaL_dostring(L, code.c_str()) == 0)
            return true;
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
        return false;
    }
    CPInterface* Panel()
    {
        lua_State* L = Script("other")->GetState();
        lua_getglobal(L, "panel");
        CPInterface* panel = ToObject<CPInterface>(L, -1, "test");
        lua_pop(L, 1);
        return panel;
    }
};

TEST_F(InterfaceScriptTest, CreateActivateAndChangeWindowsFromAScript)
{
    ASSERT_TRUE(Run("panel = CreateInterface('panel', 2.9)"));
    CPInterface* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(g_cursorLayer, 2 + 206);                       // the layer cut to an integer
    EXPECT_FALSE(panel->IsInterfaceActive());

    ASSERT_TRUE(Run("ActivateInterface(panel)"));
    EXPECT_TRUE(panel->IsInterfaceActive());
    EXPECT_TRUE(panel->IsActive());
    const std::vector<std::string> seen = Seen();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "mouse_move:0.000000,0.000000"), seen.end());

    ASSERT_TRUE(Run("SetWindowVisible(panel, 'w', false) SetWindowPosition(panel, 'b', 100, 200.5)"
                    "SetWindowVisible(panel, 5, nil) SetWindowVisible(panel, 'none', false)"));
    EXPECT_FALSE(panel->FindWindow("w")->IsVisible());
    EXPECT_FALSE(panel->FindWindow("5")->IsVisible());       // a number names by its text
    EXPECT_FLOAT_EQ(panel->FindWindow("b")->GetX(), 100.0f);
    EXPECT_FLOAT_EQ(panel->FindWindow("b")->GetY(), 200.5f);
    ASSERT_TRUE(Run("SetWindowVisible(panel, 'w', 1)"));
    EXPECT_TRUE(panel->FindWindow("w")->IsVisible());

    ASSERT_TRUE(Run("LockButton(panel, 'b')"));
    EXPECT_FALSE(panel->FindWindow("b")->IsEnabled());
    ASSERT_TRUE(Run("UnlockButton(panel, 'b') UnlockButton(panel) LockButton(panel, {})"));
    EXPECT_TRUE(panel->FindWindow("b")->IsEnabled());

    ASSERT_TRUE(Run("UpdateInterface(panel) DeactivateObject(panel)"));   // no renderer: nothing drawn
    EXPECT_FALSE(panel->IsInterfaceActive());
}

TEST_F(InterfaceScriptTest, LockButtonOnTheHotButtonDropsItsHover)
{
    ASSERT_TRUE(Run("panel = CreateInterface('panel', 0) ActivateInterface(panel)"));
    CPInterface* panel = Panel();
    CPInterface::OnMouseMove(50.0f, 20.0f);
    auto* button = dynamic_cast<CPButton*>(panel->FindWindow("b"));
    ASSERT_EQ(panel->GetHotElement(), button);
    ASSERT_TRUE(Run("LockButton(panel, 'b')"));
    EXPECT_EQ(panel->GetHotElement(), nullptr);
    EXPECT_EQ(button->GetState(), CPButton::kNormal);
}

TEST_F(InterfaceScriptTest, NullStaleAndWrongHandlesAreIgnored)
{
    ASSERT_TRUE(Run("panel = CreateInterface('panel', 0)"));
    const char* const calls[] = {
        "ActivateInterface(nil)", "ActivateInterface(StringToPointer('0'))", "UpdateInterface(globalObject)",
        "SetWindowVisible(StringToPointer('123456789'), 'w', false)", "LockButton(nil, 'b')",
        "SetWindowPosition(globalObject, 'w', 1, 2)", "UnlockButton(42, 'b')",
    };
    for (const char* call : calls)
        EXPECT_TRUE(Run(call)) << call;
    EXPECT_TRUE(Panel()->FindWindow("w")->IsVisible());
    EXPECT_TRUE(log.Contains("SetWindowPosition"));          // the wrong class is reported
}

TEST_F(InterfaceScriptTest, AMissingScreenStillGivesAnInterface)
{
    ASSERT_TRUE(Run("panel = CreateInterface('nowhere', 0) ok = panel ~= StringToPointer('0')"));
    EXPECT_TRUE(Flag("other", "ok"));
    EXPECT_TRUE(Panel()->GetElements().empty());
    ASSERT_TRUE(Run("nameless = CreateInterface()"));        // no name: an empty screen too
}

TEST_F(InterfaceScriptTest, InterfacesLiveUntilTheShutDownReleasesThem)
{
    ASSERT_TRUE(Run("panel = CreateInterface('panel', 0)"));
    const uint64_t handle = Panel()->GetHandle();
    IPMMObject::DeleteReleasedObjects();
    EXPECT_NE(IPMMObject::FromHandle(handle), nullptr);
    CPInterface::ReleaseScriptInterfaces();
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(IPMMObject::FromHandle(handle), nullptr);
}

// The game's flow scripts: "main" shows the staged screens, each screen's own script draws it and
// reports the buttons pressed by mouse or keys; Esc goes back; "exit" leaves.
class MainMenuScriptTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        g_screenWidth = 1024;                    // the screens' own size: the cursor in their pixels
        g_screenHeight = 768;
    }
    void TearDown() override
    {
        CPInterface::ReleaseScriptInterfaces();
        CPScriptFixture::TearDown();
        g_screenWidth = 640;
        g_screenHeight = 480;
    }
    // The live interface holding a window of that name, or null.
    static CPInterface* With(const char* window)
    {
        for (CPInterface* screen : CPInterface::GetLiveInterfaces())
            if (screen->FindWindow(window))
                return screen;
        return nullptr;
    }
    static void ClickOn(CPWindow* button)
    {
        const float x = button->GetX() + 20.0f, y = button->GetY() + 20.0f;
        CPInterface::OnMouseMove(x, y);
        CPInterface::OnMouseDownAll(0, x, y);
        CPInterface::OnMouseUpAll(0, x, y);
    }
    void Key(const char* action)
    {
        manager->SendCommandToCategory("action_listener", "key_action", std::string(action) + ",1");
        Passes(1);
        manager->SendCommandToCategory("action_listener", "key_action", std::string(action) + ",0");
        Passes(1);
    }
};

TEST_F(MainMenuScriptTest, ScreensAnswerMouseAndKeysAndExitEndsTheGame)
{
    InstallStagedFiles(game, {"Data/Interface/title1024.int", "Data/Interface/menuback1024.int", "Data/Interface/menu1024.int",
                              "Data/Interface/briefingback1024.int", "Data/Interface/briefing1024.int"});
    std::string list = "main t_system main interface action_listener\n";
    for (const char* script : {"main", "title", "menu", "briefing"}) {
        WriteScript(script, ReadStagedFile(std::string("Data/Scripts/") + script + ".lua"));
        if (std::string(script) != "main")
            list += std::string(script) + " t_interface interface action_listener\n";
    }
    WriteScript("menukit", ReadStagedFile("Data/Scripts/menukit.lua"));
    ASSERT_TRUE(LoadList(list));
    Started("main");
    Passes(2);
    const std::vector<CPInterface*>& live = CPInterface::GetLiveInterfaces();
    ASSERT_EQ(live.size(), 1u);                              // the intro's title
    EXPECT_TRUE(live[0]->IsInterfaceActive());
    EXPECT_TRUE(Script("title")->IsRunning());               // started by its screen
    manager->SendCommand("main", "any_key", "");             // any key skips it
    Passes(2);
    EXPECT_FALSE(live[0]->IsInterfaceActive());
    CPInterface* menu = With("start");
    CPInterface* menuBack = With("backdrop");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menuBack, nullptr);                            // the menu's script made its backdrop
    EXPECT_TRUE(menu->IsInterfaceActive());
    for (const char* name : {"start", "load", "options", "scores", "exit"})
        EXPECT_NE(menu->FindWindow(name), nullptr) << name;
    CPWindow* focus = menuBack->FindWindow("focus");
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->IsVisible());                         // the keyboard's highlight on "start"
    EXPECT_FLOAT_EQ(focus->GetY(), menu->FindWindow("start")->GetY() - 16.0f);

    // "New game" by mouse leaves the menu for the briefing; Esc brings the menu back.
    ClickOn(menu->FindWindow("start"));
    Passes(2);
    EXPECT_FALSE(menu->IsInterfaceActive());
    CPInterface* briefing = With("go");
    ASSERT_NE(briefing, nullptr);
    EXPECT_TRUE(briefing->IsInterfaceActive());
    Key("menu");
    Passes(1);
    EXPECT_TRUE(menu->IsInterfaceActive());
    EXPECT_FALSE(briefing->IsInterfaceActive());

    // The highlight follows the mouse onto a button. By keys: Down and Tab walk it on, Up goes
    // back and wraps from "start" to "exit"; Enter presses it and the game ends.
    CPWindow* scores = menu->FindWindow("scores");
    CPInterface::OnMouseMove(scores->GetX() + 30.0f, scores->GetY() + 30.0f);
    Passes(1);
    EXPECT_FLOAT_EQ(focus->GetY(), scores->GetY() - 16.0f);
    CPInterface::OnMouseMove(10.0f, 10.0f);
    Passes(1);
    EXPECT_FLOAT_EQ(focus->GetY(), scores->GetY() - 16.0f);   // off every button: it stays
    Key("up");
    Key("up");
    Key("up");
    EXPECT_FLOAT_EQ(focus->GetY(), menu->FindWindow("start")->GetY() - 16.0f);
    Key("down");
    Key("menu_next");
    EXPECT_FLOAT_EQ(focus->GetY(), menu->FindWindow("options")->GetY() - 16.0f);
    Key("up");
    Key("up");
    Key("up");
    EXPECT_FLOAT_EQ(focus->GetY(), menu->FindWindow("exit")->GetY() - 16.0f);
    EXPECT_FALSE(Script("main")->IsStopRequested());
    Key("menu_select");
    Passes(1);
    EXPECT_TRUE(Script("main")->IsStopRequested());
    Passes(1);
    EXPECT_FALSE(Script("main")->IsRunning());
}

} // namespace
