// The main menu of the staged game folder on the OpenGL back-end (Mesa off-screen): windows,
// buttons, glyphs and the cursor reach their pixels; a hovered button keeps its face (the
// screen's one highlight is the keyboard's ring, which its script moves under the mouse) and a
// held click shows the pressed look.
// With KORSAVIA_SHOT_DIR set, the frames are also written there as PNG files to look at.
#include "InterfaceTestSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "Input/IPMouseRouter.h"
#include "Render/PRender.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "interface/PButton.h"
#include "interface/PFontManager.h"
#include "platform/PCodePage.h"
#include "platform/d3d/PGLDevice.h"
#include "support/OffscreenGL.h"
#include "support/PngFile.h"
#include "support/ScaledWindows.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

const std::vector<std::string> kMenuFiles = {
    "Data/Effects/_default.fx", "Data/Effects/error.fx", "Data/Effects/interface.fx",
    "Data/Meshes/cursor.rdf", "Data/Meshes/cursor.msh",
    "Data/Textures/error.tga", "Data/Textures/mainmenu.tga", "Data/Textures/cursor.tga",
    "Data/Textures/title.tga", "Data/Textures/label.tga", "Data/Textures/small.tga",
    "Data/Fonts/fonts.dat", "Data/Fonts/title.fnt", "Data/Fonts/label.fnt", "Data/Fonts/small.fnt",
    "Data/Interface/menuback1024.int", "Data/Interface/menu1024.int", "Data/Interface/briefingback1024.int",
    "Data/Interface/briefing1024.int", "Data/Interface/pauseback1024.int", "Data/Interface/pause1024.int",
    "Data/Interface/winback1024.int", "Data/Interface/win1024.int", "Data/Interface/loseback1024.int",
    "Data/Interface/lose1024.int", "Data/Interface/shopback1024.int", "Data/Interface/shop1024.int",
    "Data/Interface/briefing2back1024.int", "Data/Interface/saveback1024.int", "Data/Interface/loadback1024.int", "Data/Interface/saves1024.int",
    "Data/Interface/optionsback1024.int", "Data/Interface/options1024.int", "Data/Interface/scoresback1024.int",
    "Data/Interface/scores1024.int"};

class MenuGLTest : public CPInterfaceScriptTest {
protected:
    void SetUp() override
    {
        CPInterfaceScriptTest::SetUp();
        g_frameCounter = 0;
        if (!gl.Open(width, height, "menu"))
            return;
        kernel->SetWindow(gl.Window());
        InstallStagedFiles(game, kMenuFiles);
        materials = new CPMaterialManager;
        render = new CPRender;
        if (!StartGLRender(*render))
            return;
        loader = std::make_unique<CPRenderObjectLoader>();   // cursor items are descriptions
        fonts = new CPFontManager;               // as the shell does: once the device exists
        fonts->Load();
        backdrop = new CPInterface;
        backdrop->Load("menuback", 0);
        menu = new CPInterface;
        menu->Load("menu", 2);
        menu->Activate(450);
    }
    void TearDown() override
    {
        menu.Reset();
        backdrop.Reset();
        if (render && render->IsRunning())
            render->Stop();
        render.Reset();
        delete fonts;
        IPMMObject::DeleteReleasedObjects();
        loader.reset();
        delete materials;
        CPInterfaceScriptTest::TearDown();
        kernel = nullptr;
        gl.Close();
        g_frameCounter = 0;
    }
    // Two frames (the first only files the materials); the back buffer afterwards.
    void DrawFrames(const char* shotName)
    {
        for (int frame = 0; frame < 2; ++frame) {
            ++g_frameCounter;
            backdrop->QueueForDrawing();
            menu->QueueForDrawing();
            render->Execute();
        }
        UINT width = 0, height = 0;
        pixels.clear();
        ASSERT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
        ASSERT_EQ(width, UINT(this->width));
        if (const char* folder = std::getenv("KORSAVIA_SHOT_DIR"))
            WritePng(std::string(folder) + "/" + shotName + ".png", pixels, int(width), int(height));
    }
    // Shows another menu screen: its backdrop (layer 0, the pause's 1; by default <name>back)
    // under its buttons.
    void LoadScreen(const std::string& name, const std::string& back = std::string())
    {
        menu.Reset();
        backdrop.Reset();
        backdrop = new CPInterface;
        backdrop->Load(back.empty() ? name + "back" : back, name == "pause" ? 1 : 0);
        menu = new CPInterface;
        menu->Load(name, 2);
        menu->Activate(450);
    }
    DWORD Pixel(int x, int y) const { return pixels.at(size_t(y) * size_t(width) + size_t(x)) & 0xFFFFFF; }
    static int Red(DWORD p) { return int(p >> 16) & 0xFF; }
    static int Green(DWORD p) { return int(p >> 8) & 0xFF; }
    static int Blue(DWORD p) { return int(p) & 0xFF; }
    static int Luma(DWORD p) { return (Red(p) * 3 + Green(p) * 6 + Blue(p)) / 10; }
    // The brightest pixel of a rectangle.
    int BrightestIn(int x0, int y0, int x1, int y1) const
    {
        int best = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                best = std::max(best, Luma(Pixel(x, y)));
        return best;
    }

    int                          width = kWidth;   // the window's size
    int                          height = kHeight;
    CPOffscreenGL                gl;
    std::unique_ptr<CPRenderObjectLoader> loader;
    CPMaterialManager*           materials = nullptr;
    CPFontManager*               fonts = nullptr;
    CPPtr<CPRender>              render;
    CPPtr<CPInterface>           backdrop;
    CPPtr<CPInterface>           menu;
    std::vector<DWORD>           pixels;
};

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

// The string table's text of a key, as the game holds it (CP1251).
std::string TableText(const std::string& key)
{
    const std::string table = ReadStagedFile("Data/strings.txt");
    const size_t at = table.find("\n" + key + "~");
    if (at == std::string::npos)
        return key;
    const size_t start = at + key.size() + 2;
    return table.substr(start, table.find_first_of("\r\n", start) - start);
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

namespace {

// ---- every text the shop can show -------------------------------------------------------------

// One part of the shipped tables: its name and description (the string table's texts, CP1251)
// and its price.
struct SPShopPart {
    std::string name, description;
    int         price = 0;
};

// The parts of one table file ("key;name key;price;...;text key;mission" a line).
std::vector<SPShopPart> PartTable(const std::string& file)
{
    std::vector<SPShopPart> parts;
    const std::string text = ReadStagedFile("Data/" + file);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '[' || line.find("//") != std::string::npos)
            continue;
        std::vector<std::string> fields;
        for (size_t at = 0; at <= line.size();) {
            const size_t semi = std::min(line.find(';', at), line.size());
            fields.push_back(line.substr(at, semi - at));
            at = semi + 1;
        }
        if (fields.size() >= 5)
            parts.push_back({TableText(fields[1]), TableText(fields[fields.size() - 2]), std::atoi(fields[2].c_str())});
    }
    return parts;
}

// The texts the shop's script writes into each of its text items, at their longest: every part's
// name in the car's lines and the rows, its description, the note and the message naming it with
// the largest figures the shop can show, and the messages without a part.
std::vector<std::pair<std::string, std::vector<std::string>>> ShopTexts()
{
    const struct {
        const char* file;
        const char* section;                     // the section's title key
        const char* item;                        // the car's line for a part of the table
        const char* slot;                        // how that line begins and ends round the name
        const char* after;
    } kTables[] = {{"w_info.dat", "shop_sec_weapons", "car1", "shop_slot_weapon", ""},
                   {"m_info.dat", "shop_sec_mines", "car4", "shop_slot_mine", ""},
                   {"a_info.dat", "shop_sec_armor", "car5", "shop_slot_armor", ""},
                   {"d_info.dat", "shop_sec_engines", "car6", "shop_slot_engine", ""},
                   {"b_info.dat", "shop_sec_bumpers", "car7", "shop_slot_bumper", ""},
                   {"e_info.dat", "shop_sec_equipment", "car8", "shop_slot_equipment", ""},
                   {"sw_info.dat", "shop_sec_super", "car10", "shop_slot_super", " x3"}};
    const std::string kMoney = "9999999";        // more than a campaign ever earns
    std::vector<std::pair<std::string, std::vector<std::string>>> texts = {
        {"money", {TableText("shop_money") + ": " + kMoney}},
        {"car11", {TableText("shop_mission") + ": 15"}},
        {"section", {}}, {"description", {}}, {"note", {}},
        {"message", {TableText("shop_no_money"), TableText("shop_nothing"), TableText("shop_leave_confirm")}},
        {"item1", {}}, {"price1", {}}};
    auto list = [&](const std::string& item) -> std::vector<std::string>& {
        for (auto& entry : texts)
            if (entry.first == item)
                return entry.second;
        texts.push_back({item, {}});
        return texts.back().second;
    };
    int dearest = 0;
    std::vector<SPShopPart> all;
    for (const auto& table : kTables) {
        for (const SPShopPart& part : PartTable(table.file)) {
            const bool numbered = std::string(table.item) == "car1" || std::string(table.item) == "car8";
            list(table.item).push_back(TableText(table.slot) + (numbered ? " 1: " : ": ") + part.name + table.after);
            all.push_back(part);
            dearest = std::max(dearest, part.price);
        }
        list("section").push_back(TableText(table.section) + "  (9/9)");
    }
    for (const SPShopPart& part : all) {
        const std::string refund = " (+" + std::to_string(part.price) + ")";
        list("description").push_back(part.description);
        list("note").push_back(TableText("shop_replaces") + ": " + part.name + refund + ".  " +
                               TableText("shop_missing") + ": " + std::to_string(dearest));
        list("message").push_back(TableText("shop_bought") + ": " + part.name + "^" + TableText("shop_handed_in") + ": " +
                                  part.name + refund);
        list("item1").push_back(part.name);
    }
    list("price1").push_back(std::to_string(dearest));
    return texts;
}

// A CP1251 text as UTF-8, for the failure messages.
std::string Readable(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        const unsigned cp = c < 0x80 ? c : c >= 0xC0 ? 0x410 + (c - 0xC0) : c == 0xA8 ? 0x401 : c == 0xB8 ? 0x451 : '?';
        if (cp < 0x80) {
            out += char(cp);
        } else {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Where a text item's glyphs lie (units): the box round its quads; empty when it has none.
struct SPBox {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    float lastLine = -1e9f;                      // the top of the lowest line of glyphs
    bool Empty() const { return right < left; }
};

SPBox GlyphBox(const SPTextItem& item)
{
    SPBox box;
    const auto* object = dynamic_cast<const CPRenderObject*>(item.object->GetDrawable().Get());
    if (!object)
        return box;
    const std::vector<SPVertex>& vertices = object->GetSourceVertices();
    for (size_t quad = 0; quad + 3 < vertices.size(); quad += 4)
        box.lastLine = std::max(box.lastLine, vertices[quad].y);
    for (const SPVertex& v : vertices) {
        box.left = std::min(box.left, v.x);
        box.top = std::min(box.top, v.y);
        box.right = std::max(box.right, v.x);
        box.bottom = std::max(box.bottom, v.y);
    }
    return box;
}

// The window sizes the shop is read at: the screen's own, the same shape smaller, and a wide one
// whose screen stands between bars at the sides.
inline ::testing::internal::ValueArray<SPWindowCase, SPWindowCase, SPWindowCase> ShopWindows()
{
    return ::testing::Values(SPWindowCase{1024, 768, 1.0f, 0.0f, 0.0f}, SPWindowCase{800, 600, 0.78125f, 0.0f, 0.0f},
                             SPWindowCase{1920, 1080, 1.40625f, 240.0f, 0.0f});
}

class ShopTextsGLTest : public MenuGLTest, public ::testing::WithParamInterface<SPWindowCase> {
protected:
    ShopTextsGLTest()
    {
        width = GetParam().width;
        height = GetParam().height;
    }
    // The panel of the shop's backdrop that holds the point (units); null when none does.
    const CPWindow* PanelAt(float x, float y) const
    {
        for (const char* name : {"carpanel", "stockpanel"}) {
            const CPWindow* panel = backdrop->FindWindow(name);
            if (panel && x >= panel->GetX() && x <= panel->GetX() + panel->GetWidth() && y >= panel->GetY() &&
                y <= panel->GetY() + panel->GetHeight())
                return panel;
        }
        return nullptr;
    }
    // Where the text item's glyphs may go: from its pen to its panel's right edge, or to the pen of
    // the next text on its line; down to its panel's bottom, with no line of glyphs starting on
    // or below the pen line of the next text under it (same column) (lastLine).
    SPBox Room(const std::string& name, const SPTextItem& item) const
    {
        SPBox room;
        const CPWindow* panel = PanelAt(item.x, item.y);
        if (!panel)
            return room;
        room = {panel->GetX(), item.y, panel->GetX() + panel->GetWidth(), panel->GetY() + panel->GetHeight()};
        room.lastLine = room.bottom;
        for (const auto& [otherName, other] : menu->GetTextItems()) {
            if (otherName == name || PanelAt(other.x, other.y) != panel)
                continue;
            if (std::fabs(other.y - item.y) < 1.0f && other.x > item.x)
                room.right = std::min(room.right, other.x);
            if (std::fabs(other.x - item.x) < 1.0f && other.y > item.y)
                room.lastLine = std::min(room.lastLine, other.y);
        }
        return room;
    }
};

// Every text the shop's script can write, at its longest (each part's name, description, the note
// and the messages naming it with the largest figures, the car's lines, the money), lies inside
// the panel it belongs to, short of the next text to its right and below it, at each window size:
// the glyphs' quads are checked in units and the picture for light beyond the panels. The frames
// of the first screenful go to build/test-pictures/ to be looked at.
TEST_P(ShopTextsGLTest, EveryTextTheShopCanShowStaysInsideItsPanel)
{
    const SPWindowCase& at = GetParam();
    LoadScreen("shop", "shopback");
    for (int row = 1; row <= 8; ++row)
        menu->SetWindowVisible("item" + std::to_string(row), true);
    menu->UpdateBuffers();
    const auto texts = ShopTexts();
    size_t screens = 0;
    for (const auto& entry : texts)
        screens = std::max(screens, entry.second.size());
    ASSERT_GT(screens, 20u) << "the part tables were read";
    const CPWindow* stock = backdrop->FindWindow("stockpanel");
    ASSERT_NE(stock, nullptr);
    const float panelRight = stock->GetX() + stock->GetWidth(), panelBottom = stock->GetY() + stock->GetHeight();
    for (size_t screen = 0; screen < screens; ++screen) {
        for (const auto& [item, list] : texts)
            if (!list.empty())
                menu->SetItemText(item, list[screen % list.size()]);
        for (const auto& [item, list] : texts) {
            const SPTextItem* text = menu->FindTextItem(item);
            ASSERT_NE(text, nullptr) << item;
            const SPBox glyphs = GlyphBox(*text), room = Room(item, *text);
            ASSERT_FALSE(room.Empty()) << item << " lies in no panel";
            const bool inside = glyphs.Empty() || (glyphs.right <= room.right && glyphs.bottom <= room.bottom &&
                                                   glyphs.lastLine < room.lastLine);
            EXPECT_TRUE(inside) << item << ": \"" << Readable(text->text) << "\" from (" << glyphs.left << ", "
                                << glyphs.top << ") to (" << glyphs.right << ", " << glyphs.bottom << "), its room to ("
                                << room.right << ", " << room.bottom << "), lines above " << room.lastLine;
        }
        DrawFrames(("shop-texts-" + at.Name()).c_str());
        if (screen == 0)
            WritePng(TestPicturePath("shop-texts-" + at.Name()), std::vector<uint32_t>(pixels.begin(), pixels.end()),
                     width, height);
        EXPECT_GT(BrightestIn(at.PixelX(440.0f), at.PixelY(panelBottom - 120.0f), at.PixelX(980.0f),
                              at.PixelY(panelBottom - 4.0f)), 150)
            << "the texts under the rows show";
        EXPECT_LT(BrightestIn(at.PixelX(panelRight + 2.0f), at.PixelY(stock->GetY()), width,
                              at.PixelY(panelBottom)), 150)
            << "nothing beyond the panel's right edge, screenful " << screen;
        EXPECT_LT(BrightestIn(at.PixelX(20.0f), at.PixelY(panelBottom + 2.0f), at.PixelX(panelRight),
                              at.PixelY(panelBottom + 18.0f)), 150)
            << "nothing below the panels, above the buttons, screenful " << screen;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ShopTextsGLTest, ShopWindows(), ScaledWindowName);

} // namespace
