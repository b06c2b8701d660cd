// The physics world while memory runs out (this program's operator new fails on demand; the
// simulation takes its memory from operator new too).
#include "PhysicsTestScene.h"

#include "support/AllocationFault.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// A world with its ground, a box dropped on it and steps until the two touch, so that the
// simulation's pools, its terrain, a body entering it and its contacts all take memory.
std::unique_ptr<CPPhysicsWorld> TouchingScene()
{
    std::unique_ptr<CPPhysicsWorld> world = MakeWorld();
    AddGroundQuad(*world);
    AddBox(*world, Vec3(0, 0, 0.6f), Vec3(1, 1, 1), 1.0f);
    RunSteps(*world, 10);
    return world;
}

}   // namespace

// Memory that runs out at any allocation of the scene throws out of the call it came in; the
// world, then damaged, is never taken apart half-made: its end gives back every block of the
// simulation. Once the scene needs no more than it is given, it is built whole.
TEST(PhysicsWorldOutOfMemory, AWorldThatRanOutGivesBackEveryBlock)
{
    const size_t blocks = CPPhysicsWorld::CountMemoryBlocks();
    size_t n = 0;
    for (;; ++n) {
        std::unique_ptr<CPPhysicsWorld> world;
        CPAllocationFault::FailAfter(n);
        try {
            world = TouchingScene();
        } catch (const std::bad_alloc&) {
        }
        CPAllocationFault::Disarm();
        if (!CPAllocationFault::HasFailed()) {
            ASSERT_TRUE(world);
            EXPECT_FALSE(world->IsDamaged());
            EXPECT_EQ(world->GetTerrainTriangleCount(), 2);
            EXPECT_EQ(world->CountLiveBodies(), 1);
            break;
        }
        EXPECT_FALSE(world) << n;
        EXPECT_EQ(CPPhysicsWorld::CountMemoryBlocks(), blocks) << "allocation " << n;
    }
    EXPECT_GT(n, 50u);
}
