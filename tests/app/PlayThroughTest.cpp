// The real program played through headless, as a player would: off-screen, null audio, a frame
// cap as the safety net, the shipped scripts unchanged. A probe script beside "main" owns the
// title screen of a scratch copy of the game folder, so it starts with the intro; it follows the
// flow through the "screen" announcements main makes to the category "campaign" and sends what
// a player's keys and clicks send: any key skips the intro, the menu's "New game", the briefing's
// "Go"; in the level the car steers with the player's keys toward each checkpoint shown, the
// cursor follows the nearest enemy with the fire held, Esc pauses and "Resume" goes on, to the
// success screen and "Next" to the shop; screenshots of the menu, briefing, level, results and
// shop; a second run lets the time run out, gets the failure screen and retries, the car is
// destroyed for the failure screen again and retries; Esc and "To the menu" go back, and "Exit"
// ends the game with code 0. Clicks go to the shown screen's script (ProbeGame.h).
#include "ProgramRun.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char kProbe[] = R"LUA(
local checkpoints, deaths = 0, 0
function heard.check_point()
    checkpoints = checkpoints + 1
    print(string.format("probe: checkpoint %d after %.0f s, %d enemies dead", checkpoints, clock, deaths))
end
function heard.enemy_death() deaths = deaths + 1 end

Frames(5)
SendCommandByName("main", "any_key", "")
Await("menu")
Shoot("menu")
Click("start")
Await("briefing")
Shoot("briefing")
Tap("menu")                                      -- Esc goes back from the briefing
Await("menu")
Click("start")
Await("briefing")
Click("go")
Await("level")

-- The first run: the car steers toward each checkpoint shown and fires at the nearest enemy
-- (kProbeDrive); a pause holds the car; every checkpoint passed.
local spawned = Frames(600, function() return GetAICount() > 0 end)
Frames(60, function() Steer() Aim() end)
Tap("menu")
Await("pause")
local px, py = GetPlayerPosition()
Frames(30)
local qx, qy = GetPlayerPosition()
local paused_held = (px - qx) ^ 2 + (py - qy) ^ 2 < 1e-6
Click("resume")
Await("level")
local shot = false
local won = DriveToResult(nil, function()
    sinceReport = (sinceReport or 0) + GetDeltaTime()
    if sinceReport > 10 then
        sinceReport = 0
        local x, y = GetPlayerPosition()
        print(string.format("probe: at %.0f s the car is at %.1f, %.1f", clock, x, y))
    end
    if not shot and onScreen and GetCheckPointPosition() then shot = Shoot("level") end
end)
if not won then
    local x, y = GetPlayerPosition()
    print(string.format("probe: not won: screen %s after %.0f s at %.1f, %.1f", tostring(current), clock, x, y))
end
Frames(5)
Shoot("win")
print(string.format("probe: first run spawned=%s paused_held=%s won=%s", tostring(spawned), tostring(paused_held),
                    tostring(won)))
print(string.format("probe: checkpoints=%d enemy_deaths=%d", checkpoints, deaths))
io.stdout:flush()
Click("next")                                    -- on to the shop before mission 2
Await("shop")
Shoot("shop")
Tap("menu")                                      -- Esc leaves the shop for the menu
Await("menu")

-- The second run: the time runs out; retry starts the level again; Esc and "quit" go back.
Click("start")
Await("briefing")
Click("go")
Await("level")
Frames(5)
SetLevelTime(0.2)
local lost = Await("lose", 300)
Shoot("lose")
Click("retry")
local again = Await("level")
Frames(10)
SendCommandByName("jeep", "damage", "100000000")   -- the car dies: lost again, and retried
local died = Await("lose")
Click("retry")
again = again and Await("level")
Frames(10)
Tap("menu")
Await("pause")
Click("quit")
local back = Await("menu")
print(string.format("probe: second run lost=%s died=%s retried=%s back=%s", tostring(lost), tostring(died),
                    tostring(again), tostring(back)))
io.stdout:flush()
Click("exit")
while true do Frames(1) end
)LUA";

TEST(PlayThrough, MenuBriefingMissionPauseResultRetryAndExit)
{
    namespace fs = std::filesystem;
    CPTempDir game;
    // The probe owns the title (it starts with the intro) and hears the level's commands.
    ASSERT_TRUE(MakeProbeGame(game, std::string(kProbeDrive) + kProbe, "campaign level"));

    const std::string output = RunProbe(game.Path(), 40000, "KORSAVIA_LOG=game.log");
    const std::string log = game.Read("game.log");
    EXPECT_NE(output.find("probe: first run spawned=true paused_held=true won=true"), std::string::npos) << output;
    EXPECT_NE(output.find("probe: second run lost=true died=true retried=true back=true"), std::string::npos) << output;
    EXPECT_NE(output.find("main: mission complete"), std::string::npos) << output;
    EXPECT_NE(output.find("main: mission failed"), std::string::npos) << output;
    EXPECT_NE(output.find("main: leaving the game"), std::string::npos) << output;
    // Every checkpoint of mission 1 passed by steering, and the car's fire killed enemies.
    int checkpoints = 0, deaths = 0;
    const size_t counts = output.find("probe: checkpoints=");
    ASSERT_NE(counts, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + counts, "probe: checkpoints=%d enemy_deaths=%d", &checkpoints, &deaths), 2);
    EXPECT_EQ(checkpoints, 4);
    EXPECT_GE(deaths, 1);
    // The screenshots, kept with the tests' pictures; the start-up clock and the peak size logged.
    for (const char* shot : {"menu", "briefing", "level", "win", "shop", "lose"}) {
        const std::string made = game.Path() + "/Screenshots/" + shot + ".png";
        EXPECT_TRUE(fs::exists(made)) << made;
        if (fs::exists(made))
            fs::copy_file(made, TestPicturePath(std::string("playthrough-") + shot), fs::copy_options::overwrite_existing);
    }
    EXPECT_NE(log.find("clock: screen menu "), std::string::npos);
    EXPECT_NE(log.find("clock: screen level "), std::string::npos);
    EXPECT_NE(log.find("Peak resident size - "), std::string::npos);
    // The object census at the end lists nothing alive (released objects going last are fine).
    bool census = false;
    for (const std::string& entry : AliveAtExit(log, census))
        ADD_FAILURE() << "alive at the end: " << entry;
    EXPECT_TRUE(census) << log.substr(0, 2000);
}

}   // namespace
