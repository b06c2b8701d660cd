// The main of every test program: a headless machine (SDL off-screen, no sound card), then
// GoogleTest, with the check of the test's ctest label (TestLabel.h) when ctest names it.
// Variables already set by the caller win.
#include "support/TestLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* label = std::getenv("KORSAVIA_TEST_LABEL"))
        ::testing::UnitTest::GetInstance()->listeners().Append(new CPTestLabelCheck(label));
    return RUN_ALL_TESTS();
}
