// Real audio through OpenAL Soft without a sound card: a loopback output mixes on demand into
// memory, so the sounds' and the music's whole paths can be heard by the test.
#include "platform/audio/IPMusicStream.h"
#include "platform/audio/PALDevice.h"
#include "platform/audio/PDSound8.h"
#include "platform/audio/POpenALBackend.h"
#include "platform/audio/PVolumeLaw.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/WaveBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 44100;

struct SPLevels {
    double left = 0, right = 0;                  // root mean square of each channel
};

SPLevels Render(int frames)
{
    std::vector<float> samples(size_t(frames) * 2);
    CPALDevice::Render(samples.data(), frames);
    SPLevels levels;
    for (int i = 0; i < frames; ++i) {
        levels.left += samples[2 * i] * samples[2 * i];
        levels.right += samples[2 * i + 1] * samples[2 * i + 1];
    }
    levels.left = std::sqrt(levels.left / frames);
    levels.right = std::sqrt(levels.right / frames);
    return levels;
}

double Loudness(const SPLevels& l) { return l.left + l.right; }

// A loopback output and a sound device on the OpenAL back-end; skips when the library has no
// loopback devices.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CPALDevice::OpenLoopback(kRate))
            GTEST_SKIP() << "OpenAL Soft offers no loopback device here";
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
        device->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE);
    }
    void TearDown() override
    {
        for (IDirectSoundBuffer* buffer : buffers)
            buffer->Release();
        if (listener)
            listener->Release();
        if (device)
            device->Release();
        CPALDevice::CloseLoopback();
    }

    // A mono 16-bit buffer holding a 440 Hz tone of the given frames.
    IDirectSoundBuffer* Tone(int frames, bool is3D)
    {
        const std::string samples = SineSamples16(frames, 440.0, kRate);
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
        DSBUFFERDESC desc;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | (is3D ? DSBCAPS_CTRL3D : 0);
        desc.dwBufferBytes = DWORD(samples.size());
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        void* bytes = nullptr;
        DWORD locked = 0;
        buffer->Lock(0, desc.dwBufferBytes, &bytes, &locked, nullptr, nullptr, 0);
        std::copy(samples.begin(), samples.end(), static_cast<char*>(bytes));
        buffer->Unlock(bytes, locked, nullptr, 0);
        buffers.push_back(buffer);
        return buffer;
    }

    IDirectSound3DListener* Listener()
    {
        DSBUFFERDESC desc;
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        IDirectSoundBuffer* primary = nullptr;
        device->CreateSoundBuffer(&desc, &primary, nullptr);
        void* out = nullptr;
        primary->QueryInterface(IID_IDirectSound3DListener, &out);
        primary->Release();
        return listener = static_cast<IDirectSound3DListener*>(out);
    }

    IDirectSound8*                   device = nullptr;
    IDirectSound3DListener*          listener = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
};

} // namespace

TEST_F(LoopbackTest, ASoundIsHeardAndStopsWhenStopped)
{
    IDirectSoundBuffer* tone = Tone(kRate, false);
    EXPECT_LT(Loudness(Render(1024)), 1e-6);     // nothing plays yet
    tone->Play(0, 0, DSBPLAY_LOOPING);
    const SPLevels playing = Render(4096);
    EXPECT_GT(Loudness(playing), 0.1 * CPALDevice::kMixGain);
    EXPECT_NEAR(playing.left, playing.right, 0.01);  // a 2-D sound sits in the middle
    tone->Stop();
    EXPECT_LT(Loudness(Render(1024)), 1e-6);
}

TEST_F(LoopbackTest, PlayStopAndRewindKeepThePlatformRules)
{
    IDirectSoundBuffer* tone = Tone(kRate, false);
    tone->Play(0, 0, 0);
    Render(4410);
    DWORD position = 0;
    tone->GetCurrentPosition(&position, nullptr);
    EXPECT_GT(position, 0u);
    tone->Play(0, 0, 0);                         // playing: keeps its place
    DWORD again = 0;
    tone->GetCurrentPosition(&again, nullptr);
    EXPECT_GE(again, position);
    tone->Stop();
    Render(4410);
    tone->GetCurrentPosition(&again, nullptr);
    EXPECT_GE(again, position);                  // stopped where it was
    tone->SetCurrentPosition(0);
    tone->GetCurrentPosition(&again, nullptr);
    EXPECT_EQ(again, 0u);
    tone->Play(0, 0, 0);
    Render(kRate + 4410);                        // past its end: played once, over
    DWORD status = 1;
    tone->GetStatus(&status);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
}

TEST_F(LoopbackTest, VolumeLawLowersTheLevel)
{
    IDirectSoundBuffer* tone = Tone(kRate, false);
    tone->Play(0, 0, DSBPLAY_LOOPING);
    const double full = Loudness(Render(4096));
    tone->SetVolume(VolumeToMillibels(0.5f));    // -4.37 dB
    Render(2048);                                // the library glides to a new gain
    const double half = Loudness(Render(4096));
    EXPECT_NEAR(half / full, std::pow(10.0, -437.0 / 2000.0), 0.05);
}

// Which ear hears a sound to the listener's right, for listeners facing several ways. The
// right is top x front: with the game's car facing +y with +z up, that is -x.
TEST_F(LoopbackTest, ASoundOnTheRightIsLouderOnTheRight)
{
    Listener();
    const struct { const char* what; D3DVECTOR front, top, place; } cases[] = {
        {"platform default frame, +x", {0, 0, 1}, {0, 1, 0}, {5, 0, 0}},
        {"car facing +y, up +z", {0, 1, 0}, {0, 0, 1}, {-5, 0, 0}},
        {"start-up listener", {0, -1, 0}, {0, 0, 1}, {5, 0, 0}},
    };
    IDirectSoundBuffer* tone = Tone(kRate, true);
    void* out = nullptr;
    ASSERT_EQ(tone->QueryInterface(IID_IDirectSound3DBuffer, &out), DS_OK);
    auto* placed = static_cast<IDirectSound3DBuffer*>(out);
    tone->Play(0, 0, DSBPLAY_LOOPING);
    for (const auto& c : cases) {
        DS3DLISTENER params;
        listener->GetAllParameters(&params);
        params.vOrientFront = c.front;
        params.vOrientTop = c.top;
        ASSERT_EQ(listener->SetAllParameters(&params, DS3D_IMMEDIATE), DS_OK) << c.what;
        DS3DBUFFER sound;
        placed->GetAllParameters(&sound);
        sound.vPosition = c.place;
        sound.flMinDistance = 40;
        sound.flMaxDistance = 50;
        placed->SetAllParameters(&sound, DS3D_IMMEDIATE);
        Render(2048);                            // let the panning settle
        const SPLevels levels = Render(4096);
        EXPECT_GT(levels.right, 2.0 * levels.left) << c.what;
        sound.vPosition = {-c.place.x, -c.place.y, -c.place.z};
        placed->SetAllParameters(&sound, DS3D_IMMEDIATE);
        Render(2048);
        const SPLevels mirrored = Render(4096);
        EXPECT_GT(mirrored.left, 2.0 * mirrored.right) << c.what;
    }
    placed->Release();
}

TEST_F(LoopbackTest, DistanceBeyondTheMinimumAttenuates)
{
    Listener();
    IDirectSoundBuffer* tone = Tone(kRate, true);
    void* out = nullptr;
    tone->QueryInterface(IID_IDirectSound3DBuffer, &out);
    auto* placed = static_cast<IDirectSound3DBuffer*>(out);
    tone->Play(0, 0, DSBPLAY_LOOPING);
    DS3DBUFFER sound;
    placed->GetAllParameters(&sound);
    sound.flMinDistance = 40;
    sound.flMaxDistance = 50;
    double levels[3];
    const float distances[3] = {10, 45, 200};    // inside, between, beyond the maximum
    for (int i = 0; i < 3; ++i) {
        sound.vPosition = {0, 0, distances[i]};  // straight ahead
        placed->SetAllParameters(&sound, DS3D_IMMEDIATE);
        Render(2048);
        levels[i] = Loudness(Render(4096));
    }
    EXPECT_NEAR(levels[1] / levels[0], 40.0 / 45.0, 0.05);
    EXPECT_NEAR(levels[2] / levels[0], 40.0 / 50.0, 0.05);   // no further beyond the maximum
    placed->Release();
}

TEST_F(LoopbackTest, MusicStreamPlaysAGeneratedClipToItsEnd)
{
    CPTempDir game;
    CPLogCapture log;
    // Half a second of tone: several pieces of the stream.
    game.Write("Data/Music/clip.wav", MakePcmWave(1, 22050, 16, SineSamples16(11025, 330.0, 22050)));
    game.Write("Data/Music/text.wav", "no audio here");
    std::unique_ptr<IPMusicStream> stream = CreateMusicStream();
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->RenderFile("Data\\Music\\missing.wav"), VFW_E_NOT_FOUND);
    EXPECT_EQ(stream->RenderFile("Data\\Music\\text.wav"), VFW_E_UNSUPPORTED_STREAM);
    ASSERT_EQ(stream->RenderFile("data\\music\\CLIP.wav"), S_OK);
    ASSERT_EQ(stream->Run(), S_OK);
    int ends = 0;
    double heard = 0;
    for (int frame = 0; frame < 60; ++frame) {   // a second of 60 frames
        heard += Loudness(Render(kRate / 60));
        stream->Pump();
        long code = 0;
        while (stream->GetEvent(&code))
            ends += code == EC_COMPLETE;
    }
    EXPECT_GT(heard, 1.0);
    EXPECT_EQ(ends, 1);                          // told once
    int state = 0;
    stream->GetState(&state);
    EXPECT_EQ(state, kMusicStateRunning);        // until the owner stops it
    EXPECT_LT(Loudness(Render(1024)), 1e-6);

    stream->Stop();
    stream->Rewind();
    stream->SetVolume(0);
    stream->Run();
    const double full = Loudness(Render(4096));
    EXPECT_GT(full, 0.1 * CPALDevice::kMixGain);  // from the beginning again
    stream->SetVolume(VolumeToMillibels(0.0f));
    Render(2048);
    const double quiet = Loudness(Render(4096));
    EXPECT_NEAR(quiet / full, std::pow(10.0, -7000.0 / 2000.0), 0.01);
}
