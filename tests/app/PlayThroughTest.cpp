// The real program played through headless, as a player would: off-screen, null audio, a frame
// cap as the safety net, the shipped scripts unchanged. A probe script beside "main" owns the
// title screen of a scratch copy of the game folder, so it starts with the intro; it follows the
// flow through the "screen" announcements main makes to the category "campaign" and sends what
// a player's keys and clicks send: any key skips the intro, the menu's "New game", the briefing's
// "Go"; in the level Esc pauses and "Resume" goes on; the car drives while each checkpoint shown
// is moved under it, to the success screen; a second run lets the time run out, gets the failure
// screen and retries, the car is destroyed for the failure screen again and retries; Esc and
// "To the menu" go back, and "Exit" ends the game with code 0.
#include "ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

const char kProbe[] = R"LUA(
local current = nil
local function Drain()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == "screen" then
            current = GetCurrentParams(globalObject)
            print("probe: screen " .. current)
        elseif command == "add_object" then
            Release(StringToPointer(GetCurrentParams(globalObject)))
        end
    end
end
local function Frames(n, until_)
    for i = 1, n do
        Drain()
        if until_ and until_() then return true end
        Update()
    end
    Drain()
    return until_ == nil or until_()
end
local function Await(name, n)
    local ok = Frames(n or 120, function() return current == name end)
    print(string.format("probe: await %s %s", name, tostring(ok)))
    return ok
end
local function Click(name) SendCommandByName(current, "button", name) end   -- each screen's script owns its buttons
local function Key(action, down)
    SendCommandByCategory("action_listener", "key_action", action .. (down and ",1" or ",0"))
end
local function Tap(action) Key(action, true) Frames(1) Key(action, false) end

Frames(5)
SendCommandByName("main", "any_key", "")
Await("menu")
Click("start")
Await("briefing")
Tap("menu")                                      -- Esc goes back from the briefing
Await("menu")
Click("start")
Await("briefing")
Click("go")
Await("level")

-- The first run: enemies come, a pause holds the car, the checkpoints are all passed.
local spawned = Frames(600, function() return GetAICount() > 0 end)
Key("forward", true)
Frames(60)
Tap("menu")
Await("pause")
local px, py = GetPlayerPosition()
Frames(30)
local qx, qy = GetPlayerPosition()
local held = (px - qx) ^ 2 + (py - qy) ^ 2 < 1e-6
Click("resume")
Await("level")
local won = Frames(3000, function()
    if current == "level" then ChangeCheckpointPosition(GetPlayerPosition()) end
    return current == "win"
end)
Key("forward", false)
print(string.format("probe: first run spawned=%s paused_held=%s won=%s", tostring(spawned), tostring(held),
                    tostring(won)))
Click("menu")
Await("menu")

-- The second run: the time runs out; retry starts the level again; Esc and "quit" go back.
Click("start")
Await("briefing")
Click("go")
Await("level")
Frames(5)
SetLevelTime(0.2)
local lost = Await("lose", 300)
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
    const std::string built = KORSAVIA_GAME_DIR;
    CPTempDir::LinkData(game.Path(), built + "/Data", {"Scripts", "Interface", "Saves"});
    for (const char* file : {"config.cfg", "Actions.cfg"})
        fs::copy_file(built + "/" + file, game.Path() + "/" + file);
    fs::create_directories(game.Path() + "/Data/Interface");
    for (const fs::directory_entry& screen : fs::directory_iterator(built + "/Data/Interface"))
        fs::create_symlink(screen.path(), game.Path() + "/Data/Interface/" + screen.path().filename().string());
    // The probe owns the title: it starts with the intro.
    std::string title = game.Read("Data/Interface/title1024.int");
    fs::remove(game.Path() + "/Data/Interface/title1024.int");
    const size_t owner = title.find("\ntitle\n");
    ASSERT_NE(owner, std::string::npos);
    title.replace(owner, 7, "\nprobe\n");
    game.Write("Data/Interface/title1024.int", title);
    game.Write("Data/Scripts/probe.lua", kProbe);
    for (const fs::directory_entry& script : fs::directory_iterator(built + "/Data/Scripts"))
        if (script.path().extension() == ".lua")
            fs::copy_file(script.path(), game.Path() + "/Data/Scripts/" + script.path().filename().string());
    std::ifstream builtList(built + "/Data/Scripts/list.dat", std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(builtList)), std::istreambuf_iterator<char>());
    game.Write("Data/Scripts/list.dat", list + "probe t_interface campaign\n");

    const std::string output = RunKorsavia(game.Path(), 8000, "KORSAVIA_LOG=game.log", true);
    const std::string log = game.Read("game.log");
    EXPECT_NE(output.find("probe: first run spawned=true paused_held=true won=true"), std::string::npos) << output;
    EXPECT_NE(output.find("probe: second run lost=true died=true retried=true back=true"), std::string::npos) << output;
    EXPECT_NE(output.find("main: mission complete"), std::string::npos) << output;
    EXPECT_NE(output.find("main: mission failed"), std::string::npos) << output;
    EXPECT_NE(output.find("main: leaving the game"), std::string::npos) << output;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("probe: await", 0) == 0) {
            EXPECT_EQ(line.substr(line.size() - 5), " true") << line;
        }
    }
    // The object census at the end lists nothing alive (released objects going last are fine).
    const size_t start = log.find("Start dump memory managed objects");
    const size_t end = log.find("End dump memory managed objects", start);
    ASSERT_NE(end, std::string::npos) << log.substr(0, 2000);
    std::istringstream census(log.substr(start, end - start));
    std::string entry;
    std::getline(census, entry);
    for (; std::getline(census, entry);) {
        const bool released = entry.find("Удаленный объект") != std::string::npos;
        if (entry.find(" - ") != std::string::npos && !released)
            ADD_FAILURE() << "alive at the end: " << entry;
    }
    if (std::getenv("KORSAVIA_SHOW_RUN"))
        std::fputs(output.c_str(), stdout);
}

}   // namespace
