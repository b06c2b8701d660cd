// The shipped jeep's triggers on the shipped level 1, pressed through the input task from an
// injected keyboard at a fixed frame delta: a key pressed and let go between two frames (a tap
// on a slow machine, where a person's tap lasts one frame) still fires one shot or drops one
// mine, as a key held across frames does, and no more; let go and pressed again between two
// frames, it goes on firing.
#include "LevelRunFixture.h"

#include "platform/input/PInjectedInputBackend.h"

#include <cmath>
#include <functional>

namespace {

constexpr int kLCtrl = 0x1D;                     // "fire" in the shipped Actions.cfg
constexpr int kSpace = 0x39;                     // "drop_mine"

class JeepTriggerTapTest : public LevelRunFixture {
protected:
    void SetUp() override
    {
        m_gameScripts = true;
        LevelRunFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        level = StartPlayedLevel("level1");   // the demo player's car: a gun and mines
        ASSERT_NE(level, nullptr);
        car = level->GetPlayer().Get();
        ASSERT_TRUE(car->IsMineFitted());
        ASSERT_GE(car->GetCurrentSlot(), 0);
    }

    // The key down and up again between two passes (both changes reach the input task in one
    // read), then frames more passes.
    void Tap(int code, int frames)
    {
        keyboard.SetKey(code, true);
        keyboard.SetKey(code, false);
        Passes(frames);
    }
    // The key held for frames passes, then let go for one more.
    void Hold(int code, int frames)
    {
        keyboard.SetKey(code, true);
        Passes(frames);
        keyboard.SetKey(code, false);
        Pass();
    }
    // Whole shots or mines a fall of a charge stands for (each costs shot cost / capacity of a
    // full load).
    static int Spent(float before, float after, int shotCost, int capacity, float bullets)
    {
        return int(std::lround((before - after) * float(capacity) * bullets / float(shotCost)));
    }
    int ShotsBy(const std::function<void()>& press)
    {
        const float before = car->GetCurrentCharge();
        press();
        const SPWeaponInfo& gun = car->Weapons().GetWeapon();
        return Spent(before, car->GetCurrentCharge(), gun.shotCost, gun.capacity, car->GetBulletsFactor());
    }
    int MinesBy(const std::function<void()>& press)
    {
        const float before = car->GetMineCharge();
        press();
        const SPMineInfo& mine = car->GetMine();
        return Spent(before, car->GetMineCharge(), mine.shotCost, mine.capacity, car->GetBulletsFactor());
    }

    CPInjectedInputBackend keyboard;             // installed before the input task starts
    CPLevel*               level = nullptr;
    CPPlayer*              car = nullptr;
};

} // namespace

TEST_F(JeepTriggerTapTest, ATapBetweenTwoFramesFiresOnceAndDropsOneMine)
{
    EXPECT_EQ(ShotsBy([&] { Tap(kLCtrl, 8); }), 1) << "a tap of fire";
    EXPECT_FALSE(car->Weapons().IsWeaponTriggered()) << "the trigger is let go after the tap";
    EXPECT_EQ(MinesBy([&] { Tap(kSpace, 8); }), 1) << "a tap of the mine key";
    EXPECT_FALSE(car->IsMineTriggered());

    // A press held for a frame acts the same; a held one goes on.
    EXPECT_EQ(ShotsBy([&] { Hold(kLCtrl, 1); }), 1);
    EXPECT_GT(ShotsBy([&] { Hold(kLCtrl, 32); }), 1) << "held for a second the gun keeps firing";
}

// Fire let go and pressed again between two frames, whether it was held before or pressed in the
// same moment: the key is down, so the gun goes on firing.
TEST_F(JeepTriggerTapTest, FireLetGoAndPressedAgainBetweenTwoFramesGoesOnFiring)
{
    for (bool heldBefore : {true, false}) {
        SCOPED_TRACE(heldBefore ? "held, let go and pressed again" : "pressed, let go and pressed again");
        if (heldBefore) {
            keyboard.SetKey(kLCtrl, true);
            Passes(4);
        }
        const int shots = ShotsBy([&] {
            if (!heldBefore)
                keyboard.SetKey(kLCtrl, true);
            keyboard.SetKey(kLCtrl, false);
            keyboard.SetKey(kLCtrl, true);
            Passes(16);
        });
        EXPECT_TRUE(car->Weapons().IsWeaponTriggered()) << "the key is held";
        EXPECT_GT(shots, 2) << "half a second of a gun firing eight a second";
        keyboard.SetKey(kLCtrl, false);
        Passes(8);
    }
}
