// The level's clock and the time its load and start take: a slow disk costs the player no level
// time, the first frame after the start measures from the start's end.
#include "LevelRunFixture.h"
#include "support/FakePlatform.h"

namespace {

using LevelStartClockTest = LevelRunFixture;

TEST_F(LevelStartClockTest, TheLoadAndStartAreNotChargedToTheLevelTimer)
{
    CPFakePlatform platform;
    ASSERT_TRUE(timer->Start());
    WriteLevel("clock", Plain());
    platform.Clock().AdvanceSeconds(4.0);        // the level's load
    CPLevel* level = Load("clock");
    platform.Clock().AdvanceSeconds(3.0);        // the start (objects woken, first sounds)
    ASSERT_TRUE(level->Start());
    level->SetTimeLeft(9.0f);                    // the first checkpoint's time
    platform.Clock().AdvanceSeconds(0.05);       // the rest of the frame
    timer->Execute();
    EXPECT_NEAR(g_frameDelta, 0.05f, 1e-5f);
    level->Update();
    EXPECT_NEAR(level->GetTimeLeft(), 8.95f, 1e-4f);
    EXPECT_FALSE(level->IsFailed());
    timer->Stop();
}

}   // namespace
