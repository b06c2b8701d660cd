// Starts the real program in the staged game folder, off-screen, for a few frames.
#include "ProbeGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

} // namespace
