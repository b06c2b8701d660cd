// The real program plays the demo missions headless: off-screen, null audio, a frame cap as the
// safety net. A test "main" (the game's own level and jeep scripts beside it) loads each level
// of its mission list with its mission, starts it, waits for the mission runner's first enemy,
// moves every checkpoint under the car as it is shown, and at "mission_complete" stops and
// deletes the level; then it prints what it saw and ends the program.
#include "ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char kMain[] = R"LUA(
local missions = { {"level1", "mission1.txt"}, {"level2", "mission2.txt"}, {"level3", "mission3.txt"} }

local function Drain(handler)
    while SetNextCommand(globalObject) do
        handler(GetCurrentCommand(globalObject), GetCurrentParams(globalObject))
    end
end

for _, mission in ipairs(missions) do
    local points, order, complete = 0, {}, false
    InitLevel(mission[1])
    LoadMissionInfo(mission[2])
    local checkpoints = GetCheckPointsCount()
    StartLevel()
    local frames = 0
    while GetAICount() == 0 and frames < 600 do
        Drain(function() end)
        Update()
        frames = frames + 1
    end
    local enemies = GetAICount()
    frames = 0
    while not complete and frames < 2000 do
        Drain(function(command, number)
            if command == "say_point" then
                points = points + 1
            elseif command == "check_point" then
                table.insert(order, number)
            elseif command == "mission_complete" then
                complete = true
            end
        end)
        if not complete then
            ChangeCheckpointPosition(GetPlayerPosition())
            Update()
            frames = frames + 1
        end
    end
    StopLevel()
    local after = GetAICount()
    DeleteLevel()
    print(string.format("mission %s %s checkpoints=%d enemies=%s points=%d order=%s complete=%s after=%d",
                        mission[1], mission[2], checkpoints, tostring(enemies > 0), points,
                        table.concat(order, ","), tostring(complete), after))
end
print("missions done")
io.stdout:flush()
KillAllTasks()
while true do Update() end
)LUA";

TEST(MissionRun, TheDemoMissionsPlayHeadlessCheckpointByCheckpoint)
{
    namespace fs = std::filesystem;
    CPTempDir game;
    const std::string built = KORSAVIA_GAME_DIR;
    LinkBuiltGame(game, {"Scripts"});
    game.Write("Data/Scripts/main.lua", kMain);
    for (const char* script : {"level.lua", "jeep.lua"})
        fs::copy_file(built + "/Data/Scripts/" + script, game.Path() + "/Data/Scripts/" + script);
    game.Write("Data/Scripts/list.dat", "main t_system main interface action_listener level\n"
                                        "level t_level level action_listener\n"
                                        "jeep t_level action_listener\n");

    const std::string output = RunKorsavia(game.Path(), 12000, "", false);
    // Every checkpoint reported once and in order, an enemy released, nothing left after the stop.
    for (const char* line : {"mission level1 mission1.txt checkpoints=4 enemies=true points=4 order=1,2,3,4 "
                             "complete=true after=0",
                             "mission level2 mission2.txt checkpoints=3 enemies=true points=3 order=1,2,3 "
                             "complete=true after=0",
                             "mission level3 mission3.txt checkpoints=5 enemies=true points=5 order=1,2,3,4,5 "
                             "complete=true after=0"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_NE(output.find("missions done"), std::string::npos) << output;
}

}   // namespace
