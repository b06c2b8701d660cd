// The physics world while memory runs out (this program's operator new fails on demand; the
// simulation takes its memory from operator new too).
#include "PhysicsTestScene.h"

#include "support/AllocationFault.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// On the world: its ground, a box dropped on it and steps until the two touch, so that the
// simulation's pools, its terrain, a body entering it and its contacts all take memory. What a
// call that ran out did not make is left out (a null body or geometry), as past a pool.
void BuildTouchingScene(CPPhysicsWorld& world)
{
    AddGroundQuad(world);
    const Vec3 size(1, 1, 1);
    CPPhysicsBody* box = world.CreateRigidBody();
    CPPhysicsGeometry* geometry = box ? box->AddGeometry() : nullptr;
    if (geometry) {
        geometry->SetBoxSize(size.x, size.y, size.z);
        box->UpdateBoundingInfo();
        box->SetInertiaTensor(BoxInertiaTensor(size, 1.0f));
        box->SetMass(1.0f);
        box->SetPos(Vec3(0, 0, 0.6f));
    }
    RunSteps(world, 10);
}

}   // namespace

// Memory that runs out at any allocation of the scene throws out of nothing but the world's
// making: a call that runs out leaves the world damaged, and a damaged world steps and builds
// no more. It is never taken apart half-made: its end gives back every block of the simulation.
// Once the scene needs no more than it is given, it is built whole.
TEST(PhysicsWorldOutOfMemory, AWorldThatRanOutIsDamagedAndGivesBackEveryBlock)
{
    const size_t blocks = CPPhysicsWorld::CountMemoryBlocks();
    size_t n = 0;
    for (;; ++n) {
        std::unique_ptr<CPPhysicsWorld> world;
        CPAllocationFault::FailAfter(n);
        try {
            world = MakeWorld();
        } catch (const std::bad_alloc&) {
        }
        if (world)
            BuildTouchingScene(*world);
        CPAllocationFault::Disarm();
        if (!CPAllocationFault::HasFailed()) {
            ASSERT_TRUE(world);
            EXPECT_FALSE(world->IsDamaged());
            EXPECT_EQ(world->GetTerrainTriangleCount(), 2);
            EXPECT_EQ(world->CountLiveBodies(), 1);
            EXPECT_EQ(world->GetStepCount(), 10u);
            break;
        }
        if (world) {
            EXPECT_TRUE(world->IsDamaged()) << n;
            const uint64_t steps = world->GetStepCount();
            world->Advance(kTestStep);
            EXPECT_EQ(world->GetStepCount(), steps) << n;
            EXPECT_EQ(world->CreateRigidBody(), nullptr) << n;
        }
        world.reset();
        EXPECT_EQ(CPPhysicsWorld::CountMemoryBlocks(), blocks) << "allocation " << n;
    }
    EXPECT_GT(n, 50u);
}
