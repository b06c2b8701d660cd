// ProbeGame.h - the real program run headless on a scratch copy of the game folder, with a probe
// script that plays it: the built data linked, its own scripts, screens, saves folder and
// settings; the probe owns the title screen (so it starts with the intro) and joins the script
// list in the category "campaign", where "main" announces every screen. kProbeCommon is the
// probe's Lua toolkit: the flow followed (current), frames and the game seconds run (clock),
// further commands heard (heard[command] = function(params)), waiting for a screen, clicks (to
// the shown screen's script) and keys (to the action listeners), and the game's state printed.
// Shared by the program-run tests and the benchmarks, so it asks nothing of a test framework.
#pragma once

#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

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
local function Await(name, n)
    local ok = Frames(n or 200, function() return current == name end)
    print(string.format("probe: await %s %s", name, tostring(ok)))
    return ok
end
local function Click(name) SendCommandByName(current, "button", name) Frames(3) end
local function Key(action, down)
    SendCommandByCategory("action_listener", "key_action", action .. (down and ",1" or ",0"))
end
local function Tap(action) Key(action, true) Frames(1) Key(action, false) Frames(2) end
local function State(what)
    local car = {GetRealCarInfo()}
    for i = 1, #car do car[i] = tostring(car[i]) end
    print(string.format("probe: %s money=%d mission=%d car=%s", what, GetMoney(), GetCurrentMission(),
                        table.concat(car, "|")))
end
)LUA";

// Runs korsavia in folder off-screen with null audio, at most maxFrames passes of its loop and
// 420 s; environment: further "NAME=value " settings; keepErrors: stderr joins the output (else
// dropped). Answers what it printed; exitCode: its exit code, -1 when it did not end normally.
inline std::string RunProgram(const std::string& folder, int maxFrames, const std::string& environment,
                              bool keepErrors, int& exitCode)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null KORSAVIA_MAX_FRAMES=" +
                                std::to_string(maxFrames) + " " + environment + " timeout 420 '" KORSAVIA_BINARY_DIR
                                "/korsavia' " + (keepErrors ? "2>&1" : "2>/dev/null");
    std::string output;
    exitCode = -1;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    const int status = pclose(pipe);
    if (WIFEXITED(status))
        exitCode = WEXITSTATUS(status);
    return output;
}

// Fills game (an empty scratch folder). body: the probe's own part, written after kProbeCommon
// as Data/Scripts/probe.lua (empty: the caller writes the probe later); categories: the probe's
// in the script list. False when the built title screen does not name its owner as expected.
inline bool MakeProbeGame(const CPTempDir& game, const std::string& body = std::string(),
                          const std::string& categories = "campaign")
{
    namespace fs = std::filesystem;
    const std::string built = KORSAVIA_GAME_DIR;
    CPTempDir::LinkData(game.Path(), built + "/Data", {"Scripts", "Interface", "Saves"});
    for (const char* file : {"config.cfg", "Actions.cfg"})
        fs::copy_file(built + "/" + file, game.Path() + "/" + file);
    for (const char* folder : {"/Data/Saves", "/Data/Scripts", "/Data/Interface"})
        fs::create_directories(game.Path() + folder);
    for (const fs::directory_entry& screen : fs::directory_iterator(built + "/Data/Interface"))
        fs::create_symlink(screen.path(), game.Path() + "/Data/Interface/" + screen.path().filename().string());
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
