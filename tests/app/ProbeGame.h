// ProbeGame.h - the real program run headless on a scratch copy of the game folder, with a probe
// script that plays it: the built data linked, its own scripts, screens, saves folder and
// settings; the probe owns the title screen (so it starts with the intro) and joins the script
// list in the category "campaign", where "main" announces every screen. kProbeCommon is the
// probe's Lua toolkit (kProbeDrive its driving part): the flow followed (current), frames and the game seconds run (clock),
// further commands heard (heard[command] = function(params)), waiting for a screen (one that
// never comes ends the run), clicks (to the shown screen's script), keys (to the action
// listeners) and typed text, screenshots, the game's state printed, and the way into mission 1,
// its restart and the way out (ToLevel, Restart, Leave); a new game's briefing, a later
// mission's car from a shop state and the way out from a result (ToBriefing, FitFor, ShopState,
// Quit). FailedAwaits, AliveAtExit, ProbeText and TextEnd read what a run printed and logged.
// Shared by the program-run tests and the benchmarks, so it asks nothing of a test framework.
#pragma once

#include "ChildRun.h"
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

inline const char kProbeCommon[] = R"LUA(
local current = nil
local clock = 0
local heard = {}
local function Drain()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == "screen" then
            current = GetCurrentParams(globalObject)
            print("probe: screen " .. current)
        elseif command == "add_object" then
            Release(StringToPointer(GetCurrentParams(globalObject)))
        elseif heard[command] then
            heard[command](GetCurrentParams(globalObject))
        end
    end
end
local function Frames(n, until_)
    for i = 1, n do
        Drain()
        if until_ and until_() then return true end
        Update()
        clock = clock + GetDeltaTime()
    end
    Drain()
    return until_ == nil or until_()
end
-- Waits at most n frames (200) for the screen. One that does not come ends the run: the game is
-- asked to close (every task stopped, as the menu's "exit" does), so a walk gone astray ends
-- here, not at the run's cap of frames.
local function Await(name, n)
    local ok = Frames(n or 200, function() return current == name end)
    print(string.format("probe: await %s %s", name, tostring(ok)))
    if not ok then KillAllTasks() end
    return ok
end
local function Click(name) SendCommandByName(current, "button", name) Frames(3) end
local function Key(action, down)
    SendCommandByCategory("action_listener", "key_action", action .. (down and ",1" or ",0"))
end
local function Tap(action) Key(action, true) Frames(1) Key(action, false) Frames(2) end
-- Typed characters (as the keyboard's "key" commands), one a frame.
local function Type(text)
    for i = 1, #text do
        SendCommandByCategory("interface", "key", tostring(string.byte(text, i)))
        Frames(1)
    end
end
-- A screenshot of the last frame drawn, after two more frames to settle the screen.
local function Shoot(name) Frames(2) return SaveScreenshot(name) end
-- From the intro to mission 1's running level, as a player clicks through.
local function ToLevel()
    Frames(5)
    SendCommandByName("main", "any_key", "")
    Await("menu")
    Click("start")
    Await("briefing")
    Click("go")
    Await("level")
    Frames(5)
end
-- The running mission started again from the pause.
local function Restart()
    Tap("menu")
    Await("pause")
    Click("retry")
    Await("level")
    Frames(5)
end
-- From the running level through the pause and the menu to the program's end.
local function Leave()
    Tap("menu")
    Await("pause")
    Click("quit")
    Await("menu")
    Click("exit")
    while true do Frames(1) end
end
-- From the intro to the briefing of a new game, hard or normal.
local function ToBriefing(hard)
    Frames(5)
    SendCommandByName("main", "any_key", "")
    Await("menu")
    SetDifficulty(hard and 1 or 0)
    Click("start")
    Await("briefing")
end
-- At the briefing: mission number, with the car the shop fits from state ({money = ..., car =
-- {...}}, as ShopState gives it); answers what the shop spent.
local function FitFor(number, state)
    SetCurrentMission(number)
    SetMoney(state.money)
    local before = GetMoney()
    SetCarInfo(unpack(state.car))
    AutoSetting()
    CommitCarSettings()
    return before - GetMoney()
end
-- The money and the car the shop starts from, as FitFor takes them (Lua text).
local function ShopState()
    local car = {GetCarInfo()}
    for i = 1, #car do car[i] = string.format(type(car[i]) == "number" and "%d" or "%q", car[i]) end
    return string.format("{money = %d, car = {%s}}", GetMoney(), table.concat(car, ", "))
end
-- From a result screen, the score table or the menu to the program's end.
local function Quit()
    if current == "win" or current == "lose" then Click("menu") end
    if current == "scores" then Tap("menu") end
    Await("menu")
    Click("exit")
    while true do Frames(1) end
end
local function State(what)
    local car = {GetRealCarInfo()}
    for i = 1, #car do car[i] = tostring(car[i]) end
    print(string.format("probe: %s money=%d mission=%d car=%s", what, GetMoney(), GetCurrentMission(),
                        table.concat(car, "|")))
end
)LUA";

// kProbeDrive (after kProbeCommon) drives the level as a player with the keys would: Steer()
// each frame steers toward the checkpoint shown, Aim() puts the cursor on the nearest enemy on
// screen and holds the fire (onScreen tells whether it did; firing = false keeps the gun
// silent); ReleaseAll() lets every key go. DriveToResult(until_, each) does both every frame of
// the level until the result screen (or until_() answers true), each() after them; it answers
// whether the mission was won.
inline const char kProbeDrive[] = R"LUA(
local held = {}
local function Hold(action, down)
    if (held[action] or false) ~= down then Key(action, down) held[action] = down end
end
local function ReleaseAll() for action in pairs(held) do Hold(action, false) end end
local function Wrap(a)
    while a > math.pi do a = a - 2 * math.pi end
    while a < -math.pi do a = a + 2 * math.pi end
    return a
end
-- Progress is judged over two-second windows: a car that came less than 3 units closer (held
-- by enemies or scenery, such as a crate on the line) backs off straight for a second and a half,
-- then drives around it: a second turning to one side (the other side the next time), a second
-- and a half straight on.
-- An enemy close on screen makes the car stand for two seconds to shoot it (at most every eight).
local windowT, windowD, backFor, aroundFor, side = 0, nil, 0, 0, 1
local standFor, standAgain = 0, 0
local function Steer()
    local cx, cy = GetCheckPointPosition()
    if not cx then ReleaseAll() return end
    local px, py = GetPlayerPosition()
    local dt = GetDeltaTime()
    standAgain = standAgain - dt
    if standFor > 0 then
        standFor = standFor - dt
        Hold("forward", false) Hold("back", false) Hold("turn_left", false) Hold("turn_right", false)
        windowT, windowD = 0, nil
        return
    end
    local d = math.sqrt((cx - px) ^ 2 + (cy - py) ^ 2)
    windowT = windowT + dt
    if not windowD or d > windowD + 10 then windowT, windowD = 0, d end   -- a new checkpoint
    if windowT > 2 then
        if windowD - d < 3 and backFor <= 0 and aroundFor <= 0 then
            backFor, aroundFor, side = 1.5, 2.5, -side
        end
        windowT, windowD = 0, d
    end
    if backFor > 0 then
        backFor = backFor - dt
        Hold("forward", false) Hold("back", true) Hold("turn_left", false) Hold("turn_right", false)
        return
    end
    Hold("back", false) Hold("forward", true)
    if aroundFor > 0 then
        aroundFor = aroundFor - dt
        local turning = aroundFor > 1.5
        Hold("turn_right", turning and side > 0) Hold("turn_left", turning and side < 0)
        return
    end
    -- The heading grows toward the car's right (the world is left-handed: right = up x forward).
    local turn = Wrap(math.atan2(cy - py, cx - px) - GetPlayerDirection())
    Hold("turn_right", turn > 0.08) Hold("turn_left", turn < -0.08)
end
local onScreen = false
local firing = true                              -- false: the cursor follows, the gun stays silent
local function Aim()
    local ex, ey, ez = GetNearestEnemyPosition()
    local sx, sy
    -- The cursor on the enemy's feet: the gun turns toward the ground point under the cursor.
    if ex then sx, sy = GetScreenPosition(ex, ey, 0) end
    onScreen = sx ~= nil and sx > 0.02 and sx < 0.98 and sy > 0.02 and sy < 0.98
    if onScreen then SendCommandByCategory("interface", "mouse_move", string.format("%f,%f", sx, sy)) end
    Hold("fire", onScreen and firing)
    if onScreen and firing and standAgain <= 0 then
        local px, py = GetPlayerPosition()
        if (ex - px) ^ 2 + (ey - py) ^ 2 < 18 ^ 2 then standFor, standAgain = 2, 8 end
    end
end
local function DriveToResult(until_, each)
    Frames(1e9, function()
        if current == "level" then
            Steer() Aim()
            if each then each() end
        end
        return current == "win" or current == "lose" or (until_ ~= nil and until_())
    end)
    ReleaseAll()
    return current == "win"
end
)LUA";

// Every real-program run steps its game clock by this fixed delta, so what a test sees never
// depends on how busy the machine is (a slow wall clock would lose missions on time).
inline const char kProgramFrameDelta[] = "KORSAVIA_FRAME_DELTA=0.05";

// The wall time after which a run counts as hung: its frames, not this, bound how long a run
// plays, so this only ends a program held inside one frame. The longest run that keeps to it (the
// campaign's first) takes about a minute on the shared 8-core build machine under load; the
// limit is fifty times that, so a machine four times slower under the sanitizers (several times
// slower again) still ends every run by its frames.
inline constexpr int kHungAfterSeconds = 3600;

// Runs korsavia in folder off-screen with null audio at the fixed frame delta, at most maxFrames
// passes of its loop and seconds of wall time (kHungAfterSeconds unless given; killed 10 s
// after, since a program held inside one frame cannot take the polite request to end; a run
// ended so exits with 124 or more); environment: further "NAME=value " settings (they win over
// the defaults); keepErrors: stderr joins the output (else it is read only for the leak checker).
// Answers what it printed; exitCode: its exit code, -1 when it did not end normally. A run whose
// leak checker's tracer crashed at exit is made once more from the same folder (ChildRun.h).
inline std::string RunProgram(const std::string& folder, int maxFrames, const std::string& environment,
                              bool keepErrors, int& exitCode, int seconds = kHungAfterSeconds)
{
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ") + kProgramFrameDelta +
                                " KORSAVIA_MAX_FRAMES=" + std::to_string(maxFrames) + " " + environment +
                                " timeout -k 10 " + std::to_string(seconds) + " '" KORSAVIA_BINARY_DIR "/korsavia'";
    return RunLeakChecked(folder, command, keepErrors, exitCode);
}

// Links the built game's data folder into game, but for the entries named in except (the
// caller's to fill), and copies the built settings ("config.cfg", "Actions.cfg"), which a run
// writes back.
inline void LinkBuiltGame(const CPTempDir& game, const std::vector<std::string>& except)
{
    const std::string built = KORSAVIA_GAME_DIR;
    CPTempDir::LinkData(game.Path(), built + "/Data", except);
    for (const char* file : {"config.cfg", "Actions.cfg"})
        std::filesystem::copy_file(built + "/" + file, game.Path() + "/" + file);
}

// Makes the folder relative ("Data/Meshes") in game and links each entry of the built one into
// it, so that the caller may add or replace single files there.
inline void LinkBuiltEntries(const CPTempDir& game, const std::string& relative)
{
    namespace fs = std::filesystem;
    const std::string folder = game.Path() + "/" + relative + "/";
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(std::string(KORSAVIA_GAME_DIR) + "/" + relative))
        fs::create_symlink(entry.path(), folder + entry.path().filename().string());
}

// Fills game (an empty scratch folder). body: the probe's own part, written after kProbeCommon
// as Data/Scripts/probe.lua (empty: the caller writes the probe later); categories: the probe's
// in the script list. False when the built title screen does not name its owner as expected.
inline bool MakeProbeGame(const CPTempDir& game, const std::string& body = std::string(),
                          const std::string& categories = "campaign")
{
    namespace fs = std::filesystem;
    const std::string built = KORSAVIA_GAME_DIR;
    LinkBuiltGame(game, {"Scripts", "Interface", "Saves"});
    for (const char* folder : {"/Data/Saves", "/Data/Scripts"})
        fs::create_directories(game.Path() + folder);
    LinkBuiltEntries(game, "Data/Interface");
    std::string title = game.Read("Data/Interface/title1024.int");
    fs::remove(game.Path() + "/Data/Interface/title1024.int");
    const size_t owner = title.find("\ntitle\n");
    if (owner == std::string::npos)
        return false;
    title.replace(owner, 7, "\nprobe\n");
    game.Write("Data/Interface/title1024.int", title);
    std::string list;
    for (const fs::directory_entry& script : fs::directory_iterator(built + "/Data/Scripts")) {
        if (!script.is_regular_file())
            continue;
        const std::string name = script.path().filename().string();
        std::ifstream in(script.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (name == "list.dat")
            list = text;
        else
            game.Write("Data/Scripts/" + name, text);
    }
    game.Write("Data/Scripts/list.dat", list + "probe t_interface " + categories + "\n");
    if (!body.empty())
        game.Write("Data/Scripts/probe.lua", kProbeCommon + body);
    return true;
}

// The last count characters of text (all of it when shorter).
inline std::string TextEnd(const std::string& text, size_t count)
{
    return text.substr(text.size() > count ? text.size() - count : 0);
}

// The "probe: await <screen> false" lines of a run's output: the screens waited for in vain.
inline std::vector<std::string> FailedAwaits(const std::string& output)
{
    std::vector<std::string> failed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("probe: await ", 0) == 0 && line.compare(line.size() - 5, 5, " true") != 0)
            failed.push_back(line);
    }
    return failed;
}

// The object census the program logs at its end: the entries still alive (released ones going
// last are fine). found: the log holds the whole census.
inline std::vector<std::string> AliveAtExit(const std::string& log, bool& found)
{
    std::vector<std::string> alive;
    const size_t start = log.find("Start dump memory managed objects");
    const size_t end = log.find("End dump memory managed objects", start);
    found = start != std::string::npos && end != std::string::npos;
    if (!found)
        return alive;
    std::istringstream census(log.substr(start, end - start));
    std::string entry;
    std::getline(census, entry);
    while (std::getline(census, entry)) {
        if (entry.find(" - ") != std::string::npos && entry.find("Удаленный объект") == std::string::npos)
            alive.push_back(entry);
    }
    return alive;
}

// The text after the first "probe: <what> " up to the line's end, or "".
inline std::string ProbeText(const std::string& output, const std::string& what)
{
    const size_t at = output.find("probe: " + what + " ");
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + what.size() + 8;
    return output.substr(start, output.find('\n', start) - start);
}
