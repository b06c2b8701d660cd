// Starts the real program in the staged game folder, off-screen, for a few frames.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

TEST(Program, RunsAFewFramesAndExitsCleanly)
{
    const std::string command = std::string("cd '") + KORSAVIA_GAME_DIR +
                                "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null KORSAVIA_FRAME_DELTA=0.05 KORSAVIA_MAX_FRAMES=30 "
                                "timeout 60 '" KORSAVIA_BINARY_DIR "/korsavia' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A window that cannot be made (no video driver here) is said on standard error and in the log,
// and the program ends with a failure instead of 0.
TEST(Program, AWindowThatCannotBeMadeIsSaidAndEndsWithAFailure)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game));
    int exitCode = -1;
    const std::string output =
        RunProgram(game.Path(), 30, "SDL_VIDEODRIVER=no_such_driver KORSAVIA_LOG=game.log", true, exitCode);
    EXPECT_EQ(exitCode, 1) << output;
    EXPECT_NE(output.find("korsavia: the window cannot be made ("), std::string::npos) << output;
    EXPECT_NE(game.Read("game.log").find("korsavia: the window cannot be made"), std::string::npos);
}

// Closing the window in the middle of a mission (the frame cap posts the close, as the window's
// close box does) lets the level go as leaving through the menu does: the census at the end
// lists nothing alive, not the level's models, bodies or enemies.
TEST(Program, ClosingTheWindowMidMissionLeavesNothingAlive)
{
    const char kProbe[] = R"LUA(
ToLevel()
local met = Frames(600, function() return GetAICount() > 0 end)
print(string.format("probe: mid mission enemies=%s clock=%.2f", tostring(met), clock))
io.stdout:flush()
while current == "level" do Frames(1) end
print("probe: left the level for " .. tostring(current))
io.stdout:flush()
while true do Frames(1) end
)LUA";
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, kProbe));
    const std::string output = RunProbe(game.Path(), 300, "KORSAVIA_LOG=game.log");
    EXPECT_NE(output.find("probe: mid mission enemies=true"), std::string::npos) << output;
    EXPECT_EQ(output.find("probe: left the level"), std::string::npos) << output;
    const std::string log = game.Read("game.log");
    bool census = false;
    for (const std::string& entry : AliveAtExit(log, census))
        ADD_FAILURE() << "alive at the end: " << entry;
    EXPECT_TRUE(census);
}

// A common script memory cap too small for the game's scripts: each one that cannot start is
// named and fails alone, and the program shuts down as it always does (the settings written).
TEST(Program, ScriptsWithoutMemoryToStartFailAloneAndTheGameShutsDown)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, "while true do Frames(1) end\n"));
    std::filesystem::remove(game.Path() + "/config.cfg");
    const std::string output = RunKorsavia(game.Path(), 20, "KORSAVIA_SCRIPTS_MEMORY_MB=1 KORSAVIA_LOG=game.log", true);
    const std::string log = game.Read("game.log");
    EXPECT_NE(log.find("cannot start: not enough memory"), std::string::npos) << output;
    EXPECT_EQ(log.find("Script Error!"), std::string::npos);
    EXPECT_FALSE(game.Read("config.cfg").empty());
}

// A step that holds on without spending its instructions (each comparison of two long strings
// of zero bytes is one instruction) ends by its time, named; the game goes on and closes.
TEST(Program, AStepThatHoldsOnEndsByItsTimeAndTheGameCloses)
{
    const char kProbe[] = R"LUA(
Frames(3)
local a, b = string.rep("\0", 2^20), string.rep("\0", 2^20 - 1) .. "\1"
while true do local less = a < b end
)LUA";
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, kProbe));
    int exitCode = -1;
    const std::string output = RunProgram(game.Path(), 20, "KORSAVIA_LOG=game.log", true, exitCode, 120);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(game.Read("game.log").find("time budget spent (probe ran longer than 1000 ms in one step)"), std::string::npos);
}

} // namespace
