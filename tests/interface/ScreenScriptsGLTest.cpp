// The shop, the save slots and the options as their own scripts run them (game/Data/Scripts with
// menukit.lua) on the game's tables, string table and key bindings, over the staged screens,
// drawn on the OpenGL back-end (Mesa off-screen). ShopTextsGLTest drives the shop as a player
// does (every page of every section, every row focused and bought, with every part fitted in
// turn so that each purchase trades one in, no money and more money than a campaign earns) and
// holds every text the running shop wrote into its items to its room. OptionsFocusGLTest walks
// the options' rows with the keys and holds the focus bar beside each, centred on it.
// ScreenMarginsGLTest finds, in the pixels of frames at three window sizes, what the highlights,
// the texts, the other windows and the panels' borders cover, and holds a margin between them.
#include "MenuGLFixture.h"

#include "Input/NInput.h"
#include "core/PConfig.h"
#include "gamedata/PGameData.h"
#include "platform/PCodePage.h"
#include "support/PngFile.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

const char  kScreenLine[] = "t_interface interface action_listener";
const char* const kGameTables[] = {"w_info.dat", "m_info.dat", "b_info.dat", "sw_info.dat", "e_info.dat",
                                   "a_info.dat",  "d_info.dat", "shop.dat",   "player.dat",  "coeff.dat"};

// The shop's, the save slots' and the options' scripts running over the game's data, their
// screens shown as "main" shows them.
class CPScreenScriptsTest : public MenuGLTest {
protected:
    CPScreenScriptsTest()
    {
        startsEmpty = true;
        shippedScripts = {{"menukit", ""}, {"shop", kScreenLine}, {"saves", kScreenLine}, {"options", kScreenLine}};
    }
    void SetUp() override
    {
        config = std::make_unique<CPConfig>();   // before the window: it sets the screen's defaults
        MenuGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* table : kGameTables)
            game.Write(std::string("Data/") + table, ReadGameFile(std::string("Data/") + table));
        game.Write("Data/strings.txt", Utf8ToCp1251(ReadGameFile("Data/strings.txt")));
        game.Write("Data/Saves/.keep", "");
        input = std::make_unique<CNInput>();
        const std::string actions = ReadGameFile("Actions.cfg");
        input->GetBindings().Parse(actions.data(), int(actions.size()), "Actions.cfg");
        data = std::make_unique<CPGameData>();
        data->Load();
    }
    void TearDown() override
    {
        for (auto& [name, screen] : fronts)
            screen->Deactivate();
        fronts.clear();
        MenuGLTest::TearDown();
        data.reset();
        input.reset();
        config.reset();
        g_difficulty = 0;
    }

    // Shows a screen as "main" does: its buttons' screen (layer 2, made once) activated, which
    // starts its script and hands it the screen, then "show" with the parameters; the mouse in a
    // corner away from every button.
    void Show(const std::string& name, const std::string& params = std::string())
    {
        for (auto& [other, screen] : fronts)
            screen->Deactivate();
        CPPtr<CPInterface>& screen = fronts[name];
        if (!screen) {
            screen = new CPInterface;
            screen->Load(name, 2);
        }
        front = screen.Get();
        front->Activate(450);
        Send(name, "show", params);
        MouseTo(1020.0f, 2.0f);
    }
    void Send(const std::string& script, const std::string& command, const std::string& params)
    {
        manager->SendCommand(script, command, params);
        Passes(1);
    }
    // The mouse moved to a point of the screen (units): the scripts follow it with the highlight.
    void MouseTo(float x, float y)
    {
        CPInterface::OnMouseMove(x, y);
        Passes(1);
    }
    void MouseOnto(const std::string& button)
    {
        const CPWindow* window = front->FindWindow(button);
        ASSERT_NE(window, nullptr) << button;
        MouseTo(window->GetX() + 10.0f, window->GetY() + 10.0f);
    }
    // Lua run in a script of the list beside the screens' scripts: the game's functions set the
    // data the screens show.
    void RunLua(const std::string& code)
    {
        lua_State* L = Script("other")->GetState();
        if (luaL_dostring(L, code.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }
    double LuaNumber(const char* global) { return Number("other", global); }
    // The backdrop the shown screen's script made for itself.
    CPInterface* Backdrop(const std::string& name) const
    {
        for (CPInterface* screen : CPInterface::GetLiveInterfaces())
            if (screen->GetName() == name)
                return screen;
        return nullptr;
    }
    // The text an item of the shown screen holds now ("" when none).
    std::string ItemText(const std::string& item) const
    {
        const SPTextItem* text = front->FindTextItem(item);
        return text ? text->text : std::string();
    }

    std::unique_ptr<CPConfig>                 config;
    std::unique_ptr<CNInput>                  input;
    std::unique_ptr<CPGameData>               data;
    std::map<std::string, CPPtr<CPInterface>> fronts;
    CPInterface*                              front = nullptr;
};

// ---- the texts of the running shop ---------------------------------------------------------------

// How far every text keeps inside its panel's edges (the border and a margin) and clear of the
// keyboard's highlight, in units: at 800 x 600 a unit is 0.78 pixels.
constexpr float kPanelInset = 7.0f;
constexpr float kHighlightClear = 4.0f;

// The game's functions, in the script beside the shop: every part table's keys as the shop lists
// them for an empty car, and Fit(i): the i-th part of every table fitted (0: nothing), in every
// slot of its kind, so that every purchase hands one in; super weapons with two charges.
const char kShopDriver[] = R"LUA(
SetCarInfo()
local function Keys(names) local _, keys = names() return keys end
ALL = {w = Keys(GetWeaponNames), m = Keys(GetMineNames), a = Keys(GetArmorNames), d = Keys(GetEngineNames),
       b = Keys(GetBumperNames), e = Keys(GetEquipmentNames), s = Keys(GetSuperWeaponNames)}
MOST = 0
for _, keys in pairs(ALL) do MOST = math.max(MOST, #keys) end
function Fit(i)
    local function k(keys) if i == 0 or #keys == 0 then return "" end return keys[(i - 1) % #keys + 1] end
    local w, e, s = k(ALL.w), k(ALL.e), k(ALL.s)
    SetCarInfo(w, w, w, e, e, k(ALL.b), k(ALL.d), k(ALL.a), s, s == "" and 0 or 2, k(ALL.m))
    CommitCarSettings()
end
)LUA";

class ShopTextsGLTest : public CPScreenScriptsTest {
protected:
    // The panel of the shop's backdrop that holds the point (units); null when none does.
    const CPWindow* PanelAt(float x, float y) const
    {
        for (const char* name : {"carpanel", "stockpanel"}) {
            const CPWindow* panel = back ? back->FindWindow(name) : nullptr;
            if (panel && x >= panel->GetX() && x <= panel->GetX() + panel->GetWidth() && y >= panel->GetY() &&
                y <= panel->GetY() + panel->GetHeight())
                return panel;
        }
        return nullptr;
    }
    // Where a text item's glyphs may go: inside its panel by kPanelInset, short of the pen of the
    // next text on its line, with no line of glyphs starting on or below the pen line of the next
    // text under it in its column (lastLine).
    SPBox Room(const std::string& name, const SPTextItem& item) const
    {
        SPBox room;
        const CPWindow* panel = PanelAt(item.x, item.y);
        if (!panel)
            return room;
        room = {panel->GetX() + kPanelInset, panel->GetY() + kPanelInset,
                panel->GetX() + panel->GetWidth() - kPanelInset, panel->GetY() + panel->GetHeight() - kPanelInset};
        room.lastLine = room.bottom;
        for (const auto& [otherName, other] : front->GetTextItems()) {
            if (otherName == name || PanelAt(other.x, other.y) != panel)
                continue;
            if (std::fabs(other.y - item.y) < 1.0f && other.x > item.x)
                room.right = std::min(room.right, other.x);
            if (std::fabs(other.x - item.x) < 1.0f && other.y > item.y)
                room.lastLine = std::min(room.lastLine, other.y);
        }
        return room;
    }
    // Whether the glyphs lie on a shown button of the shop, which hides the highlight behind it.
    bool OnAButton(const SPBox& glyphs) const
    {
        for (const CPPtr<CPWindow>& button : front->GetElements())
            if (button->IsVisible() && glyphs.left >= button->GetX() && glyphs.top >= button->GetY() &&
                glyphs.right <= button->GetX() + button->GetWidth() &&
                glyphs.bottom <= button->GetY() + button->GetHeight())
                return true;
        return false;
    }
    // Every text the shop shows now against its room and the keyboard's highlight (a text on a
    // button is its label, drawn over the button, which hides the highlight behind it); each text
    // is remembered per item.
    void Check(const std::string& state)
    {
        ++states;
        for (const auto& [name, item] : front->GetTextItems()) {
            const SPBox glyphs = GlyphBox(item);
            if (glyphs.Empty())
                continue;
            seen[name].insert(item.text);
            const std::string where = state + ", " + name + ": \"" + Readable(item.text) + "\" from (" +
                                      std::to_string(glyphs.left) + ", " + std::to_string(glyphs.top) + ") to (" +
                                      std::to_string(glyphs.right) + ", " + std::to_string(glyphs.bottom) + ")";
            const SPBox room = Room(name, item);
            if (!room.Empty()) {
                EXPECT_TRUE(glyphs.left >= room.left && glyphs.top >= room.top && glyphs.right <= room.right &&
                            glyphs.bottom <= room.bottom && glyphs.lastLine < room.lastLine)
                    << where << " leaves its room (" << room.left << ", " << room.top << ") to (" << room.right
                    << ", " << room.bottom << "), lines above " << room.lastLine;
            }
            for (const char* ring : {"focus", "focusbar"}) {
                const CPWindow* highlight = back->FindWindow(ring);
                if (!highlight || !highlight->IsVisible())
                    continue;
                const float l = highlight->GetX(), t = highlight->GetY(), r = l + highlight->GetWidth(),
                            b = t + highlight->GetHeight();
                const bool clear = glyphs.right + kHighlightClear <= l || glyphs.left - kHighlightClear >= r ||
                                   glyphs.bottom + kHighlightClear <= t || glyphs.top - kHighlightClear >= b;
                EXPECT_TRUE(OnAButton(glyphs) || clear) << where << " is under the highlight \"" << ring << "\" (" << l
                                                  << ", " << t << ") to (" << r << ", " << b << ")";
            }
        }
    }
    // The pages the shop shows now: the number after "/" in its section's title.
    int PageCount() const
    {
        const std::string section = ItemText("section");
        const size_t slash = section.rfind('/');
        return slash == std::string::npos ? 0 : std::atoi(section.c_str() + slash + 1);
    }
    // The rows of the page shown.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int r = 1;; ++r) {
            const CPWindow* row = front->FindWindow("item" + std::to_string(r));
            if (!row)
                return rows;
            if (row->IsVisible())
                rows.push_back(row->GetName());
        }
    }
    // The shop shown again with the i-th parts fitted and that money, on page p (from 1).
    void ShowWith(int fitted, const char* money, int page)
    {
        RunLua("Fit(" + std::to_string(fitted) + ") SetMoney(" + money + ")");
        Show("shop");
        back = Backdrop("shopback");
        for (int p = 1; p < page; ++p)
            Send("shop", "button", "category");
    }

    CPInterface*                                 back = nullptr;
    int                                          states = 0;
    std::map<std::string, std::set<std::string>> seen;   // every text each item showed
};

// With each part of every table fitted in turn (and none), every page of every section: every row
// focused with no money (its description, and a note naming the part handed in and the money
// missing), a purchase refused, every row bought with more money than a campaign earns (the
// message naming what was bought and handed in), the question before leaving, and a shop with
// nothing to sell. Every text stays in its room and clear of the highlight; a new or longer text
// of the script, the string table or the part tables is held to the same.
TEST_F(ShopTextsGLTest, EveryTextTheRunningShopWritesStaysInItsRoom)
{
    RunLua("SetDifficult(true) SetCurrentMission(3)");
    RunLua(kShopDriver);
    const int most = int(LuaNumber("MOST"));
    ASSERT_GT(most, 5) << "the part tables were read";
    for (int fitted = 0; fitted <= most; ++fitted) {
        const std::string car = "car " + std::to_string(fitted);
        ShowWith(fitted, "0", 1);
        ASSERT_NE(back, nullptr);
        const int pages = PageCount();
        ASSERT_GT(pages, 5) << car;
        std::vector<size_t> rows(size_t(pages) + 1);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                Send("shop", "button", "category");
            rows[size_t(page)] = Rows().size();
            for (const std::string& row : Rows()) {
                MouseOnto(row);
                Check(car + ", no money, page " + std::to_string(page) + ", " + row + " focused");
            }
        }
        Send("shop", "button", "item1");
        Check(car + ", a purchase refused");
        for (int page = 1; page <= pages; ++page)
            for (size_t row = 1; row <= rows[size_t(page)]; ++row) {
                ShowWith(fitted, "9999999", page);
                Send("shop", "button", "item" + std::to_string(row));
                Check(car + ", page " + std::to_string(page) + ", row " + std::to_string(row) + " bought");
            }
    }
    Send("shop", "key_action", "menu,1");        // Esc after a purchase: the question
    Check("the question before leaving");
    Send("shop", "key_action", "menu,1");
    RunLua("Fit(0) SetDifficult(false) SetCurrentMission(0)");
    Show("shop");
    Check("nothing to sell");
    EXPECT_GT(states, 500);
    for (const char* item : {"description", "note", "message", "item1", "car1", "car8", "car10", "money"})
        EXPECT_GT(seen[item].size(), 2u) << item << ": the walk showed it";

    ShowWith(0, "2100", 1);
    DrawScriptedFrames("shop-texts");
    WritePng(TestPicturePath("shop-texts"), std::vector<uint32_t>(pixels.begin(), pixels.end()), width, height);
}

// ---- the options' focus bar ---------------------------------------------------------------------

class OptionsFocusGLTest : public CPScreenScriptsTest {};

// Down steps the focus over the rows (the five settings, the sixteen key rows, "back"); on each
// the focus bar stands left of the row's button, a key row high, its middle on the row's middle.
TEST_F(OptionsFocusGLTest, TheFocusBarIsAKeyRowHighAndCentredOnTheFocusedRow)
{
    std::vector<std::string> rows = {"sound_down", "music_down", "mouse_down", "bright_down", "diff_down"};
    for (int key = 1; key <= 16; ++key)
        rows.push_back("bind" + std::to_string(key));
    rows.push_back("back");
    Show("options");
    const CPWindow* bar = front->FindWindow("focus");
    const CPWindow* keyRow = front->FindWindow("bind1");
    ASSERT_TRUE(bar && keyRow);
    for (size_t row = 0; row < rows.size(); ++row) {
        if (row > 0)
            Send("options", "key_action", "down,1");
        const CPWindow* button = front->FindWindow(rows[row]);
        ASSERT_NE(button, nullptr) << rows[row];
        EXPECT_TRUE(bar->IsVisible()) << rows[row];
        EXPECT_FLOAT_EQ(bar->GetHeight(), keyRow->GetHeight()) << rows[row];
        EXPECT_FLOAT_EQ(bar->GetY() + bar->GetHeight() / 2, button->GetY() + button->GetHeight() / 2) << rows[row];
        EXPECT_LE(bar->GetX() + bar->GetWidth(), button->GetX()) << rows[row];
    }
}

// ---- margins in the pixels of three window sizes ---------------------------------------------------

constexpr int kMarginPixels = 3;                 // clear pixels between two things, at every size
constexpr int kVisible = 16;                     // a change of a colour channel the eye sees

// The pixels a part of the screen covers in a frame.
class CPMask {
public:
    CPMask(int width, int height) : m_width(width), m_height(height), m_on(size_t(width) * size_t(height)) {}

    // Where two frames differ visibly: what one draws and the other does not.
    static CPMask Changed(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int width, int height)
    {
        CPMask mask(width, height);
        for (size_t i = 0; i < mask.m_on.size(); ++i)
            for (int shift : {0, 8, 16})
                if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) >= kVisible)
                    mask.m_on[i] = 1;
        return mask;
    }
    bool At(int x, int y) const { return m_on[size_t(y) * size_t(m_width) + size_t(x)] != 0; }
    void Set(int x, int y) { m_on[size_t(y) * size_t(m_width) + size_t(x)] = 1; }
    bool Any() const { return std::find(m_on.begin(), m_on.end(), 1) != m_on.end(); }

    // The clear pixels between this mask and other (-1 where they touch or overlap), counted up
    // to limit; at: a pixel of other nearest to this mask when fewer than limit.
    int Gap(const CPMask& other, int limit, int& atX, int& atY) const
    {
        CPMask grown = *this;
        for (int distance = 0; distance <= limit; ++distance) {
            for (int y = 0; y < m_height; ++y)
                for (int x = 0; x < m_width; ++x)
                    if (grown.At(x, y) && other.At(x, y)) {
                        atX = x;
                        atY = y;
                        return distance - 1;
                    }
            grown = grown.Grown();
        }
        return limit;
    }

private:
    // Grown by a pixel on every side and corner.
    CPMask Grown() const
    {
        CPMask wide(m_width, m_height), out(m_width, m_height);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (At(x, y) || (x > 0 && At(x - 1, y)) || (x + 1 < m_width && At(x + 1, y)))
                    wide.Set(x, y);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (wide.At(x, y) || (y > 0 && wide.At(x, y - 1)) || (y + 1 < m_height && wide.At(x, y + 1)))
                    out.Set(x, y);
        return out;
    }

    int                  m_width, m_height;
    std::vector<uint8_t> m_on;
};

bool IsHighlight(const std::string& window) { return window.rfind("focus", 0) == 0; }
bool IsPanel(const std::string& window)
{
    return window == "backdrop" || (window.size() >= 5 && window.compare(window.size() - 5, 5, "panel") == 0);
}

class ScreenMarginsGLTest : public CPScreenScriptsTest, public ::testing::WithParamInterface<SPWindowCase> {
protected:
    ScreenMarginsGLTest()
    {
        width = GetParam().width;
        height = GetParam().height;
    }

    // The screen as it stands (its buttons' screen over the backdrop its script made): frames with
    // everything, without the texts, without the highlights too, and with only the panels; what
    // each covers is the difference, the borders the panels' amber rims. Between every highlight
    // and every text, every text and every border, every highlight and every border, and every
    // other window and every border, kMarginPixels clear pixels at least.
    void CheckMargins(CPInterface* backdrop, const std::string& state)
    {
        const SPWindowCase& at = GetParam();
        const std::vector<CPInterface*> screens = {backdrop, front};
        const std::string shot = state + "-" + at.Name();
        MouseTo(1020.0f, 2.0f);                  // the cursor's arrow out of the way
        DrawScriptedFrames(shot.c_str());
        const std::vector<DWORD> all = pixels;
        std::vector<std::pair<CPInterface*, std::pair<std::string, std::string>>> texts;
        for (CPInterface* screen : screens)
            for (const auto& [name, item] : screen->GetTextItems())
                texts.push_back({screen, {name, item.text}});
        for (const auto& [screen, text] : texts)
            screen->SetItemText(text.first, "");
        DrawScriptedFrames((shot + "-untexted").c_str(), 1);
        const std::vector<DWORD> untexted = pixels;
        std::vector<std::pair<CPWindow*, bool>> shown;
        auto hide = [&](const std::function<bool(const std::string&)>& which) {
            for (CPInterface* screen : screens) {
                for (const CPPtr<CPWindow>& window : screen->GetElements())
                    if (which(window->GetName()) && window->IsVisible()) {
                        shown.push_back({window.Get(), true});
                        window->SetVisible(false);
                    }
                screen->UpdateBuffers();
            }
        };
        hide(IsHighlight);
        DrawScriptedFrames((shot + "-bare").c_str(), 1);
        const std::vector<DWORD> bare = pixels;
        hide([](const std::string& name) { return !IsPanel(name); });
        DrawScriptedFrames((shot + "-panels").c_str(), 1);
        const std::vector<DWORD> panels = pixels;
        for (const auto& [window, visible] : shown)
            window->SetVisible(visible);
        for (CPInterface* screen : screens)
            screen->UpdateBuffers();
        for (const auto& [screen, text] : texts)
            screen->SetItemText(text.first, text.second);
        pixels = all;

        const CPMask textMask = CPMask::Changed(all, untexted, width, height);
        const CPMask highlightMask = CPMask::Changed(untexted, bare, width, height);
        const CPMask windowMask = CPMask::Changed(bare, panels, width, height);
        CPMask borders(width, height);
        for (const CPPtr<CPWindow>& panel : backdrop->GetElements()) {
            if (!IsPanel(panel->GetName()) || panel->GetName() == "backdrop")
                continue;
            const int x0 = std::max(0, at.PixelX(panel->GetX()) - 1), y0 = std::max(0, at.PixelY(panel->GetY()) - 1);
            const int x1 = std::min(width, at.PixelX(panel->GetX() + panel->GetWidth()) + 2);
            const int y1 = std::min(height, at.PixelY(panel->GetY() + panel->GetHeight()) + 2);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const DWORD p = panels[size_t(y) * size_t(width) + size_t(x)];
                    if (Red(p) >= 80 && Red(p) >= Blue(p) + 40)   // the amber rim, its soft edge too
                        borders.Set(x, y);
                }
        }
        ASSERT_TRUE(textMask.Any() && borders.Any()) << state << ": texts and borders drawn";
        const struct {
            const CPMask& a;
            const CPMask& b;
            const char*   what;
        } kPairs[] = {{highlightMask, textMask, "a highlight and a text"},
                      {textMask, borders, "a text and a panel's border"},
                      {highlightMask, borders, "a highlight and a panel's border"},
                      {windowMask, borders, "a window and a panel's border"}};
        for (const auto& pair : kPairs) {
            int x = 0, y = 0;
            const int gap = pair.a.Gap(pair.b, kMarginPixels, x, y);
            EXPECT_GE(gap, kMarginPixels) << state << ": " << gap << " clear pixels between " << pair.what
                                          << " near pixel (" << x << ", " << y << "), unit ("
                                          << (float(x) - at.left) / at.scale << ", " << (float(y) - at.top) / at.scale
                                          << ")";
        }
    }
};

// The hard campaign's shop (every weapon listed, seven rows a page) with the three weapon slots
// full and no money: each row highlighted in turn over the description and the note naming the
// part handed in and the money missing; then with money, the seventh row bought: the message
// naming what was bought and handed in on its two lines, the new seventh row highlighted.
TEST_P(ScreenMarginsGLTest, TheShop)
{
    RunLua("SetDifficult(true) SetCurrentMission(2) SetMoney(0) "
           "SetCarInfo('lgun2x', 'lgun2x', 'lgun2x', 'laser', 'regeneration', 'bamper1', 'engine1', 'armor1', '', 0, "
           "'mine_contact') CommitCarSettings()");
    Show("shop");
    CPInterface* backdrop = Backdrop("shopback");
    ASSERT_NE(backdrop, nullptr);
    for (int row = 1; row <= 7; ++row) {
        MouseOnto("item" + std::to_string(row));
        ASSERT_FALSE(ItemText("note").empty());
        CheckMargins(backdrop, "shop-row" + std::to_string(row));
    }
    RunLua("SetMoney(9999999)");
    Show("shop");
    MouseOnto("item7");
    Send("shop", "button", "item7");
    ASSERT_NE(ItemText("message").find('^'), std::string::npos) << "a trade-in";
    CheckMargins(backdrop, "shop-trade");
}

// The load slots, each highlighted in turn, all thirteen holding a save; the save slots asking
// before a save overwrites slot 1.
TEST_P(ScreenMarginsGLTest, TheSaveSlots)
{
    RunLua("SetCurrentMission(2) for slot = 1, 13 do SaveGame('save' .. slot .. '.sav') end");
    Show("saves", "load");
    CPInterface* load = Backdrop("loadback");
    ASSERT_NE(load, nullptr);
    for (int slot = 1; slot <= 13; ++slot) {
        MouseOnto("slot" + std::to_string(slot));
        CheckMargins(load, "load-slot" + std::to_string(slot));
    }
    MouseOnto("back");
    CheckMargins(load, "load-back");
    Show("saves", "save");
    Send("saves", "button", "slot1");
    ASSERT_FALSE(ItemText("message").empty()) << "the question";
    CheckMargins(Backdrop("saveback"), "save-question");
}

// The options, every row highlighted in turn: the five settings, the sixteen key rows, "back".
TEST_P(ScreenMarginsGLTest, TheOptions)
{
    Show("options");
    CPInterface* backdrop = Backdrop("optionsback");
    ASSERT_NE(backdrop, nullptr);
    CheckMargins(backdrop, "options-row1");
    for (int row = 2; row <= 22; ++row) {
        Send("options", "key_action", "down,1");
        CheckMargins(backdrop, "options-row" + std::to_string(row));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenMarginsGLTest, ThreeWindows(), ScaledWindowName);

} // namespace
