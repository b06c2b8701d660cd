// The game's own path, heard: the sound device and the music player on OpenAL Soft's loopback
// output (no sound card), with a named sound and a looping track made by the test.
#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "core/PConfig.h"
#include "platform/audio/PALDevice.h"
#include "support/LogCapture.h"
#include "support/LoopbackAudio.h"
#include "support/TempDir.h"
#include "support/WaveBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

double Heard(int frames) { return RootMeanSquare(RenderLoopback(frames)); }

} // namespace

TEST(RealAudio, NamedSoundAndLoopingMusicAreHeard)
{
    if (!CPALDevice::OpenLoopback(44100))
        GTEST_SKIP() << "OpenAL Soft offers no loopback device here";
    {
        CPTempDir game;
        CPLogCapture log;
        CPConfig config;
        game.Write("Data/Sounds/beep.wav", MakePcmWave(1, 22050, 16, SineSamples16(2205, 880.0, 22050)));
        game.Write("Data/Sounds/Sounds.dat", "beep;beep.wav\n");
        game.Write("Data/Music/loop.wav", MakePcmWave(1, 22050, 16, SineSamples16(4410, 220.0, 22050)));
        CPPtr<CPMusic> music(new CPMusic);
        CNAudio audio;
        audio.Init(nullptr);
        ASSERT_TRUE(audio.HasDevice());

        audio.PlaySoundByName("beep", false);
        EXPECT_GT(Heard(2048), 0.05 * CPALDevice::kMixGain);
        Heard(44100 / 5);                        // the beep (0.1 s) is over
        EXPECT_LT(Heard(1024), 1e-6);

        music->Play("loop.wav", true);           // 0.2 s, looping
        EXPECT_LT(Heard(1024), 1e-6);            // nothing until the player's next step
        double quietest = 1.0;
        for (int frame = 0; frame < 60; ++frame) {   // a second: five times round
            music->Execute();
            quietest = std::min(quietest, Heard(44100 / 60));
        }
        EXPECT_GT(quietest, 0.01);               // never fell silent between rounds
        music->Stop();
        Heard(2048);
        EXPECT_LT(Heard(1024), 1e-6);
        audio.ClearNamedSounds();
        audio.UnloadCachedSounds();
        music.Reset();
        IPMMObject::DeleteReleasedObjects();
    }
    CPALDevice::CloseLoopback();
}

// The tracks the build made decode and are heard.
TEST(RealAudio, ShippedTracksPlay)
{
    if (!CPALDevice::OpenLoopback(44100))
        GTEST_SKIP() << "OpenAL Soft offers no loopback device here";
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(KORSAVIA_GAME_DIR);
    for (const char* track : {"menu.wav", "level.wav"}) {
        CPPtr<CPMusic> music(new CPMusic);
        music->SetVolume(1.0f);
        music->Play(track, true);
        EXPECT_TRUE(music->IsLoaded()) << track;
        music->Execute();
        EXPECT_GT(Heard(44100 / 4), 0.01) << track;
        music.Reset();
        IPMMObject::DeleteReleasedObjects();
    }
    std::filesystem::current_path(previous);
    CPALDevice::CloseLoopback();
}
