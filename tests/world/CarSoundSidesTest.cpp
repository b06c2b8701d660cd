// The level's 3-D sounds heard from the car, on OpenAL Soft's loopback output (no sound card):
// the listener follows the real jeep on "level1", so a sound on the car's right as the picture
// shows it (up x forward: the south of a car facing east) is louder in the right channel, and
// one on its left in the left channel.
#include "LevelRunFixture.h"

#include "platform/audio/PALDevice.h"

#include <cmath>

namespace {

class CarSoundSidesTest : public LevelRunFixture {
protected:
    CarSoundSidesTest() { m_heard = true; }

    struct SPLevels {
        double left = 0, right = 0;              // root mean square of each channel
    };

    static SPLevels Heard(int frames)
    {
        std::vector<float> samples(size_t(frames) * 2);
        CPALDevice::Render(samples.data(), frames);
        SPLevels levels;
        for (int i = 0; i < frames; ++i) {
            levels.left += double(samples[2 * i]) * samples[2 * i];
            levels.right += double(samples[2 * i + 1]) * samples[2 * i + 1];
        }
        levels.left = std::sqrt(levels.left / frames);
        levels.right = std::sqrt(levels.right / frames);
        return levels;
    }

    // An explosion 8 units to the car's side (+1 right, -1 left), after the level's frame has
    // placed the listener; what the two channels heard of its first tenth of a second.
    SPLevels ExplosionBeside(float side)
    {
        Pass();
        const CPPtr<CPPlayer> car = CPLevel::GetInstance()->GetPlayer();
        const Vec3 at = car->GetPosition() + RightOf(*car) * (8.0f * side);
        audio->PlaySoundAt("explosion", at);
        Heard(kHeardRate / 50);                  // the library glides to the new panning
        const SPLevels levels = Heard(kHeardRate / 10);
        audio->GetSoundByName("explosion")->Stop();
        return levels;
    }
};

}   // namespace

TEST_F(CarSoundSidesTest, ASoundOnTheCarsRightIsHeardOnTheRight)
{
    CPLevel* level = StartShippedLevel("level1");
    ASSERT_TRUE(level);
    ASSERT_TRUE(audio->HasDevice());
    for (const char* engine : {"motor_low", "motor_med", "motor_high"})
        audio->GetSoundByName(engine)->Stop();   // only the explosion is heard
    EXPECT_GT(RightOf(*level->GetPlayer()).y, 0.95f) << "the car faces east: south is on its right";

    const SPLevels right = ExplosionBeside(1.0f);
    EXPECT_GT(right.right, 0.01);
    EXPECT_GT(right.right, 2.0 * right.left) << "a sound on the car's right is heard on the right";
    const SPLevels left = ExplosionBeside(-1.0f);
    EXPECT_GT(left.left, 0.01);
    EXPECT_GT(left.left, 2.0 * left.right) << "a sound on the car's left is heard on the left";
}
