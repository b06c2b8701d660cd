// Starts the real program in the staged game folder, off-screen, for a few frames.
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

} // namespace
