// The shop's screen script "shop.lua" as shipped (with menukit.lua), its game functions stood in
// by a small table of parts: a row whose part the money does not reach is darkened and its note
// says how much is missing; a row that would replace a fitted part names it and what it brings
// back; a purchase that hands a part in says so.
#include "ScreenScriptFixture.h"

namespace {

// Two weapons for sale; the car has all three weapon slots full (so a weapon replaces the third,
// "lgun", worth 500) and 1000 money. Texts are their keys.
const char kStandIns[] = R"(
local parts = {lgun = {"Light gun", 500}, mgun = {"Machine gun", 1200}, gauss = {"Gauss gun", 9000}}
local car = {"lgun", "lgun", "lgun", "", "", "", "", "", "", 0, ""}
money = 1000
local function Info(key)
    local p = parts[key]
    if not p then return nil end
    return p[1], p[2], "about " .. key, 1
end
local function None() return 0, {} end
GetWeaponInfo, GetMineInfo, GetArmorInfo, GetEngineInfo = Info, Info, Info, Info
GetBumperInfo, GetEquipmentInfo, GetSuperWeaponInfo = Info, Info, Info
GetWeaponNames = function() return 2, {"mgun", "gauss"} end
GetMineNames, GetArmorNames, GetEngineNames, GetBumperNames, GetEquipmentNames, GetSuperWeaponNames =
    None, None, None, None, None, None
GetCarInfo = function() return unpack(car) end
SetCarInfo = function(...) car = {...} end
CommitCarSettings = function() end
GetMoney = function() return money end
SetMoney = function(m) money = m end
GetCurrentMission = function() return 2 end
)";

class ShopScriptTest : public CPScreenScriptFixture {
protected:
    void SetUp() override
    {
        CPScreenScriptFixture::SetUp();
        StartScreen("shop", kStandIns, "");
    }
    // Whether the question before leaving shows: its answers in place of the buttons below the
    // rows, their labels with them, and the message asking.
    void ExpectQuestion(bool shown)
    {
        for (const char* answer : {"yes", "no"}) {
            EXPECT_EQ(Shown(answer), shown) << answer;
            EXPECT_EQ(Item(answer), shown ? (std::string("saves_") + answer) : "") << answer;
        }
        for (const char* button : {"category", "save", "go"}) {
            EXPECT_EQ(Shown(button), !shown) << button;
            EXPECT_EQ(Item(button), shown ? "" : std::string("shop_") + button) << button;
        }
        EXPECT_EQ(Item("message") == "shop_leave_confirm", shown) << Item("message");
    }
};

TEST_F(ShopScriptTest, ShortRowsAreDarkenedAndTradeInsAreSaid)
{
    ASSERT_EQ(Item("item1"), "Machine gun");
    EXPECT_FALSE(Shown("short1")) << "1200 with the light gun's 500 back: the 1000 reach";
    EXPECT_TRUE(Shown("short2")) << "9000: out of reach";

    Send("key_action", "down,1");                // the highlight onto the second row
    EXPECT_EQ(Item("note"), "shop_replaces: Light gun (+500).  shop_missing: 7500");
    Send("key_action", "up,1");
    EXPECT_EQ(Item("note"), "shop_replaces: Light gun (+500)");

    Send("button", "item2");
    EXPECT_EQ(Item("message"), "shop_no_money");
    Send("button", "item1");
    EXPECT_EQ(Item("message"), "shop_bought: Machine gun^shop_handed_in: Light gun (+500)");
    EXPECT_EQ(Number("shop", "money"), 300.0);
    EXPECT_EQ(Item("note"), "shop_replaces: Machine gun (+1200)") << "the row's note as the car now stands";
}

// Esc leaves the shop for the menu at once while no purchase waits unsaved; after one it asks,
// and only "yes" leaves. A shop shown again after a save, a won mission or a load holds nothing
// unsaved; one the player comes back to ("return": from the briefing, or the save slots without
// a save) still does.
TEST_F(ShopScriptTest, EscAfterAnUnsavedPurchaseAsksBeforeLeaving)
{
    Reported();
    Send("key_action", "menu,1");
    EXPECT_EQ(Reported(), "shop,back") << "nothing bought: straight to the menu";

    Send("show", "");
    Send("button", "item1");                     // bought: not saved yet
    Send("key_action", "menu,1");
    EXPECT_EQ(Reported(), "<nil>");
    ExpectQuestion(true);
    Send("button", "item1");                     // the rows do not answer the question
    EXPECT_EQ(Number("shop", "money"), 300.0);
    Send("key_action", "menu,1");                // Esc: no
    ExpectQuestion(false);
    Send("key_action", "menu,1");
    Send("button", "no");
    ExpectQuestion(false);
    EXPECT_EQ(Reported(), "<nil>");
    Send("key_action", "menu,1");
    Send("button", "yes");
    EXPECT_EQ(Reported(), "shop,back");

    const struct {
        const char* show;
        bool        asks;
    } kShows[] = {{"return", true}, {"saved", false}, {"return", false}, {"", false}};
    Send("show", "");
    Send("button", "item1");
    for (const auto& show : kShows) {
        Send("show", show.show);
        ExpectQuestion(false);
        Send("key_action", "menu,1");
        EXPECT_EQ(Reported(), show.asks ? "<nil>" : "shop,back") << "shown with \"" << show.show << "\"";
        if (show.asks)
            Send("key_action", "menu,1");
    }
}

} // namespace
