// A running level whose physics world runs out of memory: in a frame (a step, a body woken near
// the car, a contact) or in a script's call that adds to the world (the physics ledger's fault
// injection fails the simulation's allocation). The level ends, the scripts' way of a failed
// mission follows, and the game goes on.
#include "LevelRunFixture.h"

#include "AI/PAIScriptFunctions.h"
#include "platform/physics/PBulletLedger.h"
#include "platform/physics/PPhysicsWorld.h"
#include "support/LuaTableState.h"
#include "world/level/PLevelScriptFunctions.h"

#include <memory>

namespace {

class LevelPhysicsMemoryTest : public LevelRunFixture {
protected:
    void TearDown() override
    {
        CPBulletLedger::Disarm();
        LevelRunFixture::TearDown();
    }
    // The level ended by its world's memory: stopped with its line, "main" told once, the world
    // dropped with every block of the simulation once the released objects are swept.
    void ExpectEndedForMemory(const CPLevel& level, size_t blocks, const std::string& label)
    {
        EXPECT_EQ(level.GetState(), CPLevel::EPState::Stopped) << label;
        EXPECT_TRUE(log.Contains("LEVEL: " + level.GetName() + " ran out of memory in its physics world; the level ends"))
            << label;
        EXPECT_EQ(Count("[main]:level_failed()"), 1) << label;
        EXPECT_EQ(physics->GetWorld(), nullptr) << label;
        CPLevel::DeleteLevel();
        Pass();
        EXPECT_EQ(CPPhysicsWorld::CountMemoryBlocks(), blocks) << label;
    }
    // The level of that name started and run for frames; it runs whole.
    void ExpectRunsWhole(const std::string& name, int frames)
    {
        CPLevel* level = Load(name);
        ASSERT_TRUE(level->Start());
        Passes(frames);
        EXPECT_EQ(level->GetState(), CPLevel::EPState::Started);
        EXPECT_FALSE(physics->RanOutOfMemory());
        EXPECT_EQ(Count("[main]:level_failed()"), 0);
        CPLevel::DeleteLevel();
    }
    void Restart()
    {
        log.Clear();
        journal.clear();
    }
};

constexpr int kFrames = 24;                      // the car lands, the crates wake and are met

}   // namespace

// Every allocation the simulation makes in a level's first frames is made to fail in turn: each
// ends the level at the next frame, and the next level runs whole.
TEST_F(LevelPhysicsMemoryTest, RunningOutInAFrameEndsTheLevelAndTheGameGoesOn)
{
    SPLevelSource source = Plain();
    source.Add("crate1", 6.0f, 0.0f, 0.6f);     // moving: woken in the first frame
    source.Add("crate2", 0.0f, 1.2f, 0.6f);     // against the car: a contact
    WriteLevel("frame", source);
    const size_t blocks = CPPhysicsWorld::CountMemoryBlocks();
    CPLevel* level = Load("frame");
    ASSERT_TRUE(level->Start());
    const uint64_t before = CPBulletLedger::CountAllocations();
    Passes(kFrames);
    const uint64_t allocations = CPBulletLedger::CountAllocations() - before;
    ASSERT_GT(allocations, 10u);
    CPLevel::DeleteLevel();
    Pass();

    for (uint64_t n = 0; n < allocations; ++n) {
        Restart();
        level = Load("frame");
        ASSERT_TRUE(level->Start());
        CPBulletLedger::FailAfter(n);
        Passes(kFrames + 1);                     // the frame after the failure ends the level
        CPBulletLedger::Disarm();
        ASSERT_TRUE(CPBulletLedger::HasFailed()) << n;
        ExpectEndedForMemory(*level, blocks, "allocation " + std::to_string(n));
    }
    Restart();
    ExpectRunsWhole("frame", kFrames);
}

// A script's call that adds to the world (an enemy) and runs out of memory there answers as
// ever; the level ends at its next frame, as in a frame, and the next level runs whole.
TEST_F(LevelPhysicsMemoryTest, RunningOutInAScriptsCallEndsTheLevelAtItsNextFrame)
{
    CPLuaTableState lua({g_levelScriptFunctions, g_aiScriptFunctions});
    WriteLevel("step", Plain());
    const size_t blocks = CPPhysicsWorld::CountMemoryBlocks();
    ASSERT_EQ(lua.Run("InitLevel('step') StartLevel()"), "");
    CPLevel* level = CPLevel::GetInstance();
    ASSERT_TRUE(level);
    Passes(2);
    CPBulletLedger::FailAfter(0);
    ASSERT_EQ(lua.Run("AddEnemy('mute', 30, 30) count = GetAICount()"), "");
    CPBulletLedger::Disarm();
    ASSERT_TRUE(CPBulletLedger::HasFailed());
    EXPECT_EQ(lua.Number("count"), 1.0) << "the enemy is there, without a body";
    EXPECT_TRUE(physics->RanOutOfMemory());
    EXPECT_EQ(level->GetState(), CPLevel::EPState::Started) << "until its next frame";
    Passes(3);
    ExpectEndedForMemory(*level, blocks, "AddEnemy");
    Restart();
    ExpectRunsWhole("step", kFrames);
}
