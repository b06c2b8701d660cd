// The screens between missions, played by the real program headless: a probe script beside
// "main" owns the title of a scratch copy of the game folder, follows the "screen" announcements
// and sends what a player's keys and clicks send. The first run walks the menu by keys, wins
// mission 1, buys a part in the shop (Esc then asks before leaving, as no save holds the part;
// Esc again stays) and saves to slot 1 (and again, answering the overwrite question); Esc in the
// next briefing goes back to the shop, and Esc there to the menu without a question. A second
// run finds the damaged slot 2 refused, the empty slot 3 refused, and slot 1 loaded with the
// car, the money and the mission the first run saved.
#include "ProbeGame.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

// After any key on the title, the menu.
const char kProbeStart[] = R"LUA(
Frames(5)
SendCommandByName("main", "any_key", "")
Await("menu")
)LUA";

// The first mission from the menu by clicks.
const char kProbeToMission[] = R"LUA(
Click("start")
Await("briefing")
Click("go")
)LUA";

// Esc back to the menu, and "exit".
const char kProbeLeave[] = R"LUA(
Tap("menu")
Await("menu")
io.stdout:flush()
Click("exit")
while true do Frames(1) end
)LUA";

// A mission won at once, on to the shop.
const char kProbeWinToShop[] = R"LUA(
Await("level")
Frames(5)
SendCommandByName("main", "mission_complete", "")
Await("win")
Click("next")
Await("shop")
)LUA";

const char kFirstRun[] = R"LUA(
-- Keys only in the menu and the briefing: Tab to "load", Up back to "start", Enter; Enter on "go".
Tap("menu_next")
Tap("up")
Tap("menu_select")
print("probe: keys reached the briefing " .. tostring(Await("briefing")))
Tap("menu_select")
)LUA";

const char kFirstRunShop[] = R"LUA(
local _, keys = GetWeaponNames()
local _, price = GetWeaponInfo(keys[1])
local before = GetMoney()
Click("item1")
print(string.format("probe: bought %s price=%d before=%d after=%d", keys[1], price, before, GetMoney()))
Tap("menu")                                      -- Esc: the part is not saved, so the shop asks
print("probe: Esc after the purchase left the player on " .. tostring(current))
Tap("menu")                                      -- Esc again: no, stay
Click("save")
Await("saves")
Click("slot1")
Click("slot1")                                   -- the slot holds a file now: asked first
Click("yes")
State("saved")
Tap("menu")
Await("shop")
Click("go")                                      -- on to mission 2's briefing
Await("briefing")
Tap("menu")                                      -- Esc: back to the shop that led here
Await("shop")
print("probe: Esc in the briefing led to " .. tostring(current))
)LUA";

const char kSecondRun[] = R"LUA(
Click("load")
Await("saves")
Click("slot2")                                   -- damaged: refused, the screen stays
Click("slot3")                                   -- empty: refused
print("probe: still on " .. tostring(current))
State("refused")
Click("slot1")
Await("shop")
State("loaded")
)LUA";

class CampaignScreensTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeProbeGame(game)); }
    std::string Run(const char* probe)
    {
        game.Write("Data/Scripts/probe.lua", std::string(kProbeCommon) + kProbeStart + probe + kProbeLeave);
        return RunProbe(game.Path(), 4000, "KORSAVIA_LOG=game.log");
    }
    static std::string After(const std::string& output, const std::string& what) { return ProbeText(output, what); }

    CPTempDir game;
};

TEST_F(CampaignScreensTest, KeysShopSaveThenLoadInANewRunAndADamagedSaveRefused)
{
    const std::string first = Run((std::string(kFirstRun) + kProbeWinToShop + kFirstRunShop).c_str());
    EXPECT_EQ(After(first, "keys reached the briefing"), "true") << first;
    const std::smatch bought = [&] {
        std::smatch match;
        static const std::regex pattern("probe: bought (\\w+) price=(\\d+) before=(\\d+) after=(\\d+)");
        std::regex_search(first, match, pattern);
        return match;
    }();
    ASSERT_FALSE(bought.empty()) << first;
    EXPECT_GT(std::stoi(bought[2]), 0);
    EXPECT_EQ(std::stoi(bought[4]), std::stoi(bought[3]) - std::stoi(bought[2])) << bought[0];
    const std::string saved = After(first, "saved");
    ASSERT_FALSE(saved.empty()) << first;
    EXPECT_NE(saved.find(std::string(bought[1])), std::string::npos) << saved;   // the part is on the car
    EXPECT_NE(saved.find("mission=2"), std::string::npos) << saved;
    EXPECT_NE(first.find("saves: message saves_confirm"), std::string::npos) << first;
    EXPECT_NE(first.find("saves: message saves_saved"), std::string::npos) << first;
    EXPECT_EQ(After(first, "Esc after the purchase left the player on"), "shop") << first;
    EXPECT_EQ(first.find("shop: asks before leaving"), first.rfind("shop: asks before leaving"))
        << "asked once, before the save, never after it: " << first;
    EXPECT_NE(first.find("shop: asks before leaving"), std::string::npos) << first;
    EXPECT_EQ(After(first, "Esc in the briefing led to"), "shop") << first;
    ASSERT_FALSE(game.Read("Data/Saves/save1.sav").empty());
    EXPECT_FALSE(game.Read("Data/Saves/save13.sav").empty());          // the win's autosave

    game.Write("Data/Saves/save2.sav", "not a save game");
    const std::string second = Run(kSecondRun);
    EXPECT_NE(second.find("saves: message saves_damaged_message"), std::string::npos) << second;
    EXPECT_NE(second.find("saves: message saves_empty_slot"), std::string::npos) << second;
    EXPECT_EQ(After(second, "still on"), "saves") << second;
    EXPECT_NE(After(second, "refused"), saved) << second;                // nothing loaded yet
    EXPECT_EQ(After(second, "loaded"), saved) << second;                 // car, money and mission
    EXPECT_NE(game.Read("game.log").find("save2.sav"), std::string::npos);   // the refusal logged
}

// Saves that cannot be written (a folder stands where each file goes): the win screen says the
// autosave failed and the save screen says the game was not saved, never "saved".
TEST_F(CampaignScreensTest, FailedSavesAreToldOnTheWinAndSaveScreens)
{
    game.Write("Data/Saves/save1.sav/blocked", "x");
    game.Write("Data/Saves/save13.sav/blocked", "x");
    const std::string output = Run((kProbeToMission + std::string(kProbeWinToShop) + R"LUA(
Click("save")
Await("saves")
Click("slot1")                                   -- a folder stands there: asked first, then refused
Click("yes")
Tap("menu")
Await("shop")
)LUA").c_str());
    EXPECT_NE(output.find("main: the autosave failed"), std::string::npos) << output;
    EXPECT_NE(output.find("win: the autosave failed"), std::string::npos) << output;
    EXPECT_NE(output.find("saves: could not save to slot 1"), std::string::npos) << output;
    EXPECT_NE(output.find("saves: message saves_failed"), std::string::npos) << output;
    EXPECT_EQ(output.find("saves: message saves_saved"), std::string::npos) << output;
}

// A mission file that cannot be read (empty here) starts no level: the lose screen tells the
// player, and the mission is never won by itself.
TEST_F(CampaignScreensTest, AnUnreadableMissionIsRefusedAndThePlayerTold)
{
    // Data/Levels is a link into the built game: a folder of links of its own takes its place, so
    // the empty mission is written here and never into the built game.
    namespace fs = std::filesystem;
    const fs::path levels = fs::path(game.Path()) / "Data" / "Levels";
    const fs::path built = fs::read_symlink(levels);
    fs::remove(levels);
    fs::create_directory(levels);
    for (const fs::directory_entry& entry : fs::directory_iterator(built))
        if (entry.path().filename() != "mission1.txt")
            fs::create_symlink(entry.path(), levels / entry.path().filename());
    game.Write("Data/Levels/mission1.txt", "");
    const std::string output = Run((kProbeToMission + std::string(R"LUA(
Await("lose")
Frames(150)
print("probe: after the refusal on " .. tostring(current))
)LUA")).c_str());
    EXPECT_NE(output.find("main: mission 1 cannot be read"), std::string::npos) << output;
    EXPECT_NE(output.find("lose: the mission cannot be read"), std::string::npos) << output;
    EXPECT_EQ(After(output, "after the refusal on"), "lose") << output;
    EXPECT_EQ(output.find("screen win"), std::string::npos) << output;
    EXPECT_NE(game.Read("game.log").find("[Data\\Levels\\mission1.txt] has no checkpoint line"), std::string::npos);
}

}   // namespace
