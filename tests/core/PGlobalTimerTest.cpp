/*
 * Checks the global timer against a fake platform clock whose time the tests move by hand. Each
 * Execute measures the time since the previous reading, scales it by g_timeScale, and adds to
 * g_frameCounter and g_totalTime, which are process-wide values the tests read directly. The
 * fixture creates the timer only after resetting the scale. Tear-down drops the timer, deletes
 * released objects and clears both the scale and the fixed delta, so no test's settings reach the
 * next one.
 */
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "support/FakePlatform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class GlobalTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_timeScale = 1.0f;
        timer = new CPGlobalTimer;
    }
    void TearDown() override
    {
        // The pointer is reset first so the timer is already released when the following call
        // deletes released objects.
        timer.Reset();
        IPMMObject::DeleteReleasedObjects();
        g_timeScale = 1.0f;
        // Zero switches the fixed delta off, as the last test shows by measuring again after
        // setting it.
        CPGlobalTimer::SetFixedDelta(0.0);
    }
    // Every delta is exact because time passes only through AdvanceSeconds.
    CPFakePlatform platform;
    CPPtr<CPGlobalTimer> timer;
};

TEST_F(GlobalTimerTest, FirstFrameMeasuresFromStart)
{
    g_frameDelta = 7.0f;
    platform.Clock().AdvanceSeconds(3.0);        // before the start: not counted
    ASSERT_TRUE(timer->Start());
    // A fresh Start leaves delta and counter at zero even though delta was set to 7 and 3 seconds
    // passed beforehand.
    EXPECT_EQ(g_frameDelta, 0.0f);
    EXPECT_EQ(g_frameCounter, 0u);
    platform.Clock().AdvanceSeconds(0.02);
    timer->Execute();
    EXPECT_FLOAT_EQ(g_frameDelta, 0.02f);
    EXPECT_EQ(g_frameCounter, 1u);
    EXPECT_NEAR(g_totalTime, 0.02, 1e-9);
}

TEST_F(GlobalTimerTest, ScaleAppliesToDeltaAndTotal)
{
    ASSERT_TRUE(timer->Start());
    g_timeScale = 0.5f;
    platform.Clock().AdvanceSeconds(0.02);
    timer->Execute();
    // The 0.02 s step times the 0.5 scale gives 0.01, and the total grows by the scaled value.
    EXPECT_FLOAT_EQ(g_frameDelta, 0.01f);
    EXPECT_NEAR(g_totalTime, 0.01, 1e-9);
}

TEST_F(GlobalTimerTest, MillisecondClockWhenThereIsNoCounter)
{
    // The clock source is chosen at Start, so the counter has to be turned off before it.
    platform.Clock().SetHasCounter(false);
    ASSERT_TRUE(timer->Start());
    EXPECT_FALSE(timer->IsHighResolution());
    platform.Clock().AdvanceSeconds(0.016);
    timer->Execute();
    EXPECT_FLOAT_EQ(g_frameDelta, 0.016f);
}

TEST_F(GlobalTimerTest, ResumeDoesNotCountThePause)
{
    ASSERT_TRUE(timer->Start());
    platform.Clock().AdvanceSeconds(10.0);       // paused
    // Resuming takes a new reading, so the next delta is 0.03 rather than 10.03.
    timer->OnResume();
    platform.Clock().AdvanceSeconds(0.03);
    timer->Execute();
    EXPECT_FLOAT_EQ(g_frameDelta, 0.03f);
}

TEST_F(GlobalTimerTest, StartWhileRunningRefusesWithoutSideEffects)
{
    ASSERT_TRUE(timer->Start());
    platform.Clock().AdvanceSeconds(0.02);
    timer->Execute();
    platform.Clock().AdvanceSeconds(0.05);
    // The refused Start keeps the reading from the first Execute, so the next Execute spans the
    // 0.05 s.
    EXPECT_FALSE(timer->Start());
    EXPECT_FLOAT_EQ(g_frameDelta, 0.02f);        // not zeroed
    timer->Execute();
    EXPECT_FLOAT_EQ(g_frameDelta, 0.05f);        // the reading was not retaken
}

TEST_F(GlobalTimerTest, RestartAfterStopKeepsCounterAndTotal)
{
    ASSERT_TRUE(timer->Start());
    platform.Clock().AdvanceSeconds(0.02);
    timer->Execute();
    timer->Stop();
    EXPECT_TRUE(timer->IsStopped());
    EXPECT_TRUE(timer->IsStopRequested());
    platform.Clock().AdvanceSeconds(5.0);
    // After 5 s stopped, the counter and total are kept, and the next delta measures only from
    // this Start.
    ASSERT_TRUE(timer->Start());
    EXPECT_FALSE(timer->IsStopped());
    EXPECT_EQ(g_frameCounter, 1u);
    EXPECT_NEAR(g_totalTime, 0.02, 1e-9);
    platform.Clock().AdvanceSeconds(0.01);
    timer->Execute();
    EXPECT_FLOAT_EQ(g_frameDelta, 0.01f);
}

TEST_F(GlobalTimerTest, FixedDeltaIgnoresTheClockButKeepsTheScaleAndRefusesBadValues)
{
    // Negative, above one second, NaN, infinite and sub-millisecond values are all refused, while
    // 0.001 is accepted.
    for (double bad : {-0.01, 1.5, std::nan(""), HUGE_VAL, 1e-300, 0.0009})   // below a millisecond
        EXPECT_FALSE(CPGlobalTimer::SetFixedDelta(bad)) << bad;
    EXPECT_EQ(CPGlobalTimer::GetFixedDelta(), 0.0);
    EXPECT_TRUE(CPGlobalTimer::SetFixedDelta(0.001));
    ASSERT_TRUE(CPGlobalTimer::SetFixedDelta(0.025));
    EXPECT_FALSE(CPGlobalTimer::SetFixedDelta(2.0));
    EXPECT_EQ(CPGlobalTimer::GetFixedDelta(), 0.025);   // a refused value changes nothing
    ASSERT_TRUE(timer->Start());
    platform.Clock().AdvanceSeconds(0.5);        // a slow frame on a slow machine: not counted
    timer->Execute();
    EXPECT_FLOAT_EQ(g_frameDelta, 0.025f);
    timer->Execute();                            // no time passed at all: a frame all the same
    EXPECT_FLOAT_EQ(g_frameDelta, 0.025f);
    g_timeScale = 0.5f;
    timer->Execute();
    EXPECT_FLOAT_EQ(g_frameDelta, 0.0125f);
    // The worked total is 0.025 + 0.025 + 0.0125 = 0.0625.
    EXPECT_NEAR(g_totalTime, 0.0625, 1e-6);
    ASSERT_TRUE(CPGlobalTimer::SetFixedDelta(0.0));   // measured again
    g_timeScale = 1.0f;
    platform.Clock().AdvanceSeconds(0.04);
    timer->Execute();
    EXPECT_FLOAT_EQ(g_frameDelta, 0.04f);
}

} // namespace
