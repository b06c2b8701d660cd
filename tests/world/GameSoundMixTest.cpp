// The game's sounds as a player hears them from the real jeep on "level1", on OpenAL Soft's
// loopback output (no sound card): the pause holds them, also the engine sound the car's script
// switches to when the throttle is let go in the pause, and they go on after it; and with the
// sound volume at 100 % the busiest mix the game can make (every named sound at once, at the
// car) stays below full scale while still loud.
#include "LevelRunFixture.h"

#include "platform/input/PInjectedInputBackend.h"
#include "support/LoopbackAudio.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kKeyW = 0x11;                      // "forward" in the shipped Actions.cfg

class GameSoundMixTest : public LevelRunFixture {
protected:
    GameSoundMixTest()
    {
        m_heard = true;
        m_gameScripts = true;
    }
    void SetUp() override
    {
        LevelRunFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        level = StartPlayedLevel("level1");
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(audio->HasDevice());
    }
    void TearDown() override
    {
        PauseSounds(false);
        LevelRunFixture::TearDown();
    }
    // What a tenth of a second sounds like, after a fiftieth for the library's glide to a change.
    static double Heard()
    {
        RenderLoopback(kHeardRate / 50);
        return RootMeanSquare(RenderLoopback(kHeardRate / 10));
    }

    CPInjectedInputBackend keyboard;             // installed before the input task starts
    CPLevel*               level = nullptr;
};

}   // namespace

TEST_F(GameSoundMixTest, ThePauseSilencesTheEngineAndTheResumeBringsItBack)
{
    keyboard.SetKey(kKeyW, true);                // driving: the engine's driving loop
    Passes(48);
    const double driving = Heard();
    EXPECT_GT(driving, 0.01) << "the engine is heard";

    PauseSounds(true);                           // the pause (the game's clock stands still)
    keyboard.SetKey(kKeyW, false);               // let go in the pause: the car's script idles it
    Passes(8, 0.0f);
    EXPECT_LT(Heard(), 1e-4) << "nothing of the game is heard in the pause";

    PauseSounds(false);
    Passes(2);
    EXPECT_GT(Heard(), 0.01) << "the engine idles after the pause";
}

TEST_F(GameSoundMixTest, TheBusiestMixStaysBelowFullScale)
{
    const Vec3 at = level->GetPlayer()->GetPosition();
    D3DVECTOR where{at.x, at.y, at.z}, still{};
    int playing = 0;
    for (const auto& [name, sound] : audio->GetNamedSounds()) {
        if (!sound)
            continue;
        CNAudio::SetSound3DParams(sound, where, still);
        sound->Play(0, DSBPLAY_LOOPING);
        ++playing;
    }
    EXPECT_GT(playing, 40) << "the named sounds of Sounds.dat";
    float peak = 0.0f;
    for (int tenth = 0; tenth < 20; ++tenth)
        for (float s : RenderLoopback(kHeardRate / 10))
            peak = std::max(peak, std::fabs(s));
    RecordProperty("MixPeak", std::to_string(peak));
    EXPECT_LT(peak, 1.0f) << "the mix clips";
    EXPECT_GT(peak, 0.25f) << "and is still loud";
}
