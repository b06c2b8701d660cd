// The main menu of the staged game folder on the OpenGL back-end (Mesa off-screen): windows,
// buttons, glyphs and the cursor reach their pixels; a hovered button keeps its face (the
// screen's one highlight is the keyboard's ring, which its script moves under the mouse) and a
// held click shows the pressed look.
// With KORSAVIA_SHOT_DIR set, the frames are also written there as PNG files to look at.
#include "MenuGLFixture.h"

#include "Input/IPMouseRouter.h"
#include "interface/PButton.h"
#include "platform/PCodePage.h"
#include "support/PngFile.h"

#include <filesystem>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

TEST_F(MenuGLTest, DrawsItsWindowsTextAndCursorAndOnlyAHeldClickChangesAButton)
{
    ASSERT_EQ(fonts->GetFontCount(), 3u);
    CPWindow* start = menu->FindWindow("start");
    ASSERT_NE(start, nullptr);
    const int bx = int(start->GetX() + 0.5f), by = int(start->GetY() + 0.5f);

    CPInterface::OnMouseMove(40.0f, 40.0f);          // the cursor away from every button
    DrawFrames("menu");
    const DWORD steel = Pixel(bx + 12, by + 8);       // the button's face beside its label
    EXPECT_GT(Blue(steel), Red(steel)) << std::hex << steel;
    EXPECT_GT(BrightestIn(bx + 100, by + 10, bx + 220, by + 50), 200);   // the label "Start"
    EXPECT_GT(BrightestIn(320, 120, 700, 200), 200);                     // the title
    EXPECT_GT(BrightestIn(40, 40, 52, 52), 200);                         // the cursor's arrow
    EXPECT_FALSE(log.Contains("no description")) << "the arrow is the description cursor.rdf";
    EXPECT_LT(Luma(Pixel(900, 100)), 60);                                 // the dark backdrop

    CPInterface::OnMouseMove(float(bx + 30), float(by + 30));
    ASSERT_EQ(menu->GetHotElement(), start);
    DrawFrames("menu_hover");
    const DWORD hovered = Pixel(bx + 12, by + 8);
    EXPECT_EQ(hovered, steel) << "no second highlight beside the ring: " << std::hex << hovered;
    CPInterface::OnMouseDownAll(0, float(bx + 30), float(by + 30));
    DrawFrames("menu_pressed");
    const DWORD pressed = Pixel(bx + 12, by + 8);
    EXPECT_GT(Red(pressed), Blue(pressed) + 40) << std::hex << pressed;
    CPInterface::OnMouseUpAll(0, float(bx + 30), float(by + 30));
}

} // namespace

namespace {

// Every other menu screen of the game's flow: its title or first body line and its first button's
// label reach their pixels.
TEST_F(MenuGLTest, DrawsTheBriefingPauseAndResultScreens)
{
    const struct {
        const char* name;
        const char* firstButton;
    } kScreens[] = {{"briefing", "go"}, {"pause", "resume"}, {"win", "menu"}, {"lose", "retry"}};
    for (const auto& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        LoadScreen(screen.name);
        CPWindow* button = menu->FindWindow(screen.firstButton);
        ASSERT_NE(button, nullptr);
        const int bx = int(button->GetX() + 0.5f), by = int(button->GetY() + 0.5f);
        CPInterface::OnMouseMove(40.0f, 40.0f);
        DrawFrames(screen.name);
        EXPECT_GT(BrightestIn(bx + 60, by + 10, bx + 260, by + 50), 200);   // the label
        EXPECT_GT(BrightestIn(100, 100, 924, 260), 200);                    // the title
    }
}

} // namespace

namespace {

// The shop and the save slots as their scripts fill them, the keyboard's highlight behind one
// button (the scripts place it 16 pixels up and left of the button, shown): the highlight's amber
// ring and the labels reach their pixels. The frames go to build/test-pictures/ to be looked at.
TEST_F(MenuGLTest, DrawsTheShopAndTheSaveSlotsWithTheKeyboardHighlight)
{
    const struct {
        const char* name;
        const char* back;
        const char* focused;
        std::vector<std::pair<const char*, const char*>> texts;   // item, UTF-8 text
    } kScreens[] = {
        {"menu", "menuback", "load", {}},
        {"briefing", "briefing2back", "go", {}},
        {"shop", "shopback", "item2",
         {{"money", "Деньги: 2100"}, {"car1", "Оружие 1: Лёгкий пулемёт"}, {"car2", "Оружие 2: Пулемёт"},
          {"car3", "Оружие 3: нет"}, {"car4", "Мина: Контактная мина"}, {"car5", "Броня: Лёгкая броня"},
          {"car11", "Следующее задание: 2"}, {"section", "Оружие  (1/6)"}, {"item1", "Спаренный лёгкий пулемёт"},
          {"price1", "1400"}, {"item2", "Дробовик"}, {"price2", "1800"},
          {"description", "Шесть дробин за выстрел. Страшен вблизи, бесполезен вдали."},
          {"message", "Куплено: Пулемёт"}}},
        {"saves", "saveback", "slot2",
         {{"slot1", "1.  МИССИЯ 02 - 14:07, 13/12/2026"}, {"slot2", "2.  пусто"}, {"slot3", "3.  запись повреждена"},
          {"slot13", "13.  Автосохранение"}, {"message", "Перезаписать эту запись?"}}},
    };
    namespace fs = std::filesystem;
    const std::string pictures = std::string(KORSAVIA_BINARY_DIR) + "/test-pictures";
    fs::create_directories(pictures);
    for (const auto& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        LoadScreen(screen.name, screen.back);
        for (const auto& text : screen.texts)
            menu->SetItemText(text.first, Utf8ToCp1251(text.second));
        for (const char* row : {"item1", "item2"})              // the shop's rows start hidden
            menu->SetWindowVisible(row, true);
        CPWindow* button = menu->FindWindow(screen.focused);
        ASSERT_NE(button, nullptr);
        button->SetVisible(true);
        backdrop->SetWindowPosition("focus", button->GetX() - 16.0f, button->GetY() - 16.0f);
        backdrop->SetWindowVisible("focus", true);
        backdrop->UpdateBuffers();
        menu->UpdateBuffers();
        CPInterface::OnMouseMove(1000.0f, 10.0f);
        DrawFrames(screen.name);
        WritePng(pictures + "/" + screen.name + ".png", pixels, kWidth, kHeight);
        const int bx = int(button->GetX() + 0.5f), by = int(button->GetY() + 0.5f);
        const DWORD ring = Pixel(bx - 9, by + int(button->GetHeight()) / 2);
        EXPECT_GT(Red(ring), Blue(ring) + 60) << std::hex << ring;            // the highlight
        EXPECT_GT(BrightestIn(bx + 10, by + 2, bx + 200, by + int(button->GetHeight()) - 2), 200);   // its label
    }
}

// The options and score screens as their scripts fill them in: the values, the bindings with
// one row waiting for its key, the message; the table with a line being named. Their pictures
// go to build/test-pictures/ to be looked at.
TEST_F(MenuGLTest, DrawsTheOptionsAndScoreScreensFilledIn)
{
    LoadScreen("options");
    const char* const values[][2] = {{"sound", "60%"}, {"music", "50%"}, {"mouse", "x1.0"}, {"bright", "50%"}};
    for (const auto& value : values)
        menu->SetItemText(std::string(value[0]) + "_value", value[1]);
    menu->SetItemText("diff_value", TableText("opt_diff_normal"));
    const char* const actions[][2] = {{"opt_act_forward", "W"}, {"opt_act_back", "S"}, {"opt_act_left", ""},
        {"opt_act_right", "D"}, {"opt_act_fire", "LCtrl"}, {"opt_act_mine", "space"}, {"opt_act_super", "X"},
        {"opt_act_prev", "Q"}, {"opt_act_next", "E"}, {"opt_act_weapon1", "1"}, {"opt_act_weapon2", "2"},
        {"opt_act_weapon3", "3"}, {"opt_act_camera", "C"}, {"opt_act_pause", "P"}, {"opt_act_menu", "Esc"}};
    for (size_t i = 0; i < std::size(actions); ++i) {
        const std::string row = std::to_string(i + 1);
        menu->SetItemText("bindlabel" + row, TableText(actions[i][0]));
        const std::string key = actions[i][1];
        menu->SetItemText("bindkey" + row, key.empty() ? TableText("opt_press_key") : key == "space" ? TableText(key) : key);
    }
    menu->SetItemText("message", TableText("opt_damaged"));
    menu->UpdateBuffers();
    CPInterface::OnMouseMove(40.0f, 40.0f);
    DrawFrames("options");
    WritePng(TestPicturePath("options"), std::vector<uint32_t>(pixels.begin(), pixels.end()), kWidth, kHeight);
    CPWindow* back = menu->FindWindow("back");
    ASSERT_NE(back, nullptr);
    const int bx = int(back->GetX() + 0.5f), by = int(back->GetY() + 0.5f);
    EXPECT_GT(BrightestIn(bx + 60, by + 10, bx + 260, by + 50), 200);   // "Back"
    EXPECT_GT(BrightestIn(340, 272, 460, 308), 200);                    // the sound's value
    EXPECT_GT(BrightestIn(100, 100, 924, 200), 200);                    // the title

    LoadScreen("scores");
    const char* const names[] = {"Tester", "\xc8\xc3\xd0\xce\xca", "Ace"};
    for (int line = 0; line < 12; ++line) {
        menu->SetItemText("name" + std::to_string(line + 1), line == 2 ? "Ace_" : names[line % 2]);
        menu->SetItemText("score" + std::to_string(line + 1), std::to_string(5000 - line * 400));
    }
    menu->SetWindowVisible("marker3", true);
    menu->SetItemText("message", TableText("score_enter"));
    menu->UpdateBuffers();
    CPWindow* scoresBack = menu->FindWindow("back");                   // the script's highlight on "back"
    ASSERT_NE(scoresBack, nullptr);
    backdrop->SetWindowPosition("focus", scoresBack->GetX() - 16.0f, scoresBack->GetY() - 16.0f);
    backdrop->SetWindowVisible("focus", true);
    backdrop->UpdateBuffers();
    DrawFrames("scores");
    WritePng(TestPicturePath("scores"), std::vector<uint32_t>(pixels.begin(), pixels.end()), kWidth, kHeight);
    EXPECT_GT(BrightestIn(320, 262, 500, 290), 200);                    // the first line's name
    const DWORD ring = Pixel(int(scoresBack->GetX()) - 9, int(scoresBack->GetY() + scoresBack->GetHeight() / 2));
    EXPECT_GT(Red(ring), Blue(ring) + 60) << std::hex << ring;            // the highlight
    EXPECT_GT(BrightestIn(100, 100, 924, 200), 200);                    // the title
}

} // namespace

namespace {

class ScaledMenuGLTest : public MenuGLTest, public ::testing::WithParamInterface<SPWindowCase> {
protected:
    ScaledMenuGLTest()
    {
        width = GetParam().width;
        height = GetParam().height;
    }
};

// The main menu at a window size other than 1024 x 768: the screen is scaled to the window (as
// large as it fits, centred), so every button shows whole where the scaled screen puts it; the
// mouse over a drawn button makes it the hot one and a click presses it; the cursor's arrow is
// drawn where the mouse is. Its pictures go to build/test-pictures/ to be looked at.
TEST_P(ScaledMenuGLTest, TheWholeMenuShowsAndTheMouseHitsWhatIsDrawnUnderIt)
{
    const SPWindowCase& at = GetParam();
    IPMouseRouter* mouse = GetMouseRouter();
    ASSERT_NE(mouse, nullptr);
    const std::string size = at.Name();
    mouse->OnMouseMove(float(at.PixelX(40.0f)), float(at.PixelY(40.0f)));
    DrawFrames(("menu-" + size).c_str());
    WritePng(TestPicturePath("menu-" + size), std::vector<uint32_t>(pixels.begin(), pixels.end()), width, height);
    EXPECT_GT(BrightestIn(at.PixelX(40.0f), at.PixelY(40.0f), at.PixelX(50.0f), at.PixelY(50.0f)), 200)
        << "the cursor's arrow";
    EXPECT_GT(BrightestIn(at.PixelX(320.0f), at.PixelY(120.0f), at.PixelX(700.0f), at.PixelY(200.0f)), 200)
        << "the title";

    for (const char* name : {"start", "load", "options", "scores", "exit"}) {
        SCOPED_TRACE(name);
        CPWindow* button = menu->FindWindow(name);
        ASSERT_NE(button, nullptr);
        const float bx = button->GetX() + 0.5f, by = button->GetY() + 0.5f;
        ASSERT_LE(at.PixelY(by + button->GetHeight()), height) << "inside the window";
        const DWORD steel = Pixel(at.PixelX(bx + 12.0f), at.PixelY(by + 8.0f));
        EXPECT_GT(Blue(steel), Red(steel)) << std::hex << steel;
        EXPECT_GT(BrightestIn(at.PixelX(bx + 100.0f), at.PixelY(by + 10.0f), at.PixelX(bx + 220.0f),
                              at.PixelY(by + 50.0f)),
                  200)
            << "the label";

        const float mx = float(at.PixelX(bx + 30.0f)), my = float(at.PixelY(by + 30.0f));
        mouse->OnMouseMove(mx, my);
        EXPECT_EQ(menu->GetHotElement(), button);
        Seen();
        mouse->OnMouseDownAll(0, mx, my);
        mouse->OnMouseUpAll(0, mx, my);
        EXPECT_EQ(Seen(), std::vector<std::string>{std::string("button:") + name});
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScaledMenuGLTest, ScaledWindows(), ScaledWindowName);

} // namespace
