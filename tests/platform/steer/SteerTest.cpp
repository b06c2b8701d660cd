// The steering library against hand-computed forces and trajectories.
#include "core/PRandom.h"
#include "platform/steer/SimpleVehicle.h"
#include "platform/steer/SteerUtilities.h"

#include "support/VecExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using steer::SimpleVehicle;

namespace {

// Checks all three components, so a single NaN or infinity in any axis makes the force fail the
// pursuit tests below.
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A vehicle at position heading along forward (of unit length) at speed.
void Place(SimpleVehicle& v, const Vec3& position, const Vec3& forward, float speed)
{
    // Sets position first, then rebuilds the basis from forward, then sets speed. The speed acts
    // along that forward, so the seek, flee and pursuit tables count velocity as speed × forward.
    v.setPosition(position);
    v.regenerateOrthonormalBasisUF(forward);
    v.setSpeed(speed);
}

// Maps Rand() into [0, 1] by dividing by kRandMax. The wander test passes it as its random source,
// so its values follow from the SeedRand seed.
float Random01() { return static_cast<float>(Rand()) / kRandMax; }

} // namespace

TEST(Steer, ResetGivesTheLibraryDefaults)
{
    SimpleVehicle v;
    Place(v, Vec3(4, 5, 6), Vec3(1, 0, 0), 3);
    v.setMass(7);
    v.setWander(0.5f, -0.5f);
    // Position, basis, mass, speed and wander are all changed first, so each expectation below
    // shows a field that reset restored.
    v.reset();
    EXPECT_EQ(v.position(), Vec3::zero);
    EXPECT_EQ(v.forward(), Vec3(0, 1, 0));
    EXPECT_EQ(v.side(), Vec3(-1, 0, 0));
    EXPECT_EQ(v.up(), Vec3(0, 0, 1));
    EXPECT_EQ(v.mass(), 1.0f);
    EXPECT_EQ(v.speed(), 0.0f);
    EXPECT_EQ(v.radius(), 0.5f);
    EXPECT_EQ(v.maxForce(), 0.1f);
    EXPECT_EQ(v.maxSpeed(), 1.0f);
    EXPECT_EQ(v.wanderSide(), 0.0f);
    EXPECT_EQ(v.wanderUp(), 0.0f);
    EXPECT_EQ(v.smoothedPosition(), Vec3::zero);
}

TEST(Steer, SeekAndFleeForces)
{
    // The tables hold seek = target − position − velocity and flee = position − target − velocity.
    // In the second row, (1,5,0) − (1,1,0) − 2·(1,0,0) gives (−2,4,0), and (0,−4,0) − (2,0,0)
    // gives (−2,−4,0). On the target, both give only the cancelled velocity, (0,1,0).
    const struct { Vec3 position, forward; float speed; Vec3 target, seek, flee; } cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0, {3, 4, 0}, {3, 4, 0}, {-3, -4, 0}},
        {{1, 1, 0}, {1, 0, 0}, 2, {1, 5, 0}, {-2, 4, 0}, {-2, -4, 0}},
        {{0, 0, 2}, {0, -1, 0}, 1, {0, 0, 2}, {0, 1, 0}, {0, 1, 0}},   // on the target
    };
    for (const auto& c : cases) {
        SimpleVehicle v;
        Place(v, c.position, c.forward, c.speed);
        ExpectNear(v.steerForSeek(c.target), c.seek, "seek");
        ExpectNear(v.steerForFlee(c.target), c.flee, "flee");
    }
}

TEST(Steer, PursuitInTheNineCases)
{
    // The pursuer stands at the origin heading +y at speed 2; the quarry is 10 away and moves
    // at 1, so the direct travel time is 5 and the prediction 5 x the case's factor.
    const struct { Vec3 quarryAt, quarryForward; float uncappedTime; Vec3 uncapped, capped; } cases[] = {
        {{0, 10, 0}, {0, 1, 0}, 20.0f, {0, 28, 0}, {0, 11, 0}},           // ahead, same way: 4
        {{0, 10, 0}, {1, 0, 0}, 9.0f, {9, 8, 0}, {3, 8, 0}},              // ahead, across: 1.8
        {{0, 10, 0}, {0, -1, 0}, 4.25f, {0, 3.75f, 0}, {0, 5, 0}},        // ahead, head-on: 0.85
        {{10, 0, 0}, {0, 1, 0}, 5.0f, {10, 3, 0}, {10, 1, 0}},            // aside, same way: 1
        {{10, 0, 0}, {1, 0, 0}, 4.0f, {14, -2, 0}, {13, -2, 0}},          // aside, across: 0.8
        {{10, 0, 0}, {0, -1, 0}, 20.0f, {10, -22, 0}, {10, -5, 0}},       // aside, head-on: 4
        {{0, -10, 0}, {0, 1, 0}, 2.5f, {0, -9.5f, 0}, {0, -9.5f, 0}},     // behind, same way: 0.5
        {{0, -10, 0}, {1, 0, 0}, 10.0f, {10, -12, 0}, {3, -12, 0}},       // behind, across: 2
        {{0, -10, 0}, {0, -1, 0}, 10.0f, {0, -22, 0}, {0, -15, 0}},       // behind, opposite: 2
    };
    for (const auto& c : cases) {
        SimpleVehicle pursuer, quarry;
        Place(pursuer, Vec3::zero, Vec3(0, 1, 0), 2);
        Place(quarry, c.quarryAt, c.quarryForward, 1);
        // The pursuer stands at the origin, so the normalised quarry position is the unit offset
        // to the quarry. Its dot with forward separates the ahead, aside and behind rows.
        const Vec3 offset = c.quarryAt.normalize();
        EXPECT_FLOAT_EQ(5.0f * SimpleVehicle::pursuitTimeFactor(pursuer.forward().dot(offset),
                                                                pursuer.forward().dot(c.quarryForward)),
                        c.uncappedTime);
        // Each expected force is the predicted quarry position minus the pursuer's velocity
        // (0,2,0). In the first row, (0,10) + 20·(0,1) − (0,2) = (0,28). With the cap of 3 s,
        // (0,10) + 3·(0,1) − (0,2) = (0,11).
        ExpectNear(pursuer.steerForPursuit(quarry), c.uncapped, "uncapped");
        ExpectNear(pursuer.steerForPursuit(quarry, 3.0f), c.capped, "capped at 3 s");
        // A cap of 0 seeks the present position.
        ExpectNear(pursuer.steerForPursuit(quarry, 0.0f), c.quarryAt - Vec3(0, 2, 0), "capped at 0");
    }
}

TEST(Steer, PursuitWithoutDistanceOrSpeedGivesNoNaN)
{
    SimpleVehicle pursuer, quarry;
    Place(quarry, Vec3(3, 4, 0), Vec3(1, 0, 0), 2);

    Place(pursuer, Vec3(3, 4, 0), Vec3(0, 1, 0), 2);            // on the quarry
    Vec3 force = pursuer.steerForPursuit(quarry);
    EXPECT_TRUE(IsFinite(force));
    // With no offset, the force is just the negated own velocity, 2 along +y. The next case has a
    // speed of 0, so nothing is subtracted from the quarry position (3,4,0).
    ExpectNear(force, Vec3(0, -2, 0), "on the quarry: only the own velocity is cancelled");

    Place(pursuer, Vec3::zero, Vec3(0, 1, 0), 0);                // standing
    force = pursuer.steerForPursuit(quarry);
    ExpectNear(force, Vec3(3, 4, 0), "standing: seeks the present position");

    Place(pursuer, Vec3(3, 4, 0), Vec3(0, 1, 0), 0);             // both
    EXPECT_TRUE(IsFinite(pursuer.steerForPursuit(quarry)));
}

TEST(Steer, LowSpeedConeTurnsTheForceOntoForward)
{
    // At speed 0, a force off forward is turned onto +y with its length kept: 3 aside or behind
    // becomes (0,3,0). At 0.2 of the maximum speed of 1 and above, the force passes unchanged. A
    // zero force stays zero.
    const struct { const char* name; float speed; Vec3 force, want; } cases[] = {
        {"standing, force aside", 0.0f, {3, 0, 0}, {0, 3, 0}},
        {"standing, force behind", 0.0f, {0, -3, 0}, {0, 3, 0}},
        {"standing, force ahead", 0.0f, {0, 2, 0}, {0, 2, 0}},
        {"at a fifth of the maximum, any force", 0.2f, {0, -3, 0}, {0, -3, 0}},
        {"faster", 0.5f, {3, 0, 0}, {3, 0, 0}},
        {"standing, no force", 0.0f, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SimpleVehicle v;                          // maximum speed 1, heading +y
        v.setSpeed(c.speed);
        ExpectNear(v.adjustRawSteeringForce(c.force, 0.1f), c.want, c.name);
    }
    // Slightly moving: the cone is still almost closed (cosine 1 - 2 x 0.5^20).
    SimpleVehicle v;
    v.setSpeed(0.1f);
    const Vec3 adjusted = v.adjustRawSteeringForce(Vec3(2, 0, 0), 0.1f);
    EXPECT_NEAR(adjusted.length(), 2.0f, 1e-5f);
    // adjusted.y / 2 is the cosine between the force and forward. Its expected value, 1 −
    // 2·0.5^20, sits just under 1.
    EXPECT_NEAR(adjusted.y / 2.0f, 1.0f - 2.0f * std::pow(0.5f, 20.0f), 1e-6f);
    EXPECT_GT(adjusted.x, 0.0f);

    // A standing vehicle pushed sideways moves straight ahead; its side flips to forward x up.
    SimpleVehicle w;
    w.setMaxForce(10);
    // The sideways (3,0,0) is turned to (0,3,0). Mass 1 makes that the acceleration, and blending
    // at 0.4 keeps 1.2 of it. After 1 s the speed of 1.2 is clipped to 1, giving position (0,1,0).
    w.applySteeringForce(Vec3(3, 0, 0), 1.0f);
    ExpectNear(w.smoothedAcceleration(), Vec3(0, 1.2f, 0), "acceleration blended at 0.4");
    EXPECT_FLOAT_EQ(w.speed(), 1.0f);            // 1.2 clipped to the maximum
    ExpectNear(w.position(), Vec3(0, 1, 0), "position");
    ExpectNear(w.forward(), Vec3(0, 1, 0), "forward");
    ExpectNear(w.side(), Vec3(1, 0, 0), "side regenerated");
    ExpectNear(w.smoothedPosition(), Vec3(0, 0.06f, 0), "smoothed position");
}

TEST(Steer, SeekAndFleeTrajectories)
{
    // Maximum force and speed 1, steps of 0.5 s (acceleration smoothed at 0.4).
    struct Step { Vec3 position; float speed; Vec3 forward; };
    // In step 1, the force toward (0,10,0) is clipped to 1 and blended at 0.4, so the speed is
    // 0.4·0.5 = 0.2 and the position 0.1. In step 2, the acceleration blends to 0.4·1 + 0.6·0.4 =
    // 0.64, so the speed is 0.2 + 0.32 = 0.52 and the position 0.1 + 0.26 = 0.36.
    const Step seek[] = {
        {{0, 0.1f, 0}, 0.2f, {0, 1, 0}},
        {{0, 0.36f, 0}, 0.52f, {0, 1, 0}},
        {{0, 0.816f, 0}, 0.912f, {0, 1, 0}},
        {{0, 1.316f, 0}, 1.0f, {0, 1, 0}},
    };
    // From rest, the flee force points along −x and is turned onto forward by the low-speed cone.
    // Once moving, the heading swings toward −x.
    const Step flee[] = {                        // from (5, 0, 0): first straight ahead, then away
        {{0, 0.1f, 0}, 0.2f, {0, 1, 0}},
        {{-0.099980f, 0.258000f, 0}, 0.373953f, {-0.534720f, 0.845029f, 0}},
        {{-0.359941f, 0.449617f, 0}, 0.645900f, {-0.804957f, 0.593333f, 0}},
        {{-0.812885f, 0.661375f, 0}, 1.0f, {-0.905889f, 0.423516f, 0}},
    };
    for (int which = 0; which < 2; ++which) {
        SimpleVehicle v;
        v.setMaxForce(1);
        const Step* steps = which == 0 ? seek : flee;
        for (int i = 0; i < 4; ++i) {
            const Vec3 force = which == 0 ? v.steerForSeek(Vec3(0, 10, 0)) : v.steerForFlee(Vec3(5, 0, 0));
            v.applySteeringForce(force, 0.5f);
            const std::string what = std::string(which == 0 ? "seek" : "flee") + " step " + std::to_string(i + 1);
            ExpectNear(v.position(), steps[i].position, what);
            EXPECT_NEAR(v.speed(), steps[i].speed, 1e-4f) << what;
            ExpectNear(v.forward(), steps[i].forward, what);
            // Every force lies in the z = 0 plane, so the trajectory must stay exactly in it.
            EXPECT_EQ(v.position().z, 0.0f);
        }
    }
}

TEST(Steer, WanderWalksOnTheProjectGenerator)
{
    // The expected wander values below hold only for this seed and the project's Rand sequence.
    SeedRand(7);
    SimpleVehicle v;
    v.regenerateOrthonormalBasisUF(Vec3(0, 1, 0));   // side +x, up +z
    const struct { float side, up; } want[] = {
        {-0.597766f, 0.038032f}, {-0.640559f, -0.304147f}, {-0.672146f, -0.665517f},
    };
    for (const auto& w : want) {
        // With side +x and up +z, the force side·wanderSide + up·wanderUp reduces to (wanderSide,
        // 0, wanderUp).
        const Vec3 force = v.steerForWander(0.05f, Random01);     // steps of at most 0.6
        EXPECT_NEAR(v.wanderSide(), w.side, 1e-5f);
        EXPECT_NEAR(v.wanderUp(), w.up, 1e-5f);
        ExpectNear(force, Vec3(w.side, 0, w.up), "side x wanderSide + up x wanderUp", 1e-5f);
    }
    // A long step is held to [-1, 1].
    v.steerForWander(10.0f, [] { return 0.0f; });
    EXPECT_EQ(v.wanderSide(), -1.0f);
    EXPECT_EQ(v.wanderUp(), -1.0f);
}

TEST(Steer, AvoidsSphericalObstaclesAhead)
{
    SimpleVehicle v;                              // radius 0.5, heading +y
    v.setSpeed(1);
    // The corridor half-width is the vehicle radius 0.5 plus the obstacle radius 1, which is 1.5.
    // So a centre at x = 0.5 or −1 is in the path, and 1.6 is clear.
    const struct { const char* name; Vec3 center; Vec3 want; } cases[] = {
        {"ahead, off to the right", {0.5f, 3, 0}, {-0.5f, 0, 0}},
        {"ahead, off to the left", {-1, 2, 0}, {1, 0, 0}},
        {"behind", {0.5f, -3, 0}, {0, 0, 0}},
        {"beyond the look-ahead", {0.5f, 7, 0}, {0, 0, 0}},
        {"clear of the corridor", {1.6f, 3, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases)                  // look-ahead 5 s x 1 + radius 1 = 6
        ExpectNear(v.steerToAvoidObstacle({c.center, 1.0f}, 5.0f), c.want, c.name);

    const std::vector<steer::SphericalObstacle> several = {
        {{0.5f, 4, 0}, 1.0f}, {{5, 1, 0}, 1.0f}, {{-1, 2, 0}, 1.0f}, {{0, -2, 0}, 1.0f}};
    // (0,−2,0) is behind and (5,1,0) is clear of the corridor. Of the two ahead, (−1,2,0) is
    // nearer than (0.5,4,0), so the answer matches its single-obstacle case, (1,0,0).
    ExpectNear(v.steerToAvoidObstacles(several, 5.0f), Vec3(1, 0, 0), "the nearest ahead");
    ExpectNear(v.steerToAvoidObstacles({}, 5.0f), Vec3::zero, "none");
}

TEST(Steer, LimitMaxDeviationAngle)
{
    const float h = std::sqrt(0.5f);
    // The cosine h = √0.5 allows 45°. (2,0,0) lies 90° off +y, so it is turned to 45° with its
    // length 2 kept. (1,5,0) is already within the cone and comes back unchanged.
    ExpectNear(steer::limitMaxDeviationAngle(Vec3(2, 0, 0), h, Vec3(0, 1, 0)), Vec3(2 * h, 2 * h, 0), "45 degrees");
    ExpectNear(steer::limitMaxDeviationAngle(Vec3(1, 5, 0), h, Vec3(0, 1, 0)), Vec3(1, 5, 0), "inside");
    EXPECT_EQ(steer::clip(5, 0, 1), 1.0f);
    // A NaN value compares false with both bounds, and the expected result for it is 0.
    EXPECT_EQ(steer::intervalComparison(std::nanf(""), -1, 1), 0);
}
