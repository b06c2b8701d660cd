// The real program plays the game's bindings headless: off-screen, null audio, a frame cap as
// the safety net. A test "main" prices and auto-fits a car in mission 1 and commits it, plays
// "level1" with key actions sent to the shipped jeep script until the car has moved, fired and
// dropped a mine, fires the super weapon, has the car killed through the jeep's damage
// (DamagePlayer), enters a score, saves to slot 1, changes the money, loads the save back and
// reads its title; a damaged slot is refused with its log line. A "gamemenu" probe counts the
// car's "update_game_interface" (a shot, a mine).
#include "core/PScramble.h"
#include "game/PSaveGame.h"
#include "ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Each "update_game_interface" the car sends is counted and passed on to "main" as "updated". This
// lets main wait for a shot or a mine to change the display.
const char kGameMenu[] = R"LUA(
updates = 0
while true do
    while SetNextCommand(globalObject) do
        if GetCurrentCommand(globalObject) == "update_game_interface" then
            updates = updates + 1
            SendCommandByName("main", "updated", "")
        end
    end
    Update()
end
)LUA";

// Frames(n, until_) drains commands and tests the condition before each Update. It answers true as
// soon as the condition holds within n frames, and also when no condition is given. Key sends
// "key_action" with ",1" for down or ",0" for up. "moved" means the squared distance exceeds 9,
// that is more than 3 units. "quiet" resets the counter after the car settles and needs 30 frames
// with no update. The printed lines are what the test matches, so stdout is flushed before
// KillAllTasks.
const char kMain[] = R"LUA(
local updates, dead = 0, false
local function Drain()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == "updated" then updates = updates + 1 end
        if command == "player_dead" then dead = true end
    end
end
local function Frames(n, until_)
    for i = 1, n do
        Drain()
        if until_ and until_() then return true end
        Update()
    end
    return until_ == nil or until_()
end
local function Key(action, down) SendCommandByName("jeep", "key_action", action .. (down and ",1" or ",0")) end

-- The probe's model names "gamemenu" its owner: activating it starts the probe.
local probe = LoadRenderObject("menuprobe.rdf", 20)
ActivateObject(probe)

-- The shop in mission 1: list, price, auto-fit, a super weapon, commit.
SetCurrentMission(1)
SetMoney(20000)
SetCarInfo()                                     -- an empty car: every weapon of mission 1 is for sale
local n, weapons = GetWeaponNames()
local _, price = GetWeaponInfo(weapons[1])
AutoSetting()
local w1, w2, w3, e1, e2, bumper, engine, armor, super, count, mine = GetCarInfo()
SetCarInfo(w1, w2, w3, e1, e2, bumper, engine, armor, "smart", 1, mine)
CommitCarSettings()
print(string.format("shop weapons=%d price=%d fitted=%s,%s engine=%s mine=%s money=%d", n, price, w1, w2,
                    engine, mine, GetMoney()))

InitLevel("level1")
StartLevel()
Frames(30)
local x0, y0 = GetPlayerPosition()
Key("forward", true)
local moved = Frames(600, function()
    local x, y = GetPlayerPosition()
    return (x - x0) ^ 2 + (y - y0) ^ 2 > 9
end)
Key("forward", false)
Frames(30)
updates = 0
Frames(30)
local quiet = updates == 0                       -- full charges: nothing to show until a shot
Key("drop_mine", true)
local mined = Frames(120, function() return updates > 0 end)
Key("drop_mine", false)
Frames(90)
updates = 0
Key("fire", true)
local fired = Frames(120, function() return updates > 0 end)
Key("fire", false)
Key("super_weapon", true)
Frames(2)
local _, _, _, _, _, _, _, _, _, left = GetRealCarInfo()
SendCommandByName("jeep", "damage", "100000000")
local killed = Frames(10, function() return dead end)
print(string.format("level moved=%s quiet=%s mined=%s fired=%s super_left=%d dead=%s", tostring(moved),
                    tostring(quiet), tostring(mined), tostring(fired), left, tostring(killed)))
StopLevel()
DeleteLevel()

-- The score, the save and the load.
SetKills(4321)
local place = AddScore(GetScore())
SetScoreLine("noname", GetScore(), place)
local name, score = GetScoreLine(place)
SetMoney(1234.9)
SaveGame("save1.sav")
SetMoney(7)
LoadGame("save1.sav")
local loaded = GetMoney()
LoadGame("save2.sav")
local count, titles = GetSaves()
print(string.format("saves place=%d score=%d money=%d after_damaged=%d slots=%d title=[%s] slot2=[%s]", place,
                    score, loaded, GetMoney(), count, titles[1], titles[2]))
print("game done")
io.stdout:flush()
KillAllTasks()
while true do Update() end
)LUA";

TEST(GameRun, ShopLevelScoreAndSavesPlayHeadless)
{
    namespace fs = std::filesystem;
    CPTempDir game;
    const std::string built = KORSAVIA_GAME_DIR;
    LinkBuiltGame(game, {"Scripts", "Saves", "Meshes"});
    LinkBuiltEntries(game, "Data/Meshes");
    // The [flag] section names "gamemenu" as its script, so activating this model in kMain starts
    // the counting probe.
    game.Write("Data/Meshes/menuprobe.rdf", "mesh = flag.p3d\n\n[flag]\nscript = gamemenu\neffectfile = solid.fx\n"
                                            "texturefile1 = metal.tga\n\n[flag_cloth]\neffectfile = solid.fx\n"
                                            "texturefile1 = barrel.tga\n");
    game.Write("Data/Scripts/main.lua", kMain);
    game.Write("Data/Scripts/gamemenu.lua", kGameMenu);
    // The jeep script is copied from the build rather than written, so the test drives the shipped
    // one.
    fs::copy_file(built + "/Data/Scripts/jeep.lua", game.Path() + "/Data/Scripts/jeep.lua");
    // The names here match the targets kMain sends to with SendCommandByName: "main", "gamemenu"
    // and "jeep".
    game.Write("Data/Scripts/list.dat", "main t_system main interface\n"
                                        "gamemenu t_interface gamemenu\n"
                                        "jeep t_level action_listener interface\n");
    // This save is built like a real one, given one extra byte, and scrambled like a stored one.
    // LoadGame("save2.sav") must refuse it, leaving the money from slot 1 (after_damaged=1234) and
    // an empty title (slot2=[]).
    SPSaveGame damaged;
    damaged.title = "damaged";
    std::vector<uint8_t> bytes = SaveGameBytes(damaged);
    bytes.push_back(0);                          // one byte too many
    ScrambleBuffer(bytes.data(), bytes.size());
    game.Write("Data/Saves/save2.sav", std::string(bytes.begin(), bytes.end()));

    const std::string output = RunKorsavia(game.Path(), 4000, "KORSAVIA_LOG=game.log", true);
    const std::string log = game.Read("game.log");
    // An ASSERT stops the test early if even the shop line is missing. It prints the output and
    // the first 4000 characters of the log.
    ASSERT_NE(output.find("shop weapons=2 price="), std::string::npos) << output << log.substr(0, 4000);
    // super_left=0 because kMain fitted one "smart" super weapon and fired it once before reading
    // GetRealCarInfo.
    EXPECT_NE(output.find("level moved=true quiet=true mined=true fired=true super_left=0 dead=true"), std::string::npos)
        << output;
    // money=1234 shows that the saved 1234.9 comes back whole and that the later SetMoney(7) was
    // undone by the load. place=0 is the place AddScore gave the new score.
    EXPECT_NE(output.find("saves place=0 score=4321 money=1234 after_damaged=1234 slots=13 title=[\xCC\xC8\xD1\xD1\xC8\xDF 01 - "),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("slot2=[]"), std::string::npos) << output;
    EXPECT_NE(output.find("game done"), std::string::npos) << output;
    // The refusal is logged under the game's own spelling of the path, with backslashes.
    EXPECT_NE(log.find("[DATA\\Saves\\save2.sav] is damaged"), std::string::npos);
}

}   // namespace
