// The physics task: fixed steps, delayed frees, parking, the terrain, ramming, registration,
// clearing and determinism, on real Bullet.
#include "PhysicsFixture.h"

#include "platform/physics/PBulletObjects.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstring>

TEST_F(PhysicsFixture, AccumulatorStepsFixedStepsAtOneAndAHalfTimesGameTime)
{
    physics->Init();
    CPPhysicsWorld* world = physics->GetWorld();
    const struct { float delta; uint64_t steps; float left; } cases[] = {
        {0.01f, 2, 0.0016667f},    // 0.015 s: two steps
        {0.0f, 2, 0.0016667f},     // nothing to add: nothing happens
        {0.004f, 3, 0.001f},       // 0.006 + 0.0016667: one step
        {-0.01f, 3, -0.014f},      // a sum below zero steps nothing
    };
    for (const auto& c : cases) {
        Frames(1, c.delta);
        EXPECT_EQ(world->GetStepCount(), c.steps) << "delta " << c.delta;
        EXPECT_NEAR(physics->GetTimeAccumulator(), c.left, 1e-6f) << "delta " << c.delta;
    }
}

TEST_F(PhysicsFixture, StoppedTimerStepsFreesAndRegistersNothing)
{
    InitWithGround();
    CPPtr<CPGameObject> crate = MakeNode(Vec3(0, 0, 5), 1.0f);
    Data(crate)->Enable();
    physics->AddObject(crate);
    Data(crate)->Disable();                      // waiting to be freed
    ASSERT_EQ(physics->CountWaitingFree(), 1u);

    timer->Stop();
    CPPtr<CPGameObject> late = MakeNode(Vec3(3, 0, 5), 1.0f);
    physics->AddObject(late);
    Data(late)->Enable();
    Frames(10, 0.1f);
    EXPECT_EQ(physics->GetWorld()->GetStepCount(), 0u);
    EXPECT_EQ(physics->CountWaitingFree(), 1u);
    EXPECT_FALSE(physics->IsRegistered(late.Get()));
    EXPECT_FALSE(Data(late)->HasBody());

    // Removal still works while stopped.
    physics->RemoveObject(crate);
    EXPECT_FALSE(physics->IsRegistered(crate.Get()));
}

TEST_F(PhysicsFixture, DroppedCrateRestsAndItsNodeFollows)
{
    InitWithGround();
    CPPtr<CPGameObject> crate = MakeNode(Vec3(2, 3, 4), 1.0f, Vec3(1, 1, 0.8f));
    physics->AddObject(crate);
    Data(crate)->Enable();
    StepFrames(450);
    EXPECT_NEAR(crate->GetPosition().z, 0.4f, 0.02f);
    EXPECT_NEAR(crate->GetWorldMatrix()._43, crate->GetPosition().z, 1e-6f);
    EXPECT_TRUE(Data(crate)->IsActive());
}

// A body that came to rest leaves its node untouched (no rebuilt matrices, no vertex refresh);
// a falling one carries its node along; a node changed below a resting body is still rebuilt.
TEST_F(PhysicsFixture, OnlyMovedBodiesRebuildTheirNodes)
{
    InitWithGround();
    CPPtr<CPGameObject> resting = MakeNode(Vec3(0, 0, 0.5f), 1.0f);
    physics->AddObject(resting);
    Data(resting)->Enable();
    CPPtr<CPGameObject> lamp = new CPGameObject("lamp");
    resting->AddChild(lamp);
    StepFrames(900);                             // settles and falls asleep
    ASSERT_FALSE(Data(resting)->GetRigidBody()->Bullet().rigid->isActive());

    CPPtr<CPGameObject> falling = MakeNode(Vec3(5, 0, 20), 1.0f);
    physics->AddObject(falling);
    Data(falling)->Enable();
    resting->ClearVertexRefresh();
    const D3DXMATRIX restingWorld = resting->GetWorldMatrix();
    const Vec3 restingAt = resting->GetPosition();
    for (int frame = 0; frame < 10; ++frame) {
        const float height = falling->GetPosition().z;
        falling->ClearVertexRefresh();
        StepFrames(1);
        EXPECT_LT(falling->GetPosition().z, height) << "frame " << frame;
        EXPECT_EQ(falling->GetWorldMatrix()._43, falling->GetPosition().z) << "frame " << frame;
        EXPECT_TRUE(falling->NeedsVertexRefresh()) << "frame " << frame;
        EXPECT_FALSE(resting->NeedsVertexRefresh()) << "frame " << frame;
    }
    EXPECT_EQ(std::memcmp(&restingWorld, &resting->GetWorldMatrix(), sizeof(D3DXMATRIX)), 0);
    EXPECT_EQ(resting->GetPosition().z, restingAt.z);

    // Moved by hand: the next frame puts it back where its body is.
    resting->SetPosition(Vec3(7, 7, 7));
    StepFrames(1);
    EXPECT_EQ(resting->GetPosition().x, restingAt.x);
    EXPECT_FALSE(resting->IsDirty());
    EXPECT_EQ(resting->GetWorldMatrix()._41, restingAt.x);

    // A child turned since: rebuilt in the body's frame as before.
    lamp->SetPosition(Vec3(0, 0, 1));
    StepFrames(1);
    EXPECT_FALSE(lamp->IsDirty());
    EXPECT_FLOAT_EQ(lamp->GetWorldMatrix()._43, restingAt.z + 1.0f);
}

TEST_F(PhysicsFixture, RemovedBodiesAreParkedAndFreedInTheFifthFrame)
{
    physics->Init();
    CPPtr<CPGameObject> crate = MakeNode(Vec3(0, 0, 5), 1.0f);
    Data(crate)->Enable();
    CPPhysicsBody* body = Data(crate)->GetRigidBody();
    ASSERT_NE(body, nullptr);
    Data(crate)->Disable();
    EXPECT_FALSE(Data(crate)->HasBody());
    EXPECT_FLOAT_EQ(body->GetPos().z, -1000.0f);
    EXPECT_FALSE(body->IsActive());
    EXPECT_FLOAT_EQ(physics->GetParkDepth(), -1500.0f);

    for (int frame = 1; frame <= 5; ++frame) {
        Frames(1, 0.001f);
        EXPECT_EQ(physics->GetWorld()->CountLiveBodies(), frame < 5 ? 1 : 0) << "frame " << frame;
    }

    // The depth runs down 500 at a time and wraps after passing -100000.
    CPPtr<CPGameObject> empty = MakeNode(Vec3(), 1.0f);
    int removals = 1;
    while (physics->GetParkDepth() != -1000.0f && removals < 1000) {
        physics->RemoveBody(Data(empty));
        ++removals;
    }
    EXPECT_EQ(removals, 199);
}

TEST_F(PhysicsFixture, TerrainJoinsMeshesWhereTheirNodesPlaceThemAndDropsBadTriangles)
{
    CPLogCapture log;
    physics->AddStaticMesh(MakeQuadMesh(Vec3(-10, 0, 0), 5.0f));
    physics->AddStaticMesh(MakeQuadMesh(Vec3(10, 0, 1), 5.0f, {0, 1, 9}));
    physics->Init();
    EXPECT_EQ(physics->GetWorld()->GetTerrainTriangleCount(), 4);
    EXPECT_TRUE(log.Contains("PHYSICS: terrain mesh 1, triangle 2"));

    CPPtr<CPGameObject> low = MakeNode(Vec3(-10, 0, 3), 1.0f);
    CPPtr<CPGameObject> high = MakeNode(Vec3(10, 0, 3), 1.0f);
    for (auto& node : {low, high}) {
        physics->AddObject(node);
        Data(node)->Enable();
    }
    StepFrames(300);
    EXPECT_NEAR(low->GetPosition().z, 0.5f, 0.02f);
    EXPECT_NEAR(high->GetPosition().z, 1.5f, 0.02f);

    // A new level without meshes has no terrain.
    physics->Init();
    EXPECT_EQ(physics->GetWorld()->GetTerrainTriangleCount(), 0);
}

TEST_F(PhysicsFixture, RammingDamagesByTheCarsSpeed)
{
    physics->Init();
    CPPtr<CPGameObject> car = MakeNode(Vec3(0, 0, 0), 1.0f, Vec3(2, 1, 1), "car");
    CPPtr<CPGameObject> other = MakeNode(Vec3(5, 0, 0), 1.0f);
    CPPtr<CPGameObject> third = MakeNode(Vec3(-5, 0, 0), 1.0f);
    for (auto& node : {car, other, third})
        Data(node)->Enable();
    CPPtr<RecordingEntity> entity = new RecordingEntity;
    other->SetAIEntity(entity.Get());
    CPPhysicsBody* carBody = Data(car)->GetRigidBody();
    CPPhysicsBody* otherBody = Data(other)->GetRigidBody();
    enum Pair { kWithCar, kReversed, kWithoutCar };

    // The speed is the car's as the contact reports it (before the solver slowed it), not what
    // the body holds afterwards.
    const struct { float speed; bool carSet; Pair pair; size_t hits; float amount; bool weak; } cases[] = {
        {20.0f, true, kWithCar, 1, 20.0f / 15.0f, false},
        {24.4f, true, kWithCar, 1, 24.4f / 15.0f, false},
        {10.0f, true, kReversed, 1, 6.0f, true},
        {5.0f, true, kWithCar, 0, 0.0f, false},
        {20.0f, false, kWithCar, 0, 0.0f, false},       // no car in the level
        {20.0f, true, kWithoutCar, 0, 0.0f, false},     // the car is not in the pair
    };
    for (const auto& c : cases) {
        entity->hits.clear();
        Data(other)->SetControllerRequest(true);
        SetPlayerCarSource(c.carSet ? PlayerCarSource([car] { return car; }) : PlayerCarSource());
        carBody->SetVelocity(Vec3(0, 3.0f, 0));  // slowed by the impact already
        const Vec3 before(0, c.speed, 0);
        const SPPhysicsContact contact =
            c.pair == kWithCar   ? SPPhysicsContact{carBody, otherBody, before, Vec3()}
            : c.pair == kReversed ? SPPhysicsContact{otherBody, carBody, Vec3(), before}
                                  : SPPhysicsContact{Data(third)->GetRigidBody(), otherBody, before, Vec3()};
        physics->OnCollision(contact);
        ASSERT_EQ(entity->hits.size(), c.hits) << "speed " << c.speed;
        if (c.hits) {
            EXPECT_NEAR(entity->hits[0].amount, c.amount, 1e-4f);
            EXPECT_EQ(entity->hits[0].weak, c.weak);
            EXPECT_FALSE(Data(other)->GetControllerRequest());
        }
    }
}

TEST_F(PhysicsFixture, RammingInTheWorldHitsOncePerTouch)
{
    InitWithGround();
    CPPtr<CPGameObject> car = MakeNode(Vec3(0, 0, 0.5f), 5.0f, Vec3(2, 1, 1), "car");
    CPPtr<CPGameObject> target = MakeNode(Vec3(4, 0, 0.5f), 1.0f);
    for (auto& node : {car, target}) {
        physics->AddObject(node);
        Data(node)->Enable();
    }
    CPPtr<RecordingEntity> entity = new RecordingEntity;
    target->SetAIEntity(entity.Get());
    SetPlayerCarSource([car] { return car; });
    StepFrames(20);
    Data(car)->GetRigidBody()->SetVelocity(Vec3(25, 0, 0));
    StepFrames(150);
    ASSERT_EQ(entity->hits.size(), 1u);
    EXPECT_GT(entity->hits[0].amount, 1.0f);
}

TEST_F(PhysicsFixture, BodiesBuiltFromTheDescription)
{
    physics->Init();
    // Mass -1, one box of record sizes (2, 1, 3): an animated 2 x 3 x 1 box of material 2.
    CPPtr<CPGameObject> tree = MakeNode(Vec3(1, 2, 3), -1.0f, Vec3(2, 3, 1), "tree");
    float* rotation = Data(tree)->GetDesc().shapes[0].rotation;
    rotation[2] = rotation[3] = 0.7071068f;
    Data(tree)->Enable();
    CPPhysicsBody* animated = Data(tree)->GetAnimatedBody();
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(Data(tree)->GetRigidBody(), nullptr);
    const CPPhysicsGeometry* box = Data(tree)->GetGeometry(0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetBoxSize(), Vec3(2, 3, 1));
    EXPECT_EQ(box->GetMaterialIndex(), 2);
    EXPECT_EQ(animated->GetPos(), Vec3(1, 2, 3));
    // Turned by the conjugate: -90 degrees about z, the shape's x axis along world -y.
    EXPECT_NEAR(box->GetTransform()._11, 0.0f, 1e-5f);
    EXPECT_NEAR(box->GetTransform()._12, -1.0f, 1e-5f);
    // The node moves its animated body.
    tree->SetPosition(Vec3(4, 5, 6));
    EXPECT_EQ(animated->GetPos(), Vec3(4, 5, 6));

    // Mass 0: a rigid body of mass 0 that never moves, without an inertia tensor of its own.
    CPPtr<CPGameObject> rock = MakeNode(Vec3(0, 0, 10), 0.0f);
    physics->AddObject(rock);
    Data(rock)->Enable();
    CPPhysicsBody* still = Data(rock)->GetRigidBody();
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->GetMass(), 0.0f);
    EXPECT_EQ(still->GetInertiaTensor(), Vec3(1, 1, 1));
    EXPECT_EQ(still->GetCollisionID(), 1);
    StepFrames(30);
    EXPECT_EQ(rock->GetPosition(), Vec3(0, 0, 10));

    // The particle flag builds a rigid particle; enabling twice builds one body.
    CPPtr<CPGameObject> gib = MakeNode(Vec3(5, 0, 10), 1.0f);
    Data(gib)->SetParticle(true);
    Data(gib)->Enable();
    Data(gib)->Enable();
    EXPECT_EQ(Data(gib)->GetRigidBody()->GetKind(), CPPhysicsBody::kParticle);
    EXPECT_EQ(physics->GetWorld()->CountLiveBodies(), 3);

    // A node turned by hand is put back by the next synchronisation.
    CPPtr<CPGameObject> crate = MakeNode(Vec3(-5, 0, 10), 1.0f);
    physics->AddObject(crate);
    Data(crate)->Enable();
    crate->SetRotation(D3DXQUATERNION(0, 0, 1, 0));
    StepFrames(1);
    EXPECT_NEAR(std::fabs(crate->GetRotation().w), 1.0f, 1e-4f);
}

TEST_F(PhysicsFixture, OfReadsTheHeldDataAndNeverMakesIt)
{
    CPPtr<CPGameObject> crate = MakeNode(Vec3(0, 0, 5), 1.0f);
    CPPtr<CPGameObject> copy = new CPGameObject("copy");
    copy->CopyFrom(crate);                       // the description travels, the data does not
    EXPECT_EQ(CPPhysicData::Of(nullptr), nullptr);
    EXPECT_EQ(CPPhysicData::Of(crate.Get()), Data(crate));
    EXPECT_EQ(CPPhysicData::Of(copy.Get()), nullptr);
    EXPECT_EQ(CPPhysicData::Of(copy.Get()), nullptr) << "asking made none";
    CPPhysicData* made = CPPhysicData::For(copy.Get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CPPhysicData::Of(copy.Get()), made);
}

TEST_F(PhysicsFixture, ControllerImposesTheAIsVelocityAndComesBackWithANewBody)
{
    physics->Init();                             // no terrain: only the controller holds it
    CPPtr<CPGameObject> enemy = MakeNode(Vec3(0, 0, 0), 1.0f, Vec3(1, 1, 2), "enemy");
    CPPhysicData* data = Data(enemy);
    data->SetControllerRequest(true);
    data->Enable();
    ASSERT_NE(data->GetController(), nullptr);
    EXPECT_EQ(data->GetController()->GetPeriod(), 1);
    data->SetVelocity(Vec3(3, 0, 0));
    data->SetApply(true);
    StepFrames(1);
    EXPECT_NEAR(data->GetRigidBody()->GetVelocity().x, 3.0f * 0.99f, 1e-3f);

    data->Disable();
    EXPECT_EQ(data->GetController(), nullptr);
    data->Enable();
    ASSERT_NE(data->GetController(), nullptr) << "a rebuilt body gets its own controller";
    EXPECT_EQ(physics->GetWorld()->CountControllers(), 1);
}

TEST_F(PhysicsFixture, ClearAndInitLeaveDataWithoutABodyAndSkipLostMembers)
{
    InitWithGround();
    CPPtr<CPGameObject> crate = MakeNode(Vec3(0, 0, 3), 1.0f);
    physics->AddObject(crate);
    Data(crate)->Enable();
    ASSERT_TRUE(Data(crate)->HasBody());

    // A member without a body, and one that goes away, are skipped.
    CPPtr<CPGameObject> bare = MakeNode(Vec3(7, 0, 3), 1.0f);
    physics->AddObject(bare);
    {
        CPPtr<CPGameObject> brief = MakeNode(Vec3(9, 0, 3), 1.0f);
        physics->AddObject(brief);
        Data(brief)->Enable();
        nodes.pop_back();
    }
    IPMMObject::DeleteReleasedObjects();
    StepFrames(3);
    EXPECT_EQ(bare->GetPosition(), Vec3(7, 0, 3));
    EXPECT_EQ(physics->CountRegistered(), 2u);

    physics->Init();                              // over a live world
    EXPECT_FALSE(Data(crate)->HasBody());
    EXPECT_EQ(physics->CountRegistered(), 0u);
    Data(crate)->Enable();                        // builds anew in the new world
    EXPECT_TRUE(Data(crate)->HasBody());
    physics->Clear();
    EXPECT_FALSE(Data(crate)->HasBody());
    Data(crate)->Disable();                       // nothing to remove
    physics->Clear();                             // twice: nothing
}

TEST_F(PhysicsFixture, InitOverALiveWorldKeepsTheGroundQueuedForIt)
{
    physics->Init();                              // a live world, no ground yet
    physics->AddStaticMesh(MakeQuadMesh(Vec3(), 100.0f));
    physics->Init();                              // the new world takes the queued ground
    EXPECT_EQ(physics->GetWorld()->GetTerrainTriangleCount(), 2);
    physics->Init();                              // nothing queued since: no ground
    EXPECT_EQ(physics->GetWorld()->GetTerrainTriangleCount(), 0);
}

// A level whose load ended between queueing its ground and making its world leaves no ground
// for the next world.
TEST_F(PhysicsFixture, ClearDropsTheQueuedGroundAlsoWithoutAWorld)
{
    physics->AddStaticMesh(MakeQuadMesh(Vec3(), 100.0f));
    ASSERT_EQ(physics->GetWorld(), nullptr);
    physics->Clear();
    physics->Init();
    EXPECT_EQ(physics->GetWorld()->GetTerrainTriangleCount(), 0);
}

TEST_F(PhysicsFixture, ExhaustedPoolLeavesTheObjectWithoutABodyAndLogsOnce)
{
    CPLogCapture log;
    physics->Init();
    std::vector<CPPtr<CPGameObject>> crates;
    for (int i = 0; i < 502; ++i) {
        crates.push_back(MakeNode(Vec3(float(i % 20) * 2, float(i / 20) * 2, 0), 1.0f));
        Data(crates.back())->Enable();
    }
    EXPECT_TRUE(Data(crates[499])->HasBody());
    EXPECT_FALSE(Data(crates[500])->HasBody());
    EXPECT_FALSE(Data(crates[501])->HasBody());
    int lines = 0;
    for (const std::string& line : log.Lines())
        lines += line.find("no more rigid bodies") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

namespace {

uint64_t HashNodes(const std::vector<CPPtr<CPGameObject>>& nodes)
{
    uint64_t hash = 1469598103934665603ull;
    for (const auto& node : nodes) {
        const Vec3& p = node->GetPosition();
        const D3DXQUATERNION& q = node->GetRotation();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof(bits));
            hash = (hash ^ bits) * 1099511628211ull;
        }
    }
    return hash;
}

}   // namespace

TEST_F(PhysicsFixture, SameLevelGivesBitIdenticalPosesInFreshAndReusedWorlds)
{
    auto runLevel = [this](CPPhysics& task) {
        task.AddStaticMesh(MakeQuadMesh(Vec3(), 100.0f));
        task.Init();
        std::vector<CPPtr<CPGameObject>> moving;
        for (int i = 0; i < 50; ++i)
            moving.push_back(MakeNode(Vec3(0.05f * float(i % 4), 0.03f * float(i % 3), 0.6f + 1.05f * float(i)), 1.0f));
        CPPtr<CPGameObject> car = MakeNode(Vec3(-10, 5, 0.5f), 5.0f, Vec3(2, 1, 1), "car");
        CPPtr<CPGameObject> target = MakeNode(Vec3(-5, 5, 0.5f), 1.0f);
        moving.push_back(car);
        moving.push_back(target);
        for (auto& node : moving) {
            task.AddObject(node);
            Data(node)->Enable();
        }
        SetPlayerCarSource([car] { return car; });
        CPPtr<RecordingEntity> entity = new RecordingEntity;
        target->SetAIEntity(entity.Get());
        Data(car)->GetRigidBody()->SetVelocity(Vec3(20, 0, 0));
        StepFrames(600);
        EXPECT_EQ(entity->hits.size(), 1u);
        target->SetAIEntity(nullptr);
        return HashNodes(moving);
    };
    const uint64_t first = runLevel(*physics);
    MakeEngine();
    const uint64_t fresh = runLevel(*physics);
    physics->Clear();
    const uint64_t reused = runLevel(*physics);
    EXPECT_EQ(first, fresh);
    EXPECT_EQ(first, reused);
}
