// Mouse routing: moves, presses and releases over and off buttons and windows, locked and
// moved buttons, and several interfaces; commands as the interface's script receives them.
#include "InterfaceTestSupport.h"

#include "Input/IPMouseRouter.h"
#include "Input/NInput.h"
#include "core/PConfig.h"
#include "interface/PButton.h"
#include "platform/input/PInjectedInputBackend.h"

#include <gtest/gtest.h>

namespace {

using Seen = std::vector<std::string>;

// A button "ok" at (100, 50) of 80 x 20 and a window "pad" right of it at (200, 50), 40 x 20.
const char* const kScreen = "menu\nmenu.tga,256,256\nlight,off\n"
                            "button\nok 100,50,80,20,0,0,80,20\nok 0,0,80,20,0,20,80,20\nok 0,0,80,20,0,40,80,20\n"
                            "window\npad 200,50,40,20,0,60,40,20\n"
                            "cursor\narrow arrow.rdf\n";

class MouseRoutingTest : public CPInterfaceScriptTest {
protected:
    void SetUp() override
    {
        CPInterfaceScriptTest::SetUp();
        g_screenWidth = 640;
        g_screenHeight = 480;
        menu = Make(kScreen);
        menu->Activate(450);
        ok = dynamic_cast<CPButton*>(menu->FindWindow("ok"));
        ASSERT_NE(ok, nullptr);
        Seen();
    }
    // The look the interface draws for the button: the v of its first vertex.
    float DrawnLook() const { return menu->GetRenderObject()->GetSourceVertices()[0].v * 256.0f; }

    CPInterface* menu = nullptr;
    CPButton*    ok = nullptr;
};

TEST_F(MouseRoutingTest, HoverPressAndReleaseOverTheButtonSendsItsName)
{
    CPInterface::OnMouseMove(120.0f, 60.0f);
    EXPECT_EQ(ok->GetState(), CPButton::kHover);
    EXPECT_EQ(menu->GetHotElement(), ok);
    EXPECT_FLOAT_EQ(DrawnLook(), 20.0f);
    CPInterface::OnMouseDownAll(0, 120.0f, 60.0f);
    EXPECT_EQ(ok->GetState(), CPButton::kPressed);
    EXPECT_FLOAT_EQ(DrawnLook(), 40.0f);
    CPInterface::OnMouseMove(121.0f, 60.0f);                // a little move: back to hover
    EXPECT_EQ(ok->GetState(), CPButton::kHover);
    CPInterface::OnMouseUpAll(0, 121.0f, 60.0f);
    EXPECT_EQ(ok->GetState(), CPButton::kHover);
    EXPECT_EQ(Seen(), (::Seen{"mouse_move:0.117188,0.078125", "mouse_move:0.118164,0.078125", "button:ok"}));
}

TEST_F(MouseRoutingTest, SequencesOnAndOffTheButton)
{
    const struct {
        const char* name;
        std::vector<std::tuple<char, float, float>> steps;   // m move, d down, u up (left button)
        int state;
        bool clicked;
    } cases[] = {
        {"press on it, leave, release", {{'m', 110, 55}, {'d', 110, 55}, {'m', 300, 300}, {'u', 300, 300}}, 0, false},
        {"press elsewhere, come on, release", {{'m', 10, 10}, {'d', 10, 10}, {'m', 110, 55}, {'u', 110, 55}}, 1, true},
        {"edges are inside", {{'m', 99.5f, 49.5f}, {'d', 99.5f, 49.5f}, {'u', 179.5f, 69.5f}}, 1, true},
        {"just outside", {{'m', 99.4f, 49.5f}, {'d', 99.4f, 49.5f}, {'u', 99.4f, 49.5f}}, 0, false},
    };
    for (const auto& c : cases) {
        CPInterface::OnMouseMove(0, 0);
        for (const auto& [kind, x, y] : c.steps) {
            if (kind == 'm')
                CPInterface::OnMouseMove(x, y);
            else if (kind == 'd')
                CPInterface::OnMouseDownAll(0, x, y);
            else
                CPInterface::OnMouseUpAll(0, x, y);
        }
        EXPECT_EQ(ok->GetState(), c.state) << c.name;
        const ::Seen seen = Seen();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "button:ok"), c.clicked ? 1 : 0) << c.name;
    }
}

TEST_F(MouseRoutingTest, RightAndMiddleButtonsReachWindowsOnly)
{
    CPInterface::OnMouseMove(210.0f, 60.0f);
    EXPECT_EQ(menu->GetHotElement(), menu->FindWindow("pad"));
    CPInterface::OnMouseDownAll(1, 210.0f, 60.0f);
    CPInterface::OnMouseUpAll(1, 210.25f, 60.0f);
    CPInterface::OnMouseMove(120.0f, 60.0f);
    CPInterface::OnMouseDownAll(1, 120.0f, 60.0f);
    CPInterface::OnMouseUpAll(2, 120.0f, 60.0f);
    EXPECT_EQ(ok->GetState(), CPButton::kHover);
    const ::Seen seen = Seen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "window:pad,210.250000,60.000000"), 1);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& s) { return s.rfind("button", 0) == 0; }), 0);
}

TEST_F(MouseRoutingTest, MovingFromTheButtonToTheWindowRebuildsOnce)
{
    CPInterface::OnMouseMove(120.0f, 60.0f);
    EXPECT_FLOAT_EQ(DrawnLook(), 20.0f);
    CPInterface::OnMouseMove(210.0f, 60.0f);
    EXPECT_EQ(ok->GetState(), CPButton::kNormal);
    EXPECT_FLOAT_EQ(DrawnLook(), 0.0f);
    EXPECT_EQ(menu->GetHotElement(), menu->FindWindow("pad"));
}

TEST_F(MouseRoutingTest, ALockedButtonLosesItsHoverAndIgnoresTheMouseUntilUnlocked)
{
    CPInterface::OnMouseMove(120.0f, 60.0f);
    menu->LockButton("ok");
    EXPECT_EQ(ok->GetState(), CPButton::kNormal);
    EXPECT_EQ(menu->GetHotElement(), nullptr);
    EXPECT_FLOAT_EQ(DrawnLook(), 0.0f);
    CPInterface::OnMouseMove(121.0f, 60.0f);
    CPInterface::OnMouseDownAll(0, 121.0f, 60.0f);
    CPInterface::OnMouseUpAll(0, 121.0f, 60.0f);
    EXPECT_EQ(ok->GetState(), CPButton::kNormal);
    ::Seen seen = Seen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "button:ok"), 0);

    menu->UnlockButton("ok");
    CPInterface::OnMouseMove(122.0f, 60.0f);
    CPInterface::OnMouseDownAll(0, 122.0f, 60.0f);
    CPInterface::OnMouseUpAll(0, 122.0f, 60.0f);
    seen = Seen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "button:ok"), 1);
}

TEST_F(MouseRoutingTest, AHiddenOrDisabledHotElementStaysHotUntilTheCursorLeaves)
{
    CPInterface::OnMouseMove(120.0f, 60.0f);
    menu->SetWindowVisible("ok", false);
    EXPECT_EQ(menu->GetHotElement(), ok);
    CPInterface::OnMouseDownAll(0, 120.0f, 60.0f);
    EXPECT_EQ(ok->GetState(), CPButton::kPressed);
    CPInterface::OnMouseMove(300.0f, 300.0f);
    EXPECT_EQ(menu->GetHotElement(), nullptr);
    CPInterface::OnMouseMove(120.0f, 60.0f);
    EXPECT_EQ(menu->GetHotElement(), nullptr);               // hidden: never made hot again
}

TEST_F(MouseRoutingTest, AMovedButtonIsClickedWhereItIsDrawn)
{
    menu->SetWindowPosition("ok", 400.0f, 300.0f);
    menu->UpdateBuffers();
    EXPECT_FLOAT_EQ(menu->GetRenderObject()->GetSourceVertices()[0].x, 400.0f);
    CPInterface::OnMouseMove(120.0f, 60.0f);                 // where it was read
    EXPECT_NE(menu->GetHotElement(), ok);
    CPInterface::OnMouseMove(410.0f, 310.0f);                // where it is drawn
    EXPECT_EQ(menu->GetHotElement(), ok);
    CPInterface::OnMouseDownAll(0, 410.0f, 310.0f);
    CPInterface::OnMouseUpAll(0, 410.0f, 310.0f);
    const ::Seen seen = Seen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "button:ok"), 1);
}

TEST_F(MouseRoutingTest, SeveralInterfacesOverlapsAndTheInactive)
{
    // A second screen with two overlapping windows and no cursor of its own; a third with a
    // cursor whose overlapping windows make the first in the file hot.
    CPInterface* bare = Make("menu\nt.tga,8,8\nx\nwindow\nw 0,0,640,480,0,0,8,8\n");
    CPInterface* overlap = Make("other\nt.tga,8,8\nx\nwindow\nunder 100,50,80,20,0,0,8,8\n"
                                "window\nover 100,50,80,20,0,0,8,8\ncursor\na a.rdf\n");
    bare->Activate(450);
    overlap->Activate(450);
    CPInterface::OnMouseMove(120.0f, 60.0f);
    EXPECT_EQ(bare->GetHotElement(), nullptr);               // no cursor: never a hot element
    EXPECT_EQ(overlap->GetHotElement(), overlap->FindWindow("under"));
    EXPECT_EQ(menu->GetHotElement(), ok);

    // The deactivated menu keeps its hot button and still takes the release; its cursor stays.
    menu->Deactivate();
    CPInterface::OnMouseMove(300.0f, 300.0f);
    EXPECT_EQ(menu->GetHotElement(), ok);
    EXPECT_FLOAT_EQ(menu->GetCursorObject()->GetWorldMatrix()._41, 120.0f);
    CPInterface::OnMouseDownAll(0, 120.0f, 60.0f);
    CPInterface::OnMouseUpAll(0, 120.0f, 60.0f);
    EXPECT_EQ(ok->GetState(), CPButton::kHover);
    const ::Seen seen = Seen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "button:ok"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "mouse_move:0.292969,0.390625"), 1);
    EXPECT_EQ(overlap->GetHotElement(), nullptr);            // the active one followed the cursor
    // Activating again puts the cursor where the mouse is (the last position routed, here
    // without an input task).
    menu->Activate(450);
    EXPECT_FLOAT_EQ(menu->GetCursorObject()->GetWorldMatrix()._41, 300.0f);
}

// The input task's cursor is in window pixels; the hook maps them into the interface's units,
// the 1024 x 768 space scaled to the window and centred. The window pixel under the button's
// middle (units 140, 60) hits it and clicks it at every size, and what the scripts hear is in
// units.
TEST_F(MouseRoutingTest, TheInputTasksHookMapsTheWindowsPixelsOntoTheInterface)
{
    IPMouseRouter* router = GetMouseRouter();
    ASSERT_NE(router, nullptr);
    const struct { int width, height; float x, y; } cases[] = {
        {1024, 768, 140.0f, 60.0f},
        {640, 480, 87.5f, 37.5f},                // five eighths
        {800, 600, 109.375f, 46.875f},
        {1280, 1024, 175.0f, 107.0f},            // five quarters, bars of 32 above and below
        {1920, 1080, 436.875f, 84.375f},         // 1.40625, bars of 240 left and right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        g_screenWidth = c.width;
        g_screenHeight = c.height;
        router->OnMouseMove(0.0f, 0.0f);
        Seen();
        router->OnMouseMove(c.x, c.y);
        EXPECT_EQ(menu->GetHotElement(), ok);
        EXPECT_NEAR(menu->GetCursorObject()->GetWorldMatrix()._41, 140.0f, 1e-3f);
        EXPECT_NEAR(menu->GetCursorObject()->GetWorldMatrix()._42, 60.0f, 1e-3f);
        router->OnMouseDownAll(0, c.x, c.y);
        router->OnMouseUpAll(0, c.x, c.y);
        EXPECT_EQ(Seen(), (::Seen{"mouse_move:0.136719,0.078125", "button:ok"}));
    }
    // Unmapped, the pixel under the button's middle at 1024 x 768 lies above it at 1280 x 1024.
    g_screenWidth = 1280;
    g_screenHeight = 1024;
    router->OnMouseMove(140.0f, 60.0f);
    EXPECT_NE(menu->GetHotElement(), ok);
    router->OnMouseMove(250.0f, 107.0f);         // over the window "pad": a right click names units
    router->OnMouseDownAll(1, 250.0f, 107.0f);
    router->OnMouseUpAll(1, 250.0f, 107.0f);
    const ::Seen seen = Seen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "window:pad,200.000000,60.000000"), 1);
    g_screenWidth = 640;
    g_screenHeight = 480;
}

// A click shorter than a frame (its press and release both between two reads of the mouse, as a
// touchpad tap or a quick click comes) still presses the button under the cursor.
TEST_F(MouseRoutingTest, AClickBetweenTwoFramesOfTheInputTaskPressesTheButton)
{
    game.Write("Actions.cfg", "fire;Fire;LCtrl\r\n");
    g_mouse = 0.0f;
    CPInjectedInputBackend backend;              // outlives the task's devices
    CPPtr<CNInput> input(new CNInput);
    ASSERT_TRUE(input->Start());
    backend.MoveMouse(75, 37);                   // window pixels of 640 x 480: units 120, 59.2
    input->Execute();
    ASSERT_EQ(menu->GetHotElement(), ok);
    Seen();
    backend.SetButton(0, true);
    backend.SetButton(0, false);
    input->Execute();
    const ::Seen seen = Seen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "button:ok"), 1);
    input.Reset();
    IPMMObject::DeleteReleasedObjects();
}

TEST(MouseRouter, InstalledOnlyWhileAnInterfaceExists)
{
    ASSERT_EQ(GetMouseRouter(), nullptr);
    {
        CPPtr<CPInterface> first(new CPInterface);
        CPPtr<CPInterface> second(new CPInterface);
        EXPECT_NE(GetMouseRouter(), nullptr);
        first.Reset();
        IPMMObject::DeleteReleasedObjects();
        EXPECT_NE(GetMouseRouter(), nullptr);
        EXPECT_EQ(CPInterface::GetLiveInterfaces().size(), 1u);
    }
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(GetMouseRouter(), nullptr);
}

} // namespace
