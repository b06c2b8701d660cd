// The enemies' vehicle: a memory-managed library vehicle on a CPTransformation whose speed is
// 0 or its maximum speed, and what that does to a trajectory.
#include "AI/SimpleVehicle.h"
#include "core/PPtr.h"
#include "platform/steer/SimpleVehicle.h"
#include "support/VecExpect.h"

#include <gtest/gtest.h>

TEST(SimpleVehicle, SpeedIsZeroOrTheMaximum)
{
    CPPtr<SimpleVehicle> v(new SimpleVehicle);
    EXPECT_EQ(v->GetClassName(), "SimpleVehicle");
    EXPECT_EQ(v->GetTransformation().GetSide(), Vec3(-1, 0, 0));   // the library's reset frame
    v->setMaxSpeed(6);
    const struct { float stored, reported; } cases[] = {{0.01f, 6}, {0, 0}, {3, 6}, {-2, 6}, {9, 6}};
    for (const auto& c : cases) {
        v->setSpeed(c.stored);
        EXPECT_EQ(v->speed(), c.reported) << c.stored;
        EXPECT_EQ(v->storedSpeed(), c.stored);
    }
    v->setSpeed(0.01f);
    v->setForward(Vec3(0, 1, 0));
    ExpectNear(v->velocity(), Vec3(0, 6, 0), "velocity at the maximum");
    ExpectNear(v->predictFuturePosition(0.5f), Vec3(0, 3, 0), "prediction at the maximum");
}

TEST(SimpleVehicle, OverriddenSpeedOpensTheLowSpeedConeAtOnce)
{
    // Both start standing at the origin heading +y, maximum speed and force 6, and seek (10, 0, 0)
    // in steps of 0.1 s. After the first step both move at 0.24 straight ahead; the library
    // vehicle then still counts as slow and keeps its force on its forward, while the enemies'
    // reports its maximum speed, so its force turns it toward the target at once. Its forward
    // is the velocity divided by the maximum speed, not of unit length.
    SimpleVehicle enemy;
    steer::SimpleVehicle plain;
    for (steer::SimpleVehicleBase* v : {static_cast<steer::SimpleVehicleBase*>(&enemy),
                                        static_cast<steer::SimpleVehicleBase*>(&plain)}) {
        v->setMaxSpeed(6);
        v->setMaxForce(6);
    }
    struct Step { Vec3 position; float stored; Vec3 forward; };
    const Step enemySteps[] = {
        {{0, 0.024f, 0}, 0.24f, {0, 0.04f, 0}},
        {{0.023992f, 0.061767f, 0}, 0.447428f, {0.039986f, 0.062944f, 0}},
        {{0.086354f, 0.106711f, 0}, 0.768704f, {0.103937f, 0.074907f, 0}},
    };
    const Step plainSteps[] = {
        {{0, 0.024f, 0}, 0.24f, {0, 1, 0}},
        {{0, 0.0864f, 0}, 0.624f, {0, 1, 0}},
        {{0.000069f, 0.19584f, 0}, 1.094399f, {0.000634f, 1, 0}},
    };
    for (int i = 0; i < 3; ++i) {
        enemy.applySteeringForce(enemy.steerForSeek(Vec3(10, 0, 0)), 0.1f);
        plain.applySteeringForce(plain.steerForSeek(Vec3(10, 0, 0)), 0.1f);
        const std::string step = "step " + std::to_string(i + 1);
        ExpectNear(enemy.position(), enemySteps[i].position, "enemy " + step, 1e-5f);
        EXPECT_NEAR(enemy.storedSpeed(), enemySteps[i].stored, 1e-5f) << step;
        EXPECT_EQ(enemy.speed(), 6.0f) << step;
        ExpectNear(enemy.forward(), enemySteps[i].forward, "enemy forward " + step, 1e-5f);
        ExpectNear(plain.position(), plainSteps[i].position, "library " + step, 1e-5f);
        EXPECT_NEAR(plain.speed(), plainSteps[i].stored, 1e-5f) << step;
        ExpectNear(plain.forward(), plainSteps[i].forward, "library forward " + step, 1e-5f);
    }
    // The frame object holds what the library wrote.
    ExpectNear(enemy.GetTransformation().GetPosition(), enemySteps[2].position, "frame", 1e-5f);
}
