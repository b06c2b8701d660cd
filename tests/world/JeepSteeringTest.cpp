// The shipped jeep steered by its own script from the keyboard on the shipped level 1: a short
// press of the lock turns it by an amount a person can aim with, at speed and from standstill.
#include "JeepKeysFixture.h"

#include "physics/PPhysics.h"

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
