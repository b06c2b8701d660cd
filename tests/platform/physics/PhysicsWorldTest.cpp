// The physics facade on real Bullet: resting, materials, pools, contacts, sensors, kinematic
// bodies, impulses, controllers, deferred changes and determinism.
#include "PhysicsTestScene.h"

#include "platform/math/PD3DXMatrix.h"
#include "platform/math/PD3DXQuaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Advances the world the given number of steps and returns the greatest z the body's centre
// reaches, counting its height before the first step, so zero steps returns the current height;
// the restitution test reads a rebound's peak this way.
float HighestZ(CPPhysicsWorld& world, CPPhysicsBody* body, int steps)
{
    float highest = body->GetPos().z;
    for (int i = 0; i < steps; ++i) {
        world.Advance(kTestStep);
        highest = std::max(highest, body->GetPos().z);
    }
    return highest;
}

// Counts the controller's calls; optionally sets a force on its first call only.
class CountingController : public IPPhysicsControllerCallback {
public:
    // `calls++ == 0` sets the force on the first call alone; any later effect of that force has to
    // come from the world keeping it, which the controller test depends on.
    void RigidBodyControllerCallback(CPPhysicsController* controller, float timeStep) override
    {
        if (calls++ == 0)
            controller->SetControllerForce(firstForce);
        // The controller test compares this with the step length to show that a controller with a
        // longer period still receives the world's step.
        lastStep = timeStep;
    }
    int   calls = 0;
    float lastStep = 0.0f;
    // Left unset on a controller that is only counted, so its first call sets that default value.
    Vec3  firstForce;
};

}   // namespace

TEST(PhysicsWorld, DroppedBoxRestsOnTheTerrainAtItsHalfHeight)
{
    auto world = MakeWorld();
    AddGroundQuad(*world);
    CPPhysicsBody* box = AddBox(*world, Vec3(1.0f, 2.0f, 3.0f), Vec3(1.0f, 2.0f, 0.6f), 2.0f);

    RunSteps(*world, 600);

    // 0.3 is half of the box's 0.6 size along z.
    EXPECT_NEAR(box->GetPos().z, 0.3f, 0.02f);
    // Landing at 11 units/s it may skid a little, but it stays flat and still.
    EXPECT_LT(Vec3(box->GetPos().x - 1.0f, box->GetPos().y - 2.0f, 0.0f).length(), 0.5f);
    EXPECT_LT(box->GetVelocity().length(), 0.05f);
    const D3DXQUATERNION q = box->GetRotationQ();
    // `fabs` because q and -q are the same turn; |w| near 1 means almost no turn from the start
    // pose.
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 0.01f);
}

// However a box meets the ground (flat, on an edge, on a corner, skidding, standing tall), it
// comes to rest on a face at that face's half height and then stays put: no sinking into the
// terrain, no rocking or creeping from step to step.
TEST(PhysicsWorld, BoxesLandingAnyWayComeToRestFlatAndStill)
{
    struct SPCase {
        const char* name;
        Vec3        size;
        float       tiltX, tiltY;    // degrees, about the world axes, before the drop
        Vec3        velocity;        // at the drop
        float       restZ;           // the centre's height on the face it must end on
    };
    // restZ is half of the size along whichever axis ends up vertical: 0.6 / 2 for the flat slab,
    // 1.8 / 2 for the tall box and 0.4 / 2 for the crate.
    const SPCase cases[] = {
        {"flat", Vec3(1.0f, 2.0f, 0.6f), 0.0f, 0.0f, Vec3(0, 0, 0), 0.3f},
        {"on an edge", Vec3(1.0f, 2.0f, 0.6f), 25.0f, 0.0f, Vec3(0, 0, 0), 0.3f},
        {"on a corner", Vec3(1.0f, 2.0f, 0.6f), 20.0f, 15.0f, Vec3(0, 0, 0), 0.3f},
        {"skidding", Vec3(1.0f, 2.0f, 0.6f), 0.0f, 5.0f, Vec3(6.0f, 2.0f, 0), 0.3f},
        {"standing tall", Vec3(0.8f, 0.8f, 1.8f), 0.0f, 0.0f, Vec3(0, 0, 0), 0.9f},
        {"small crate", Vec3(0.4f, 0.4f, 0.4f), 10.0f, 30.0f, Vec3(0, 0, 0), 0.2f},
    };
    for (const SPCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto world = MakeWorld();
        AddGroundQuad(*world);
        CPPhysicsBody* box = AddBox(*world, Vec3(0.0f, 0.0f, 2.0f), c.size, 2.0f);
        D3DXQUATERNION qx, qy, q;
        const D3DXVECTOR3 xAxis(1, 0, 0), yAxis(0, 1, 0);
        // Degrees become radians; the two tilts are combined into a single rotation before the
        // drop from z 2.
        D3DXQuaternionRotationAxis(&qx, &xAxis, c.tiltX * 3.14159265f / 180.0f);
        D3DXQuaternionRotationAxis(&qy, &yAxis, c.tiltY * 3.14159265f / 180.0f);
        D3DXQuaternionMultiply(&q, &qx, &qy);
        box->SetRotation(q);
        box->SetVelocity(c.velocity);
        // 4 s to land and settle before `rest` and `restQ` are taken as the reference for the next
        // 2 s.
        RunSteps(*world, 600);

        const Vec3 rest = box->GetPos();
        const D3DXQUATERNION restQ = box->GetRotationQ();
        EXPECT_NEAR(rest.z, c.restZ, 0.02f);
        float lowest = rest.z, drift = 0.0f, turn = 0.0f;
        for (int i = 0; i < 300; ++i) {
            world->Advance(kTestStep);
            const D3DXQUATERNION now = box->GetRotationQ();
            // |dot| of two unit quaternions is cos(angle / 2) between them, whatever their signs;
            // the `min` below keeps rounding above 1 from giving `acos` a NaN.
            const float dot = std::fabs(now.x * restQ.x + now.y * restQ.y + now.z * restQ.z + now.w * restQ.w);
            lowest = std::min(lowest, box->GetPos().z);
            drift = std::max(drift, (box->GetPos() - rest).length());
            turn = std::max(turn, 2.0f * std::acos(std::min(dot, 1.0f)));
        }
        EXPECT_GT(lowest, c.restZ - 0.02f) << "sinks";
        EXPECT_LT(drift, 0.002f) << "creeps";
        EXPECT_LT(turn, 0.005f) << "rocks";
        // It lies on a face: one of its axes stands straight up.
        D3DXMATRIX m;
        D3DXMatrixRotationQuaternion(&m, &restQ);
        // With D3DX's row-vector matrices, row i is body axis i in world terms, so _13, _23 and
        // _33 are the z parts of the three axes; 0.999 allows roughly 2.6 degrees off vertical.
        const float up = std::max({std::fabs(m._13), std::fabs(m._23), std::fabs(m._33)});
        EXPECT_GT(up, 0.999f) << "lies tilted";
    }
}

TEST(PhysicsWorld, WithoutTerrainOrWithBadTrianglesTheBoxFalls)
{
    auto world = MakeWorld();
    const Vec3 vertices[] = {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}};
    SPTerrainTriangle bad;
    bad.indices[0] = 0; bad.indices[1] = 1; bad.indices[2] = 7;    // past the vertices
    // Index 7 is past the three vertices, so the mesh is refused: the call answers 0 and the world
    // keeps no triangles.
    EXPECT_EQ(world->SetTerrainMesh(vertices, 3, &bad, 1), 0);
    EXPECT_EQ(world->GetTerrainTriangleCount(), 0);
    CPPhysicsBody* box = AddBox(*world, Vec3(0, 0, 1), Vec3(1, 1, 1), 1.0f);
    RunSteps(*world, 150);
    // With nothing below, one second of fall at 25.8 takes the centre about 12.9 below z 1, well
    // under -5.
    EXPECT_LT(box->GetPos().z, -5.0f);
}

// Restitution scales the speed, and the rebound height goes with the square of the speed, so the
// expected height ratio is (box * ground)^2, e.g. 0.8 * 1.0 gives 0.64.
TEST(PhysicsWorld, RestitutionIsTheProductOfTheMaterials)
{
    const struct { float box, ground; float rebound; } cases[] = {
        {0.0f, 1.0f, 0.0f},    // nothing bounces
        {1.0f, 0.5f, 0.25f},   // half the speed: a quarter of the height
        {1.0f, 0.8f, 0.64f},
    };
    for (const auto& c : cases) {
        auto world = MakeWorld();
        // The second argument is the friction and the third the restitution, as the friction
        // test's `SetMaterial` calls show.
        world->SetMaterial(2, 1.0f, c.ground);
        world->SetMaterial(3, 1.0f, c.box);
        AddGroundQuad(*world, 50.0f, 2);
        const float drop = 4.0f;
        CPPhysicsBody* box = AddBox(*world, Vec3(0, 0, 0.5f + drop), Vec3(1, 1, 1), 1.0f, 3);
        // Falls (about 0.56 s); from the first step upwards, the highest point of the rebound.
        while (box->GetVelocity().z <= 0.0f && world->GetStepCount() < 300)
            world->Advance(kTestStep);
        // 0.5 is the resting centre height of the unit box, so both the rebound and the 4-unit
        // drop are measured above rest.
        const float rebound = HighestZ(*world, box, 200) - 0.5f;
        EXPECT_NEAR(rebound / drop, c.rebound, 0.08f) << "box " << c.box << " ground " << c.ground;
    }
}

// A slide at speed v under friction μ stops after v^2 / (2 μ g): for μ 0.5, 64 / (2 * 0.5 * 25.8)
// ≈ 2.48; the slowest case, μ 0.4, stops in 8 / (0.4 * 25.8) ≈ 0.78 s, well within the 3 s run.
TEST(PhysicsWorld, FrictionIsTheProductOfTheMaterials)
{
    const struct { float box, ground; } cases[] = {{1.0f, 0.5f}, {1.0f, 1.0f}, {0.5f, 0.8f}};
    for (const auto& c : cases) {
        auto world = MakeWorld();
        world->SetMaterial(2, c.ground, 0.0f);
        world->SetMaterial(3, c.box, 0.0f);
        AddGroundQuad(*world, 200.0f, 2);
        // Flat, so that it slides without tipping over its front edge.
        CPPhysicsBody* box = AddBox(*world, Vec3(0, 0, 0.2f), Vec3(1, 1, 0.4f), 1.0f, 3);
        // 30 steps let the flat box settle on the ground before it is pushed from x 0, so its
        // final x is the slide distance.
        RunSteps(*world, 30);
        const float speed = 8.0f;
        box->SetVelocity(Vec3(speed, 0, 0));
        RunSteps(*world, 450);
        const float mu = c.box * c.ground;
        const float expected = speed * speed / (2.0f * mu * -kTestGravity);
        EXPECT_NEAR(box->GetPos().x, expected, expected * 0.15f) << "friction " << mu;
    }
}

// With three geometries, a takes two and b the last; one sensor and one controller go to a, so b's
// requests fail.
TEST(PhysicsWorld, PoolsAnswerNullPastTheirLimits)
{
    SPPhysicsSizes sizes;
    sizes.rigidBodiesCount = 2;
    sizes.animatedBodiesCount = 1;
    sizes.rigidParticleCount = 1;
    sizes.geometriesCount = 3;
    sizes.sensorsCount = 1;
    sizes.controllersCount = 1;
    CPPhysicsWorld world(sizes, Vec3(0, 0, -25.8f));

    CPPhysicsBody* a = world.CreateRigidBody();
    CPPhysicsBody* b = world.CreateRigidBody();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(world.CreateRigidBody(), nullptr);
    EXPECT_NE(world.CreateAnimatedBody(), nullptr);
    EXPECT_EQ(world.CreateAnimatedBody(), nullptr);
    EXPECT_NE(world.CreateRigidParticle(), nullptr);
    EXPECT_EQ(world.CreateRigidParticle(), nullptr);

    EXPECT_NE(a->AddGeometry(), nullptr);
    EXPECT_NE(a->AddGeometry(), nullptr);
    EXPECT_NE(b->AddGeometry(), nullptr);
    EXPECT_EQ(b->AddGeometry(), nullptr);
    EXPECT_NE(a->AddSensor(), nullptr);
    EXPECT_EQ(b->AddSensor(), nullptr);
    CountingController callback;
    // The last argument is the period: 0 runs every step, 2 every third step, as the controller
    // test shows.
    EXPECT_NE(a->AddController(&callback, 0), nullptr);
    EXPECT_EQ(b->AddController(&callback, 0), nullptr);

    // Freeing a body gives back what it held.
    world.FreeBody(a);
    // Freeing a returns its two geometries, its sensor and its controller, leaving b's single
    // geometry counted; c can then take each kind again.
    EXPECT_EQ(world.CountBodies(CPPhysicsBody::kRigid), 1);
    EXPECT_EQ(world.CountGeometries(), 1);
    CPPhysicsBody* c = world.CreateRigidBody();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->AddGeometry(), nullptr);
    EXPECT_NE(c->AddSensor(), nullptr);
    EXPECT_NE(c->AddController(&callback, 1), nullptr);
}

TEST(PhysicsWorld, ContactCallbackFiresOncePerNewTouch)
{
    auto world = MakeWorld();
    AddGroundQuad(*world);
    // Only pairs whose collision ids are both 1 report, so the pairs with the terrain and with
    // `other` (id 0) stay silent.
    world->SetCollisionResponse(1, 1, CPPhysicsWorld::kResponseImpulseCallback);
    std::vector<std::pair<CPPhysicsBody*, CPPhysicsBody*>> reports;
    world->SetCollisionCallback([&](const SPPhysicsContact& c) { reports.push_back({c.bodyA, c.bodyB}); });

    CPPhysicsBody* lower = AddBox(*world, Vec3(0, 0, 0.5f), Vec3(1, 1, 1), 1.0f);
    // Set down gently: a hard landing may bounce off and touch anew.
    CPPhysicsBody* upper = AddBox(*world, Vec3(0, 0, 1.55f), Vec3(1, 1, 1), 1.0f);
    CPPhysicsBody* other = AddBox(*world, Vec3(5, 0, 0.5f), Vec3(1, 1, 1), 1.0f);   // id 0
    CPPhysicsBody* quiet = AddBox(*world, Vec3(5, 0, 1.55f), Vec3(1, 1, 1), 1.0f);
    lower->SetCollisionID(1);
    upper->SetCollisionID(1);
    quiet->SetCollisionID(1);
    (void)other;

    RunSteps(*world, 450);                            // falls, lands, rests
    // One report while the pair stays touching across hundreds of steps means a report comes when
    // a touch begins, not each step it lasts.
    ASSERT_EQ(reports.size(), 1u) << "the terrain and id-0 pairs report nothing";
    const bool samePair = (reports[0].first == lower && reports[0].second == upper) ||
                          (reports[0].first == upper && reports[0].second == lower);
    EXPECT_TRUE(samePair);

    // Resting at 1.5, upper is lifted by 0.1; the new touch when it falls back gives the second
    // report.
    upper->SetPos(Vec3(0, 0, 1.6f));              // lifted away and set down again
    upper->SetVelocity(Vec3());
    RunSteps(*world, 300);
    EXPECT_EQ(reports.size(), 2u);
}

// The report comes after the solver, which has already slowed the rammer: the contact carries
// both velocities as the step found them.
TEST(PhysicsWorld, AContactCarriesTheVelocitiesFromBeforeTheImpact)
{
    auto world = MakeWorld();
    world->SetCollisionResponse(1, 1, CPPhysicsWorld::kResponseImpulseCallback);
    std::vector<SPPhysicsContact> reports;
    world->SetCollisionCallback([&](const SPPhysicsContact& c) { reports.push_back(c); });
    CPPhysicsBody* rammer = AddBox(*world, Vec3(0, 0, 5), Vec3(1, 1, 1), 12.0f);
    // The 0.01 gap closes in the first step, since 24.4 / 150 ≈ 0.16.
    CPPhysicsBody* target = AddBox(*world, Vec3(1.01f, 0, 5), Vec3(1, 1, 1), 3.0f);
    rammer->SetCollisionID(1);
    target->SetCollisionID(1);
    rammer->SetVelocity(Vec3(24.4f, 0, 0));

    // Stops at the first report so that the step that found the touch is the one examined.
    for (int step = 0; step < 5 && reports.empty(); ++step)
        RunSteps(*world, 1);
    ASSERT_EQ(reports.size(), 1u);
    const bool rammerFirst = reports[0].bodyA == rammer;
    const Vec3 rammed = rammerFirst ? reports[0].velocityA : reports[0].velocityB;
    const Vec3 still = rammerFirst ? reports[0].velocityB : reports[0].velocityA;
    EXPECT_EQ(rammed.x, 24.4f);                  // gravity only adds its z
    EXPECT_EQ(still.x, 0.0f);
    // The body's own velocity, read after the step, is below the reported 24.4, so the report did
    // not take it from the body after the solver.
    EXPECT_LT(rammer->GetVelocity().x, 20.0f) << "the body itself was slowed";
}

// Sensor starts and lines are given in the body's frame and turned with it; hits are reported in
// world terms, the probe's own box is passed through, and depth is the length of the line beyond
// the hit.
TEST(PhysicsWorld, LineSensorsReportInTheOrderAddedAndPassTheirOwnBody)
{
    auto world = MakeWorld();
    AddGroundQuad(*world);
    CPPhysicsBody* probe = world->CreateAnimatedBody();
    probe->AddGeometry()->SetBoxSize(1, 1, 1);
    probe->UpdateBoundingInfo();
    probe->SetPos(Vec3(0, 0, 1));
    D3DXQUATERNION quarter;                       // +90 degrees about z: body x is world y
    const D3DXVECTOR3 up(0, 0, 1);
    D3DXQuaternionRotationAxis(&quarter, &up, float(M_PI / 2));
    probe->SetRotation(quarter);

    CPPhysicsBody* wall = world->CreateAnimatedBody();
    wall->AddGeometry()->SetBoxSize(1, 1, 1);
    wall->UpdateBoundingInfo();
    wall->SetPos(Vec3(-3, 0, 1));

    const struct { Vec3 start, line; float depth; Vec3 point, normal; } cases[] = {
        {{0, 0, 0}, {0, 0, -1.5f}, 0.5f, {0, 0, 0}, {0, 0, 1}},      // through its own box to the ground
        {{2, 0, 0}, {0, 0, -2.0f}, 1.0f, {0, 2, 0}, {0, 0, 1}},      // body x is world y
        {{0, 0, 0}, {0, 0, 1.0f}, 0.0f, {0, 0, 0}, {0, 0, 0}},       // nothing above
        {{0, 0, 0}, {0, 5, 0}, 2.5f, {-2.5f, 0, 1}, {1, 0, 0}},      // body y is world -x: the wall
        {{0, 0, 0}, {0, 0, 0}, 0.0f, {0, 0, 0}, {0, 0, 0}},          // no line
    };
    for (const auto& c : cases)
        probe->AddSensor()->SetLineSensor(c.start, c.line);
    world->Advance(kTestStep);

    ASSERT_EQ(probe->GetSensorCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const CPPhysicsSensor& s = *probe->GetSensor(i);
        const auto& c = cases[i];
        EXPECT_NEAR(s.GetDetectDepth(), c.depth, 0.01f) << "sensor " << i;
        EXPECT_NEAR(s.GetDetectContactPoint().distance(c.point), 0.0f, 0.01f) << "sensor " << i;
        EXPECT_NEAR(s.GetDetectNormal().distance(c.normal), 0.0f, 0.01f) << "sensor " << i;
        // The start reads back as given, in the body's frame.
        EXPECT_EQ(s.GetLinePos(), c.start);
    }
}

// An animated body keeps the pose set on it through the steps; gravity does not move it.
TEST(PhysicsWorld, KinematicBodyFollowsTheSetPoseAndDoesNotFall)
{
    auto world = MakeWorld();
    AddGroundQuad(*world);
    CPPhysicsBody* body = world->CreateAnimatedBody();
    body->AddGeometry()->SetBoxSize(2, 1, 1);
    body->UpdateBoundingInfo();
    D3DXQUATERNION q(0.1f, 0.2f, 0.3f, 0.9f);
    D3DXQuaternionNormalize(&q, &q);
    for (int i = 0; i < 5; ++i) {
        const Vec3 position(float(i), 2.0f * float(i), 3.0f);
        body->SetPos(position);
        body->SetRotation(q);
        RunSteps(*world, 10);
        EXPECT_NEAR(body->GetPos().distance(position), 0.0f, 1e-5f);
        const D3DXQUATERNION r = body->GetRotationQ();
        EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&r, &q)), 1.0f, 1e-5f);
    }
    // Its transform is the scene's matrix of the pose.
    D3DXMATRIX expected;
    D3DXMatrixRotationQuaternion(&expected, &q);
    const D3DXMATRIX m = body->GetTransform();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], expected.m[r][c], 1e-5f);
    // _43 is the z of the translation row; the last pose set has z 3.
    EXPECT_FLOAT_EQ(m._43, 3.0f);

    // A rigid box dropped on it rests on top.
    CPPhysicsBody* box = AddBox(*world, Vec3(4, 8, 5), Vec3(0.5f, 0.5f, 0.5f), 1.0f);
    body->SetRotation(D3DXQUATERNION(0, 0, 0, 1));
    RunSteps(*world, 300);
    EXPECT_NEAR(box->GetPos().z, 3.0f + 0.5f + 0.25f, 0.03f);
}

TEST(PhysicsWorld, ImpulseAtAPointSpinsTheBodyTheWayItIsPushed)
{
    // Gravity 0, so only the impulse moves the box.
    auto world = MakeWorld(0.0f);
    CPPhysicsBody* box = AddBox(*world, Vec3(0, 0, 0), Vec3(2, 2, 2), 3.0f);
    // Pushing the +x face along +y: momentum r x p = (0, 0, 1); the pushed point goes +y.
    box->ApplyImpulse(Vec3(0, 1, 0), Vec3(1, 0, 0));
    // Impulse 1 on mass 3 gives 1/3 along y; the point (1,0,0) gives r x p = (0,0,1).
    EXPECT_NEAR(box->GetVelocity().distance(Vec3(0, 1.0f / 3.0f, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(box->GetAngularMomentum().distance(Vec3(0, 0, 1)), 0.0f, 1e-5f);
    // ω = L / I = 0.5 about z, and ω x r at (1,0,0) adds 0.5 along y.
    EXPECT_NEAR(box->GetVelocityAtPoint(Vec3(1, 0, 0)).y, 1.0f / 3.0f + 0.5f, 1e-4f); // I = 2 about z

    RunSteps(*world, 30);
    const D3DXQUATERNION q = box->GetRotationQ();
    EXPECT_GT(q.z * q.w, 0.0f);                   // a positive turn about +z
    D3DXMATRIX turn;
    D3DXMatrixRotationQuaternion(&turn, &q);
    // After 30 steps (0.2 s) at 0.5 rad/s the turn is 0.1 rad, so _12 ≈ sin 0.1 ≈ 0.1.
    EXPECT_GT(turn._12, 0.05f);                   // the body's x axis leans towards +y
    const D3DXMATRIX m = box->GetTransform();
    EXPECT_NEAR(m._12, turn._12, 1e-5f);

    // A particle takes the push without turning; a motionless body ignores it.
    CPPhysicsBody* particle = world->CreateRigidParticle();
    particle->AddGeometry()->SetBoxSize(1, 1, 1);
    particle->UpdateBoundingInfo();
    particle->SetPos(Vec3(10, 0, 0));
    particle->ApplyImpulse(Vec3(0, 1, 0), Vec3(10.5f, 0, 0));
    // The impulse is applied 0.5 off the particle's centre yet gives it no spin.
    EXPECT_NEAR(particle->GetVelocity().y, 1.0f, 1e-5f);
    EXPECT_EQ(particle->GetAngularVelocity(), Vec3());
    // Mass 0: the impulse leaves it where it was.
    CPPhysicsBody* still = AddBox(*world, Vec3(-10, 0, 0), Vec3(1, 1, 1), 0.0f);
    still->ApplyImpulse(Vec3(0, 5, 0), Vec3(-10, 0, 0));
    RunSteps(*world, 10);
    EXPECT_EQ(still->GetPos(), Vec3(-10, 0, 0));
}

TEST(PhysicsWorld, AngularMomentumAndDampingAsSet)
{
    auto world = MakeWorld(0.0f);
    CPPhysicsBody* box = AddBox(*world, Vec3(0, 0, 0), Vec3(1, 2, 3), 2.0f);
    box->SetAngularMomentum(Vec3(0.5f, -0.25f, 1.0f));
    EXPECT_NEAR(box->GetAngularMomentum().distance(Vec3(0.5f, -0.25f, 1.0f)), 0.0f, 1e-5f);

    box->SetAngularMomentum(Vec3());
    box->SetLinearDamping(0.1f);
    box->SetVelocity(Vec3(10, 0, 0));
    world->Advance(kTestStep);
    // Going from 10 to 9 in a single 1/150 s step means the 0.1 is taken off once per step, not
    // scaled by the step length; gravity is 0, so nothing else changes x.
    EXPECT_NEAR(box->GetVelocity().x, 9.0f, 1e-4f);   // a tenth lost in the step
}

TEST(PhysicsWorld, ControllersRunAtTheirPeriodAndTheirForceActsEveryStep)
{
    auto world = MakeWorld();
    CPPhysicsBody* body = AddBox(*world, Vec3(0, 0, 10), Vec3(1, 1, 1), 2.0f);
    CountingController everyStep, everyThird;
    everyThird.firstForce = Vec3(0, 0, 2.0f * 25.8f);    // the body's weight, set once
    body->AddController(&everyStep, 0);
    body->AddController(&everyThird, 2);

    // 9 steps give the every-step controller 9 calls and the every-third one 3.
    RunSteps(*world, 9);
    EXPECT_EQ(everyStep.calls, 9);
    EXPECT_EQ(everyThird.calls, 3);
    EXPECT_FLOAT_EQ(everyStep.lastStep, kTestStep);
    RunSteps(*world, 141);
    // Had the force missed even the first step, the box would keep 25.8 / 150 ≈ 0.17 units/s
    // downwards and drift about 0.17 over the second; 1e-3 therefore needs the force from the
    // first step on.
    EXPECT_NEAR(body->GetPos().z, 10.0f, 1e-3f) << "the weight is carried in every step";

    body->SetActive(false);                       // resting bodies' controllers rest too
    RunSteps(*world, 5);
    // 150 is the count before `SetActive(false)`: the five steps add no calls.
    EXPECT_EQ(everyStep.calls, 150);
}

TEST(PhysicsWorld, BodyRemovedOrMovedInACallbackChangesAfterTheStep)
{
    auto world = MakeWorld();
    AddGroundQuad(*world);
    world->SetCollisionResponse(1, 1, CPPhysicsWorld::kResponseImpulseCallback);
    CPPhysicsBody* lower = AddBox(*world, Vec3(0, 0, 0.5f), Vec3(1, 1, 1), 1.0f);
    CPPhysicsBody* upper = AddBox(*world, Vec3(0, 0, 1.6f), Vec3(1, 1, 1), 1.0f);
    lower->SetCollisionID(1);
    upper->SetCollisionID(1);
    int calls = 0;
    Vec3 lowerSeenInCallback;
    world->SetCollisionCallback([&](const SPPhysicsContact& c) {
        ++calls;
        // bodyA and bodyB come in either order, so upper is picked out by identity.
        CPPhysicsBody* gone = c.bodyA == upper ? c.bodyA : c.bodyB;
        CPPhysicsBody* stays = c.bodyA == upper ? c.bodyB : c.bodyA;
        world->FreeBody(gone);
        stays->SetPos(Vec3(7, 0, 0.5f));
        EXPECT_EQ(world->CountLiveBodies(), 2) << "freed only after the step";
        EXPECT_GT(gone->GetPos().z, 1.0f) << "still readable inside the step";
        lowerSeenInCallback = stays->GetPos();
    });
    for (int i = 0; i < 150 && calls == 0; ++i)
        world->Advance(kTestStep);
    ASSERT_EQ(calls, 1);
    // Inside the callback the move to x 7 had not happened yet.
    EXPECT_NEAR(lowerSeenInCallback.x, 0.0f, 0.01f);
    EXPECT_EQ(world->CountLiveBodies(), 1);
    EXPECT_EQ(world->CountBodies(CPPhysicsBody::kRigid), 1);
    EXPECT_NEAR(lower->GetPos().x, 7.0f, 1e-5f);
}

namespace {

// Mixes the exact bit pattern of each body's position and rotation, in the vector's order, into
// one 64-bit value, so a difference in a single bit of any pose changes it.
uint64_t HashPoses(const std::vector<CPPhysicsBody*>& bodies)
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](float value) {
        uint32_t bits;
        // `memcpy` reads the float's bits without reading one type through a pointer of another.
        std::memcpy(&bits, &value, sizeof(bits));
        hash = (hash ^ bits) * 1099511628211ull;
    };
    for (const CPPhysicsBody* body : bodies) {
        const Vec3 p = body->GetPos();
        const D3DXQUATERNION q = body->GetRotationQ();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
            mix(v);
    }
    return hash;
}

// Builds the same scene from scratch on each call: 30 unit boxes in a slightly staggered column
// from z 0.6, 1.1 apart, which topples onto the ground; after 200 steps an off-centre push hits
// box 3, then 400 more steps run.
uint64_t RunScriptedScene()
{
    auto world = MakeWorld();
    AddGroundQuad(*world);
    world->SetCollisionResponse(1, 1, CPPhysicsWorld::kResponseImpulseCallback);
    int contacts = 0;
    world->SetCollisionCallback([&contacts](const SPPhysicsContact&) { ++contacts; });
    std::vector<CPPhysicsBody*> bodies;
    for (int i = 0; i < 30; ++i) {
        CPPhysicsBody* box = AddBox(*world, Vec3(0.1f * float(i % 3), 0.05f * float(i % 5), 0.6f + 1.1f * float(i)),
                                    Vec3(1, 1, 1), 1.0f);
        box->SetCollisionID(1);
        bodies.push_back(box);
    }
    RunSteps(*world, 200);
    bodies[3]->ApplyImpulse(Vec3(20, 5, 0), bodies[3]->GetPos() + Vec3(0, 0.3f, 0.2f));
    RunSteps(*world, 400);
    // The contact count is folded in so a run that reports a different number of touches also
    // differs.
    return HashPoses(bodies) ^ uint64_t(contacts);
}

}   // namespace

TEST(PhysicsWorld, SameScriptedSceneGivesTheSameState)
{
    // Two fresh worlds in one process must end bit for bit alike, so nothing a world leaves behind
    // may change the next one's result.
    EXPECT_EQ(RunScriptedScene(), RunScriptedScene());
}
