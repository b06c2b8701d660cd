// A shipped level's load while memory runs out (this program's operator new fails on demand, and
// the physics world's simulation takes its memory from operator new too).
#include "LevelRunFixture.h"

#include "Render/objects/PRenderObject.h"
#include "physics/PPhysics.h"
#include "platform/physics/PPhysicsWorld.h"
#include "support/AllocationFault.h"
#include "support/RefusingPayer.h"

#include <filesystem>
#include <memory>

namespace {

class LevelLoadTest : public LevelRunFixture {
protected:
    // level1 of the build, loaded once so that its models are cached; no physics world after.
    void LoadShippedLevelOnce()
    {
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/level1.lvl", "Data/Levels/level1.lvl");
        Load("level1");
        CPLevel::DeleteLevel();
        physics->Clear();
    }
    // The allocations of a whole load of level1.
    size_t CountLoadAllocations()
    {
        CPAllocationFault::StartCounting();
        Load("level1");
        CPAllocationFault::Disarm();
        CPLevel::DeleteLevel();
        physics->Clear();
        return CPAllocationFault::Count();
    }
    // InitLevel("level1") whose allocation after `allowed` fails, over no level.
    CPLevel* FailedLoad(size_t allowed)
    {
        CPLevel::DeleteLevel();
        IPMMObject::DeleteReleasedObjects();
        log.Clear();
        CPAllocationFault::FailAfter(allowed);
        CPLevel* level = CPLevel::InitLevel("level1");
        CPAllocationFault::Disarm();
        return level;
    }
};

// The serial the next physics world will take (the probe made here takes one).
uint64_t NextWorldSerial()
{
    return CPPhysicsWorld(CPPhysics::LevelSizes(), Vec3()).GetSerial() + 1;
}

}   // namespace

// Memory that runs out anywhere in a load of a shipped level, in a script's step (a builder
// pays), ends that load alone: no level (never one without the file or model whose buffer was
// the allocation), a line, the model loader's colour and the physics' flag as before the call;
// nothing of it crashes a later sweep, and the next load builds the level whole. The first
// allocations are tried one by one, the rest sampled.
TEST_F(LevelLoadTest, RunningOutOfMemoryInALoadLeavesNoLevelAndTheNextLoadWhole)
{
    const CPMemoryBuilder builder(std::make_shared<SPRefusingPayer>());
    std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/level1.lvl", "Data/Levels/level1.lvl");
    const D3DCOLOR colour = loader->GetVertexColour();
    const size_t objects = Load("level1")->GetRootBranch()->GetObjects().size();
    CPLevel::DeleteLevel();
    CPAllocationFault::StartCounting();          // a load once the models are cached
    Load("level1");
    CPAllocationFault::Disarm();
    const size_t allocations = CPAllocationFault::Count();
    ASSERT_GT(allocations, 1000u);

    size_t tried = 0;
    const size_t step = allocations / 97 + 1;    // some hundred more, spread over the whole load
    for (size_t n = 0; n < allocations; n += n < 100 ? 1 : step) {
        CPLevel* level = FailedLoad(n);
        if (!CPAllocationFault::HasFailed())
            break;
        ++tried;
        EXPECT_EQ(level, nullptr) << n;
        EXPECT_EQ(CPLevel::GetInstance(), nullptr) << n;
        EXPECT_TRUE(log.Contains("LEVEL: level1 ran out of memory while it loaded; there is no level")) << n;
        EXPECT_EQ(loader->GetVertexColour(), colour) << n;
        EXPECT_FALSE(physics->IsBuildingWhilePaused()) << n;
    }
    EXPECT_GT(tried, 190u);
    CPLevel::DeleteLevel();
    IPMMObject::DeleteReleasedObjects();
    CPLevel* level = Load("level1");
    ASSERT_TRUE(level->GetPlayer());
    EXPECT_EQ(level->GetRootBranch()->GetObjects().size(), objects);
}

// Memory that runs out at any allocation of the level's physics world (the world, its simulation's
// pools, the ground as its terrain) ends the load with its line: no level, no world, and every
// block the simulation took given back. Tried one by one, from the allocation of the world on.
TEST_F(LevelLoadTest, RunningOutOfMemoryInThePhysicsWorldEndsTheLoadWithItsLine)
{
    LoadShippedLevelOnce();
    const size_t blocks = CPPhysicsWorld::CountMemoryBlocks();
    // The allocations of the physics' part, counted on a world with a ground quad like the level's.
    CPPtr<CPRenderObject> ground = new CPRenderObject(nullptr);
    ground->SetGeometry(std::vector<SPVertex>(4, SPVertex{}), {0, 1, 2, 0, 2, 3});
    physics->AddStaticMesh(ground);
    CPAllocationFault::StartCounting();
    physics->Init();
    CPAllocationFault::Disarm();
    const size_t worldAllocations = CPAllocationFault::Count();
    EXPECT_GT(CPPhysicsWorld::CountMemoryBlocks(), blocks + 20) << "the simulation's blocks are among them";
    physics->Clear();
    ASSERT_EQ(CPPhysicsWorld::CountMemoryBlocks(), blocks);

    // The load's first allocation inside the world's making: from it on, a failed load has begun
    // a world. The allocation before it is the world's own.
    size_t low = 0, high = CountLoadAllocations();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        const uint64_t serial = NextWorldSerial();
        FailedLoad(mid);
        if (NextWorldSerial() > serial + 1)
            high = mid;
        else
            low = mid + 1;
    }
    ASSERT_GT(low, 1000u);
    for (size_t n = low - 1; n < low - 1 + worldAllocations; ++n) {
        EXPECT_EQ(FailedLoad(n), nullptr) << n;
        EXPECT_TRUE(log.Contains("LEVEL: level1 ran out of memory while it loaded; there is no level")) << n;
        EXPECT_EQ(physics->GetWorld(), nullptr) << n;
        EXPECT_EQ(CPPhysicsWorld::CountMemoryBlocks(), blocks) << "allocation " << n;
    }
    CPLevel::DeleteLevel();
    IPMMObject::DeleteReleasedObjects();
    ASSERT_TRUE(Load("level1")->GetPlayer());
    EXPECT_FALSE(physics->GetWorld()->IsDamaged());
}
