// The shipped jeep steered by its own script from the keyboard on the shipped level 1: a short
// press of the lock turns it by an amount a person can aim with, at speed and from standstill.
#include "JeepKeysFixture.h"

#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "platform/physics/PPhysicsBody.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kDegree = 180.0f / radians::kPi;
constexpr float kTap = 0.3f;                     // a short press of a key, seconds
constexpr float kDelta = 0.03f;                  // the frame: ten of them make the tap
constexpr int kTapFrames = 10;
constexpr int kSettleFrames = 34;                // about a second after the release

class JeepSteeringTest : public JeepKeysFixture {
protected:
    // Degrees turned from the press of the lock to a second after its release, W kept as it was.
    float TurnOfATap(int lock)
    {
        const float before = Heading(*level->GetPlayer());
        keyboard.SetKey(lock, true);
        Passes(kTapFrames, kDelta);
        keyboard.SetKey(lock, false);
        Passes(kSettleFrames, kDelta);
        return std::fabs(std::remainder(Heading(*level->GetPlayer()) - before, 2.0f * radians::kPi)) * kDegree;
    }
};

}   // namespace

TEST_F(JeepSteeringTest, ATapOfTheLockTurnsLessAtSpeedThanFromStandstill)
{
    // The script's top speed is over the ground per game second; the physics runs kTimeScale
    // times faster than the game, so the car's own speed is that much less.
    const float topSpeed = gameData->FindByNameC("engine1")->carParameter1 / CPPhysics::kTimeScale;
    // Open ground between the first two checkpoints: nothing stands within 35 units of (-20, -40).
    for (int lock : {kKeyD, kKeyA}) {
        SCOPED_TRACE(lock == kKeyD ? "D" : "A");
        ReleaseDrivingKeys();
        PlaceRolling(-60.0f, -40.0f, 0.0f, topSpeed);
        keyboard.SetKey(kKeyW, true);
        Passes(40, kDelta);
        const float atSpeed = level->GetCarSpeed();
        const float speedTurn = TurnOfATap(lock);

        ReleaseDrivingKeys();
        PlaceRolling(-20.0f, -40.0f, 0.0f, 0.0f);
        Passes(32, kDelta);
        keyboard.SetKey(kKeyW, true);
        keyboard.SetKey(lock, true);
        const float before = Heading(*level->GetPlayer());
        Passes(kTapFrames, kDelta);
        ReleaseDrivingKeys();
        Passes(kSettleFrames, kDelta);
        const float standTurn =
            std::fabs(std::remainder(Heading(*level->GetPlayer()) - before, 2.0f * radians::kPi)) * kDegree;
        std::printf("%s: %.1f s of lock at speed %.1f turns %.1f deg; with W from standstill %.1f deg\n",
                    lock == kKeyD ? "D" : "A", double(kTap), double(atSpeed), double(speedTurn), double(standTurn));
        EXPECT_GT(atSpeed, 0.85f * topSpeed);
        EXPECT_GE(speedTurn, 15.0f) << "at speed";
        EXPECT_LE(speedTurn, 40.0f) << "at speed";
        EXPECT_GE(standTurn, 10.0f) << "from standstill";
    }
}

TEST_F(JeepSteeringTest, TheWayAheadStaysOnScreenThroughTurns)
{
    // Through a turn held a second each way and a row of short presses at speed, the ground
    // 12 units ahead of the car stays on the screen, clear of the display's bottom row.
    const float topSpeed = gameData->FindByNameC("engine1")->carParameter1 / CPPhysics::kTimeScale;
    ReleaseDrivingKeys();
    PlaceRolling(-40.0f, -40.0f, 0.0f, topSpeed);
    keyboard.SetKey(kKeyW, true);
    Passes(16, kDelta);
    const struct {
        int   key;
        int   frames;
    } presses[] = {{kKeyD, 34}, {0, 10}, {kKeyA, 34}, {0, 10}, {kKeyD, 10}, {0, 10}, {kKeyA, 10}, {0, 10}, {kKeyD, 10}, {0, 34}};
    float left = 1.0f, right = 0.0f, lowest = 0.0f;
    for (const auto& press : presses) {
        if (press.key)
            keyboard.SetKey(press.key, true);
        for (int frame = 0; frame < press.frames; ++frame) {
            Pass(kDelta);
            const CPGameObject& car = *level->GetPlayer();
            const Vec3 ahead = car.GetPosition() + CPLevel::ForwardAxis(car) * 12.0f;
            D3DXVECTOR2 at;
            ASSERT_TRUE(level->GetCamera()->GetRenderCamera()->ToScreenFraction(D3DXVECTOR3(ahead.x, ahead.y, 0.0f), at));
            left = std::min(left, at.x);
            right = std::max(right, at.x);
            lowest = std::max(lowest, at.y);
        }
        if (press.key)
            keyboard.SetKey(press.key, false);
    }
    std::printf("the way ahead: from %.2f to %.2f across the screen, lowest %.2f down\n", double(left), double(right),
                double(lowest));
    EXPECT_GT(left, 0.1f);
    EXPECT_LT(right, 0.9f);
    EXPECT_LT(lowest, 0.8f);
}

// W with the lock from a car that stands or still rolls backward: the car drives off forward
// and turns; the script's back-off, which frees a car held at its nose, must not mistake the
// moment the throttle takes to turn a backward roll round for a car pressed against something.
TEST_F(JeepSteeringTest, WWithTheLockDrivesOffForwardFromStandstillAndFromReversing)
{
    for (bool reversing : {false, true}) {
        SCOPED_TRACE(reversing ? "reversing" : "standing");
        ReleaseDrivingKeys();
        PlaceRolling(-40.0f, -40.0f, 0.0f, 0.0f);
        Passes(32, kDelta);
        if (reversing) {
            keyboard.SetKey(kKeyS, true);
            Passes(34, kDelta);
            keyboard.SetKey(kKeyS, false);
        }
        keyboard.SetKey(kKeyW, true);
        keyboard.SetKey(kKeyD, true);
        float along = 0.0f;                      // the car's speed along its nose at the end
        for (int frame = 0; frame < 50; ++frame) {
            Pass(kDelta);
            const CPGameObject& car = *level->GetPlayer();
            const CPPhysicsBody* body = CPPhysicData::For(level->GetPlayer().Get())->GetRigidBody();
            along = body->GetVelocity().dot(CPLevel::ForwardAxis(car));
        }
        EXPECT_GT(along, 1.0f) << "after 1.5 s of W and D the car rolls forward";
    }
}
