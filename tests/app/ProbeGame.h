// A scratch copy of the game folder for a probe script that plays the real program: the built
// data linked, its own scripts, screens, saves folder and settings; the probe owns the title
// screen (so it starts with the intro) and joins the script list in the category "campaign",
// where "main" announces every screen. kProbeCommon is the probe's Lua toolkit: the flow
// followed (current), frames, waiting for a screen, clicks (to the shown screen's script) and
// keys (to the action listeners), and the game's state printed.
#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline const char kProbeCommon[] = R"LUA(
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

// Fills the folder; false when the built title screen does not name its owner as expected.
inline bool MakeProbeGame(const CPTempDir& game)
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
    for (const fs::directory_entry& script : fs::directory_iterator(built + "/Data/Scripts"))
        if (script.path().extension() == ".lua")
            fs::copy_file(script.path(), game.Path() + "/Data/Scripts/" + script.path().filename().string());
    std::ifstream builtList(built + "/Data/Scripts/list.dat", std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(builtList)), std::istreambuf_iterator<char>());
    game.Write("Data/Scripts/list.dat", list + "probe t_interface campaign\n");
    return true;
}
