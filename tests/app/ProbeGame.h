// ProbeGame.h - the real program run headless on a scratch copy of the game folder, with a probe
// script that owns the title screen: shared by the play-through tests and the start-up
// benchmark, so it asks nothing of a test framework.
#pragma once
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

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

// Fills game (an empty scratch folder) with the built game: its data linked, the settings and
// the scripts copied, and probe (Lua) added to the script list with the given categories as the
// owner of the title screen, so it runs from the intro on. False when the built title has no
// owner line to hand over.
inline bool MakeProbeGame(const CPTempDir& game, const std::string& probe, const std::string& categories)
{
    namespace fs = std::filesystem;
    const std::string built = KORSAVIA_GAME_DIR;
    CPTempDir::LinkData(game.Path(), built + "/Data", {"Scripts", "Interface"});
    for (const char* file : {"config.cfg", "Actions.cfg"})
        fs::copy_file(built + "/" + file, game.Path() + "/" + file);
    fs::create_directories(game.Path() + "/Data/Interface");
    for (const fs::directory_entry& screen : fs::directory_iterator(built + "/Data/Interface"))
        fs::create_symlink(screen.path(), game.Path() + "/Data/Interface/" + screen.path().filename().string());
    std::string title = game.Read("Data/Interface/title1024.int");
    fs::remove(game.Path() + "/Data/Interface/title1024.int");
    const size_t owner = title.find("\nmain\n");
    if (owner == std::string::npos)
        return false;
    title.replace(owner, 6, "\nprobe\n");
    game.Write("Data/Interface/title1024.int", title);
    game.Write("Data/Scripts/probe.lua", probe);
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
    return true;
}
