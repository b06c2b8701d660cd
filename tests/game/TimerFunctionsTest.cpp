// The global timer's script functions in a running kernel.
#include "GameBindingsFixture.h"

#include "Sound/NSound.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/PFrameOrder.h"

#include <algorithm>
#include <memory>

namespace {

// Runs a real kernel with a global timer task at the timer's frame priority. Listed counts how
// many times that timer is among the kernel's active tasks.
class TimerFunctionsTest : public GameBindingsFixture {
protected:
    void SetUp() override
    {
        kernel = std::make_unique<CPKernel>();
        timer = new CPGlobalTimer;
        timer->SetPriority(frame_order::kTimer);
        ASSERT_TRUE(kernel->AddTask(timer));
    }
    // Drops the timer reference before the kernel and then deletes released objects. It resets the
    // process-wide time globals so later tests start at scale 1 and delta 0.
    void TearDown() override
    {
        timer.Reset();
        kernel.reset();
        IPMMObject::DeleteReleasedObjects();
        g_timeScale = 1.0f;
        g_frameDelta = 0.0f;
        GameBindingsFixture::TearDown();
    }
    // 1 means listed once, 0 means gone, and 2 would mean a duplicate task.
    long Listed() const
    {
        const std::vector<IPTask*> tasks = kernel->GetActiveTasks();
        return std::count(tasks.begin(), tasks.end(), timer.Get());
    }

    std::unique_ptr<CPKernel> kernel;
    CPPtr<CPGlobalTimer>      timer;
};

TEST_F(TimerFunctionsTest, StopThenStartInOneFrameLeavesOneTimerTask)
{
    platform.Clock().AdvanceSeconds(0.5);
    // The 0.5 seconds before the stop never reach the delta.
    ASSERT_EQ(Run("StopGlobalTimer() s = IsTimerStopped()"), "");
    EXPECT_TRUE(lua.Flag("s"));
    EXPECT_EQ(g_frameDelta, 0.0f);
    ASSERT_EQ(Run("StartGlobalTimer() s = IsTimerStopped()"), "");
    EXPECT_FALSE(lua.Flag("s"));
    EXPECT_EQ(Listed(), 1);
    platform.Clock().AdvanceSeconds(0.25);
    const uint32_t frames = g_frameCounter;
    kernel->RunPass();
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(g_frameCounter, frames + 1);       // measured once, as a running timer
    // Only the 0.25 seconds after the restart count, not 0.75.
    EXPECT_FLOAT_EQ(g_frameDelta, 0.25f);        // the stopped half second is not counted
}

TEST_F(TimerFunctionsTest, AStoppedTimerLeavesAndComesBackWithoutTheStoppedTime)
{
    ASSERT_EQ(Run("StopGlobalTimer()"), "");
    kernel->RunPass();
    // A stopped timer leaves the active tasks on the next pass.
    EXPECT_EQ(Listed(), 0);
    platform.Clock().AdvanceSeconds(3.0);
    ASSERT_EQ(Run("StartGlobalTimer() StartGlobalTimer()"), "");   // the second changes nothing
    EXPECT_EQ(Listed(), 1);
    platform.Clock().AdvanceSeconds(0.125);
    kernel->RunPass();
    // The 3 stopped seconds are skipped; only the 0.125 after the restart count.
    EXPECT_FLOAT_EQ(g_frameDelta, 0.125f);
}

TEST_F(TimerFunctionsTest, ClearingResetsDeltaScaleAndSoundSpeed)
{
    g_frameDelta = 0.5f;
    g_timeScale = 0.25f;
    SetSoundsSpeed(0.5f);
    ASSERT_EQ(Run("ClearTimer()"), "");
    EXPECT_EQ(g_frameDelta, 0.0f);
    EXPECT_EQ(g_timeScale, 1.0f);
    EXPECT_EQ(GetSoundsSpeed(), 0.5f);           // ClearTimer leaves the sounds
    g_timeScale = 0.25f;
    ASSERT_EQ(Run("ClearGlobalTimer()"), "");
    // ClearGlobalTimer resets the scale like ClearTimer and also sets the sound speed back to 1.
    EXPECT_EQ(g_timeScale, 1.0f);
    EXPECT_EQ(GetSoundsSpeed(), 1.0f);
}

} // namespace
