// Sounds on the recording back-end: buffers and their data, the volume law and the speed
// factor, play, stop and rewind, 3-D placement, lost buffers and silent sounds.
#include "support/SoundFixture.h"
#include "support/CappedPayer.h"
#include "platform/audio/PVolumeLaw.h"
#include "support/WaveBytes.h"

#include <cmath>
#include <memory>
#include <new>

TEST_F(CPSoundFixture, LoadsTheWholeFileIntoItsBuffer)
{
    WriteWave("a.wav", 1, 22050, 8, "\x10\x20\x30\x40");
    CPPtr<CNSound> sound = MakeSound("a.wav", kSound2D);
    ASSERT_TRUE(sound->HasBuffer());
    EXPECT_EQ(sound->GetBufferSize(), 4u);
    EXPECT_EQ(sound->GetBaseFrequency(), 22050u);
    EXPECT_EQ(Voice(sound)->data, std::vector<uint8_t>({0x10, 0x20, 0x30, 0x40}));
    EXPECT_FALSE(Voice(sound)->is3D);
    EXPECT_FALSE(sound->Is3D());
    EXPECT_EQ(GetLiveSounds().back(), sound.Get());
}

// A sound made during a script's step counts in that script's memory while it lives: its bytes
// and the back end's copy of them; past the cap it is not made (as operator new fails).
TEST_F(CPSoundFixture, ASoundCostsItsBuilderItsBytesAndTheBackEndsCopy)
{
    constexpr size_t kBytes = 6000;
    WriteWave("a.wav", 1, 22050, 8, std::string(kBytes, '\x40'));
    auto payer = std::make_shared<SPCappedPayer>(3 * kBytes);
    CPPtr<CNSound> sound;
    {
        CPMemoryBuilder builder(payer);
        sound = MakeSound("a.wav", kSound2D);
        EXPECT_EQ(payer->used, 2 * kBytes);
        EXPECT_THROW(MakeSound("a.wav", kSound2D), std::bad_alloc) << "a second one passes the cap";
        EXPECT_EQ(payer->used, 2 * kBytes);
    }
    ASSERT_TRUE(sound->HasBuffer());
    sound.Reset();
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(payer->used, 0u) << "given back when it goes";
}

TEST_F(CPSoundFixture, SoundsWithoutBufferDoNothing)
{
    WriteWave("stereo.wav", 2, 22050, 16, std::string(8, '\0'));
    game.Write("Data/Sounds/text.wav", "not a wave");
    const struct { const char* file; int kind; } cases[] = {
        {"missing.wav", kSound2D},
        {"text.wav", kSound2D},
        {"stereo.wav", kSound3D},                // 3-D sounds must be mono
    };
    for (const auto& c : cases) {
        log.Clear();
        CPPtr<CNSound> sound = MakeSound(c.file, c.kind);
        EXPECT_FALSE(sound->HasBuffer()) << c.file;
        EXPECT_TRUE(log.Contains("DXError if Sound\\NSound on line 37")) << c.file;
        EXPECT_TRUE(log.Contains(std::string("Data\\Sounds\\") + c.file)) << c.file;
        EXPECT_EQ(log.Contains(std::string("Sound: [Data\\Sounds\\") + c.file + "] cannot be read as a wave file"),
                  c.file != std::string("stereo.wav"))
            << c.file;
        EXPECT_EQ(sound->Play(0, DSBPLAY_LOOPING), S_OK) << c.file;
        EXPECT_FALSE(sound->IsPlaying()) << c.file;
        EXPECT_EQ(sound->ApplyVolume(), S_OK) << c.file;
        sound->Stop();
        sound->Rewind();
        sound->Set3DPosition({1, 2, 3}, {0, 0, 0});
        for (CNSound* live : GetLiveSounds())
            EXPECT_NE(live, sound.Get()) << c.file;
    }
    CNSound silent(nullptr, "Data\\Sounds\\stereo.wav", kSound2D); // no device: silent, no message
    EXPECT_FALSE(silent.HasBuffer());
}

TEST(VolumeLaw, MillibelsFromTheSetting)
{
    const struct { float v; int32_t mB; } cases[] = {
        {1.0f, 0}, {0.75f, -27}, {0.5f, -437}, {0.25f, -2214}, {0.0f, -7000},
        {1.5f, 0},                               // above 1 is full volume, not quieter
        {-0.2f, -7000}, {NAN, -7000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeToMillibels(c.v), c.mB) << c.v;
    EXPECT_FLOAT_EQ(MillibelsToGain(0), 1.0f);
    EXPECT_NEAR(MillibelsToGain(-2000), 0.1f, 1e-6f);
}

TEST_F(CPSoundFixture, SoundVolumeReachesEveryLiveSound)
{
    WriteWave("a.wav", 1, 22050, 16, std::string(100, '\0'));
    CPPtr<CNSound> first = MakeSound("a.wav", kSound2D);
    CPPtr<CNSound> second = MakeSound("a.wav", kSound3D);
    SetSoundsVolume(0.5f);
    for (const CPPtr<CNSound>& sound : {first, second}) {
        LONG volume = 0;
        sound->GetBuffer()->GetVolume(&volume);
        EXPECT_EQ(volume, -437);
        EXPECT_NEAR(Voice(sound)->gain, std::pow(10.0f, -437.0f / 2000.0f), 1e-6f);
    }
    CPPtr<CNSound> later = MakeSound("a.wav", kSound2D);   // a new sound takes the volume too
    LONG volume = 0;
    later->GetBuffer()->GetVolume(&volume);
    EXPECT_EQ(volume, -437);
}

TEST_F(CPSoundFixture, PlayStopRewindKeepThePlatformRules)
{
    WriteWave("a.wav", 1, 22050, 16, std::string(1000, '\0'));
    CPPtr<CNSound> sound = MakeSound("a.wav", kSound2D);
    const int voice = VoiceOf(sound);
    EXPECT_EQ(sound->Play(0, 0), DS_OK);
    EXPECT_TRUE(sound->IsPlaying());
    backend.SetVoicePosition(voice, 400);        // it has played a while
    EXPECT_EQ(sound->Play(0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Voice(sound)->plays, 1);           // a playing sound keeps playing...
    EXPECT_TRUE(Voice(sound)->looping);          // ...and takes the new looping flag
    EXPECT_EQ(Voice(sound)->position, 400u);
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(Voice(sound)->position, 400u);     // stopping keeps the position
    sound->Rewind();
    EXPECT_EQ(Voice(sound)->position, 0u);
    sound->Play(0, 0);
    backend.FinishVoice(voice);
    EXPECT_FALSE(sound->IsPlaying());            // played once: over
    sound->Play(0, 0);
    EXPECT_EQ(Voice(sound)->plays, 3);
}

TEST_F(CPSoundFixture, SpeedFactorTakesEffectAtTheNextPlay)
{
    WriteWave("a.wav", 1, 22050, 16, std::string(100, '\0'));
    CPPtr<CNSound> playing = MakeSound("a.wav", kSound2D);
    CPPtr<CNSound> idle = MakeSound("a.wav", kSound2D);
    playing->Play(0, DSBPLAY_LOOPING);
    SetSoundsSpeed(0.5f);
    DWORD frequency = 0;
    playing->GetBuffer()->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 22050u);                // already playing: unchanged
    EXPECT_FLOAT_EQ(Voice(playing)->pitch, 1.0f);
    idle->Play(0, 0);
    idle->GetBuffer()->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 11025u);
    EXPECT_FLOAT_EQ(Voice(idle)->pitch, 0.5f);
    LONG volume = 1;
    idle->GetBuffer()->GetVolume(&volume);
    EXPECT_EQ(volume, 0);                        // the volume stays as it was
}

TEST_F(CPSoundFixture, RefusedFrequencyIsReportedAndNothingPlays)
{
    WriteWave("a.wav", 1, 22050, 16, std::string(100, '\0'));
    CPPtr<CNSound> sound = MakeSound("a.wav", kSound2D);
    backend.Fail(EPDSCall::SetFrequency, DSERR_INVALIDPARAM);
    EXPECT_EQ(sound->Play(0, 0), S_OK);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_TRUE(log.Contains("DXError if Sound\\NSound on line 156"));
    EXPECT_TRUE(log.Contains("DSERR_INVALIDPARAM") || log.Contains("E_INVALIDARG"));
}

TEST_F(CPSoundFixture, ThreeDSoundsArePlacedAndTwoDSoundsAreNot)
{
    WriteWave("a.wav", 1, 22050, 16, std::string(100, '\0'));
    CPPtr<CNSound> placed = MakeSound("a.wav", kSound3D);
    CPPtr<CNSound> flat = MakeSound("a.wav", kSound2D);
    ASSERT_TRUE(placed->Is3D());
    EXPECT_TRUE(Voice(placed)->is3D);
    EXPECT_EQ(Voice(placed)->placement.mode, DS3DMODE_NORMAL);
    placed->Set3DPosition({1, 2, 3}, {4, 5, 6});
    placed->Set3DDistances(40, 50);
    const SPVoice3D& p = Voice(placed)->placement;
    EXPECT_EQ(p.position.x, 1);
    EXPECT_EQ(p.position.z, 3);
    EXPECT_EQ(p.velocity.y, 5);
    EXPECT_EQ(p.minDistance, 40);
    EXPECT_EQ(p.maxDistance, 50);
    EXPECT_EQ(p.position.y, 2);                  // distances kept the position
    backend.ClearCallLog();
    flat->Set3DPosition({1, 2, 3}, {0, 0, 0});
    flat->Set3DDistances(1, 2);
    EXPECT_TRUE(backend.GetCallLog().empty());
    CPPtr<CNSound> odd = MakeSound("a.wav", 2); // neither kind: a plain sound
    EXPECT_FALSE(odd->Is3D());
}

TEST_F(CPSoundFixture, LostBufferIsRestoredRefilledAndRewound)
{
    WriteWave("a.wav", 1, 8000, 8, "\x01\x02\x03\x04");
    CPPtr<CNSound> sound = MakeSound("a.wav", kSound2D);
    const int voice = VoiceOf(sound);
    backend.SetVoicePosition(voice, 2);
    backend.LoseVoice(voice, 1);                 // gives the memory back at the second try
    EXPECT_EQ(sound->Play(0, 0), DS_OK);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(Voice(sound)->data, std::vector<uint8_t>({1, 2, 3, 4}));
    EXPECT_EQ(Voice(sound)->position, 0u);
    EXPECT_FALSE(platform.calls.empty());        // it waited 10 ms between tries
    EXPECT_EQ(platform.calls.front(), "sleep 10");

    backend.LoseVoice(voice, 1000);              // never comes back: the sound gives up
    platform.calls.clear();
    EXPECT_EQ(sound->Play(0, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(platform.calls.size(), 100u);
}

TEST_F(CPSoundFixture, TruncatedDataPlaysWhatIsThere)
{
    game.Write("Data/Sounds/cut.wav",
               MakeRiff({{"fmt ", PcmFormatBytes(1, 8000, 8)}, {"data", "\x05\x06\x07\x08", 5000}}));
    CPPtr<CNSound> sound = MakeSound("cut.wav", kSound2D);
    ASSERT_TRUE(sound->HasBuffer());
    EXPECT_EQ(Voice(sound)->data, std::vector<uint8_t>({5, 6, 7, 8}));
}

// The game's pause: what played goes on from where it stopped, looping as before; what the
// paused game starts meanwhile waits (a loop) or is left out (a single play); a sound stopped in
// the pause stays stopped; the screen over the pause plays its own sounds.
TEST_F(CPSoundFixture, ThePauseHoldsTheGamesSoundsAndTheResumeGoesOn)
{
    WriteWave("a.wav", 1, 22050, 16, std::string(1000, '\0'));
    CPPtr<CNSound> engine = MakeSound("a.wav", kSound2D), blast = MakeSound("a.wav", kSound3D);
    CPPtr<CNSound> idle = MakeSound("a.wav", kSound2D), shot = MakeSound("a.wav", kSound2D);
    CPPtr<CNSound> growl = MakeSound("a.wav", kSound2D), click = MakeSound("a.wav", kSound2D);
    engine->Play(0, DSBPLAY_LOOPING);
    blast->Play(0, 0);
    growl->Play(0, DSBPLAY_LOOPING);
    backend.SetVoicePosition(VoiceOf(blast), 400);

    PauseSounds(true);
    EXPECT_TRUE(AreSoundsPaused());
    for (const CPPtr<CNSound>& sound : {engine, blast, growl})
        EXPECT_FALSE(sound->IsPlaying()) << "silent in the pause";
    idle->Play(0, DSBPLAY_LOOPING);              // the car let go of the throttle in the pause
    shot->Play(0, 0);
    growl->Stop();
    click->PlayOverPause(0, 0);
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_FALSE(shot->IsPlaying());
    EXPECT_TRUE(click->IsPlaying()) << "the pause screen's own sound";

    PauseSounds(false);
    EXPECT_FALSE(AreSoundsPaused());
    const struct { const char* name; const CPPtr<CNSound>& sound; bool playing, looping; } after[] = {
        {"engine", engine, true, true}, {"blast", blast, true, false}, {"idle", idle, true, true},
        {"shot", shot, false, false},   {"growl", growl, false, true},
    };
    for (const auto& a : after) {
        EXPECT_EQ(a.sound->IsPlaying(), a.playing) << a.name;
        if (a.playing) {
            EXPECT_EQ(Voice(a.sound)->looping, a.looping) << a.name;
        }
    }
    EXPECT_EQ(Voice(blast)->position, 400u) << "from where it stopped";
}
