// The sound cache and the sound device on the recording back-end: sharing, named sounds, the
// output format, the listener, failing start-up steps and the silent game.
#include "support/AudioFixture.h"
#include "Sound/NAudio.h"
#include "Sound/NSoundCache.h"
#include "Sound/PMusic.h"
#include "core/PConfig.h"

#include <algorithm>
#include <filesystem>

// Lookups of one name without force return the first sound even when another kind is asked;
// forcing makes a separate entry, so the cache holds two entries under one name.
TEST_F(CPSoundFixture, CacheSharesByNameUnlessForced)
{
    WriteWave("a.wav", 1, 22050, 16, std::string(10, '\0'));
    CNSoundCache cache(device);
    CPPtr<CNSound> first = cache.GetSound("a.wav", kSound3D, false);
    EXPECT_EQ(cache.GetSound("a.wav", kSound2D, false), first);   // the kind it was loaded with
    EXPECT_TRUE(first->Is3D());
    CPPtr<CNSound> own = cache.GetSound("a.wav", kSound2D, true);
    EXPECT_NE(own, first);
    EXPECT_EQ(cache.GetEntries().size(), 2u);
    EXPECT_EQ(cache.Find("a.wav"), first);       // the oldest entry
    EXPECT_FALSE(cache.Find("A.wav"));           // names count their case
    // Sounds the cache loads get its kMinDistance and kMaxDistance as their 3-D distance limits.
    const SPVoice3D& placement = Voice(first)->placement;
    EXPECT_EQ(placement.minDistance, CNSoundCache::kMinDistance);
    EXPECT_EQ(placement.maxDistance, CNSoundCache::kMaxDistance);
    // A missing file still gets a cache entry, a sound without a buffer, and the next request
    // returns that same object.
    CPPtr<CNSound> missing = cache.GetSound("none.wav", kSound2D, false);
    ASSERT_TRUE(missing);                        // cached, silent
    EXPECT_FALSE(missing->HasBuffer());
    EXPECT_EQ(cache.GetSound("none.wav", kSound2D, false), missing);
}

// UnloadAll stops playing sounds and empties the entries, and it logs only when there were entries
// to unload.
TEST_F(CPSoundFixture, UnloadAllStopsAndEmpties)
{
    WriteWave("a.wav", 1, 22050, 16, std::string(10, '\0'));
    CNSoundCache cache(device);
    cache.UnloadAll();
    EXPECT_TRUE(log.Lines().empty());            // nothing to say when empty
    CPPtr<CNSound> kept = cache.GetSound("a.wav", kSound2D, false);
    // The forced copy of a.wav loops, the missing b.wav still counts as an entry, and kept plays
    // once: three entries in all, the number the log reports.
    cache.GetSound("a.wav", kSound2D, true)->Play(0, DSBPLAY_LOOPING);
    cache.GetSound("b.wav", kSound2D, false);
    kept->Play(0, 0);
    log.Clear();
    cache.UnloadAll();
    EXPECT_TRUE(cache.GetEntries().empty());
    // The test still holds kept, so its stopping comes from UnloadAll itself, not from the sound
    // being freed.
    EXPECT_FALSE(kept->IsPlaying());
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "3 sounds found in memory\n");
    EXPECT_EQ(log.Lines()[1], "sounds unloaded from memory successfully\n");
}

// The checked output format is 8-bit stereo PCM at 22050 Hz: block align is 2 channels times 1
// byte = 2, and the byte rate is 2 times 22050.
TEST_F(CPAudioFixture, StartsWithTheConfiguredFormatAndTheNamedSounds)
{
    // No third field or "2d" makes a 2-D sound, "3D" and "3d" both make a 3-D one, a quoted name
    // keeps its semicolon, and a fourth field is ignored.
    Start("// engine and shots\n"
          "hum;hum.wav\n"
          "hum2;hum.wav;2d\n"
          "bang;bang.wav;3D\n"
          "\"quoted;name\";bang.wav;3d;ignored\n");
    const WAVEFORMATEX* format = backend.GetOutputFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format->nChannels, 2);
    EXPECT_EQ(format->nSamplesPerSec, 22050u);
    EXPECT_EQ(format->wBitsPerSample, 8);
    EXPECT_EQ(format->nBlockAlign, 2);
    EXPECT_EQ(format->nAvgBytesPerSec, 2u * 22050u);

    CPPtr<CNSound> hum = audio->GetSoundByName("hum");
    CPPtr<CNSound> hum2 = audio->GetSoundByName("hum2");
    ASSERT_TRUE(hum && hum2);
    EXPECT_NE(hum, hum2);                        // the same file twice: two sounds
    // Both play at once, so named sounds sharing a file do not share a buffer.
    hum->Play(0, DSBPLAY_LOOPING);
    hum2->Play(0, 0);
    EXPECT_TRUE(hum->IsPlaying() && hum2->IsPlaying());
    EXPECT_FALSE(hum->Is3D());
    EXPECT_TRUE(audio->GetSoundByName("bang")->Is3D());
    EXPECT_TRUE(audio->GetSoundByName("quoted;name")->Is3D());

    // An unknown name answers null and leaves an entry holding a null pointer; PlaySoundByName and
    // PlaySoundAt further down add none.
    EXPECT_FALSE(audio->GetSoundByName("unknown"));
    ASSERT_NE(audio->GetNamedSounds().Find("unknown"), nullptr); // left as an empty entry
    EXPECT_FALSE(*audio->GetNamedSounds().Find("unknown"));
    // Named sounds are made with the stored sound volume already applied; -437 millibels is what
    // 0.5 maps to.
    LONG volume = 0;
    hum->GetBuffer()->GetVolume(&volume);
    EXPECT_EQ(volume, -437);                     // the soundVolume setting, 0.5
}

// Init runs without Start, so with no sound list in the game folder the named map stays empty and
// the log names the path tried.
TEST_F(CPAudioFixture, AMissingSoundListIsNamedInTheLog)
{
    audio = new CNAudio;
    audio->Init(nullptr);
    EXPECT_FALSE(audio->GetSoundByName("hum"));
    EXPECT_TRUE(log.Contains("Sound: [Data\\Sounds\\Sounds.dat] cannot be read; no named sounds"));
}

// The files are written empty and then resized to 64 MB each. The cap counts file sizes in line
// order: hum plus big1 stays just above 64 MB, adding big2 passes 128 MB, so loading stops there
// and the later bang line is not loaded although it would fit.
TEST_F(CPAudioFixture, TheNamedSoundsHoldAtMost128MBOfWaveFilesTogether)
{
    for (const char* name : {"big1.wav", "big2.wav"})  // 64 MB each, sparse on the disk
        std::filesystem::resize_file(game.Write(std::string("Data/Sounds/") + name, ""), 64u << 20);
    Start("hum;hum.wav\nbig1;big1.wav\nbig2;big2.wav\nbang;bang.wav\n");
    EXPECT_TRUE(audio->GetSoundByName("hum"));
    EXPECT_NE(audio->GetNamedSounds().Find("big1"), nullptr) << "hum and big1 fit: 64 MB and a little";
    EXPECT_EQ(audio->GetNamedSounds().Find("big2"), nullptr) << "its file passes 128 MB together";
    EXPECT_EQ(audio->GetNamedSounds().Find("bang"), nullptr) << "no line after it loads";
    // The limit is reported once, for the line that crossed it, not once for each line left out.
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& line) { return line.find("more than 128 MB") != std::string::npos; }),
              1);
    EXPECT_TRUE(log.Contains("Sound: [Data\\Sounds\\Sounds.dat] the WAV files of its lines up to \"big2\" come to "
                             "more than 128 MB; no later named sound is loaded"));
}

TEST_F(CPAudioFixture, NamedSoundsPlayAndStopByName)
{
    Start("hum;hum.wav\n");
    CPPtr<CNSound> hum = audio->GetSoundByName("hum");
    audio->PlaySoundByName("hum", true);
    audio->PlaySoundByName("hum", true);
    EXPECT_EQ(Voice(hum)->plays, 1);             // already playing: keeps playing
    EXPECT_TRUE(Voice(hum)->looping);
    // The play cursor is moved first to show that StopSoundByName also rewinds, where a plain Stop
    // keeps the position.
    backend.SetVoicePosition(VoiceOf(hum), 10);
    audio->StopSoundByName("hum");
    EXPECT_FALSE(hum->IsPlaying());
    EXPECT_EQ(Voice(hum)->position, 0u);
    audio->PlaySoundByName("nothing", false);    // unknown: nothing, and no entry
    EXPECT_EQ(audio->GetNamedSounds().Find("nothing"), nullptr);
}

// PlaySoundAt sets a 3-D sound's position to the given point with zero velocity, replacing the
// earlier velocity of 1, 2, 3, and restarts it from the start without looping even while it plays.
TEST_F(CPAudioFixture, PlaySoundAtPlacesAndRestartsANamedSound)
{
    Start("bang;bang.wav;3d\nhum;hum.wav\n");
    CPPtr<CNSound> bang = audio->GetSoundByName("bang");
    bang->Set3DPosition(D3DVECTOR{0, 0, 0}, D3DVECTOR{1, 2, 3});
    bang->Play(0, 0);
    backend.SetVoicePosition(VoiceOf(bang), 10);
    audio->PlaySoundAt("bang", Vec3(4, 5, 6));
    const auto* voice = Voice(bang);
    EXPECT_EQ(voice->plays, 2) << "a playing sound starts again";
    EXPECT_EQ(voice->position, 0u) << "from the start";
    EXPECT_FALSE(voice->looping);
    EXPECT_EQ(voice->placement.position.x, 4.0f);
    EXPECT_EQ(voice->placement.position.z, 6.0f);
    EXPECT_EQ(voice->placement.velocity.y, 0.0f) << "standing still";
    audio->PlaySoundAt("hum", Vec3(1, 1, 1));    // a 2-D sound just plays
    EXPECT_TRUE(audio->GetSoundByName("hum")->IsPlaying());
    audio->PlaySoundAt("nothing", Vec3());       // unknown: nothing, and no entry
    EXPECT_EQ(audio->GetNamedSounds().Find("nothing"), nullptr);
}

// The first orientation argument becomes the listener's front and the second its top, so (0,1,0)
// and (0,0,1) arrive unchanged.
TEST_F(CPAudioFixture, ListenerTakesFrontAndTopByMeaning)
{
    Start("");
    audio->SetListenerPosition({1, 2, 3}, {0, 0, 0});
    audio->SetListenerOrientation({0, 1, 0}, {0, 0, 1});   // the car's forward and up
    const DS3DLISTENER* listener = backend.GetListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->vPosition.z, 3);
    EXPECT_EQ(listener->vOrientFront.y, 1);
    EXPECT_EQ(listener->vOrientTop.z, 1);
    EXPECT_EQ(listener->vOrientFront.z, 0);
}

// SetSound3DParams places a 3-D sound with a minimum distance of 40 without playing it; for a 2-D
// sound or a null pointer it makes no back-end call at all.
TEST_F(CPAudioFixture, ThreeDParametersGoOnlyToThreeDSounds)
{
    Start("hum;hum.wav\nbang;bang.wav;3d\n");
    CPPtr<CNSound> bang = audio->GetSoundByName("bang");
    CNAudio::SetSound3DParams(bang, {5, 6, 7}, {0, 0, 0});
    EXPECT_EQ(Voice(bang)->placement.position.y, 6);
    EXPECT_EQ(Voice(bang)->placement.minDistance, 40);
    EXPECT_FALSE(bang->IsPlaying());             // placing does not start it
    backend.ClearCallLog();
    CNAudio::SetSound3DParams(audio->GetSoundByName("hum"), {5, 6, 7}, {0, 0, 0});
    CNAudio::SetSound3DParams(CPPtr<CNSound>(), {5, 6, 7}, {0, 0, 0});
    EXPECT_TRUE(backend.GetCallLog().empty());
}

// The music object exists before Start, and SetMusicVolume still reaches it; SetSoundVolume stores
// the global and applies it to live named sounds, 0.25 giving -2214 millibels.
TEST_F(CPAudioFixture, VolumesAreStoredAndApplied)
{
    CPPtr<CPMusic> music(new CPMusic);
    Start("hum;hum.wav\n");
    audio->SetSoundVolume(0.25f);
    EXPECT_EQ(g_soundVolume, 0.25f);
    LONG volume = 0;
    audio->GetSoundByName("hum")->GetBuffer()->GetVolume(&volume);
    EXPECT_EQ(volume, -2214);
    audio->SetMusicVolume(0.75f);
    EXPECT_EQ(g_musicVolume, 0.75f);
    EXPECT_EQ(music->GetVolume(), 0.75f);
}

// A failing step stops the start-up there: no named sounds (they answer null, which every
// caller bears), and a sound cache only when the device and its level were had (step 58).
TEST_F(CPAudioFixture, EachFailingStartStepIsReportedAndStopsTheStartUp)
{
    // Each case fails one back-end call and expects the report to name its step; the after field
    // lets CreateSoundBuffer fail at its first call (step 71) or only at a later one (step 90).
    const struct { EPDSCall call; int after; int step; bool cache; } cases[] = {
        {EPDSCall::Create, 0, 57, false},
        {EPDSCall::SetCooperativeLevel, 0, 58, false},
        {EPDSCall::CreateSoundBuffer, 0, 71, true},
        {EPDSCall::SetFormat, 0, 81, true},
        {EPDSCall::CreateSoundBuffer, 1, 90, true},
        {EPDSCall::QueryInterface, 0, 91, true},
        {EPDSCall::GetListenerParameters, 0, 95, true},
    };
    for (const auto& c : cases) {
        log.Clear();
        backend.Fail(c.call, DSERR_GENERIC, 1, c.after);
        Start("hum;hum.wav\n");
        const std::string report = "DXError if Sound\\NAudio on line " + std::to_string(c.step);
        EXPECT_TRUE(log.Contains(report)) << c.step;
        EXPECT_FALSE(audio->GetSoundByName("hum")) << c.step << ": the named sounds are not read";
        // These calls run on the half-started audio object with no named sounds; they only have to
        // return.
        audio->PlaySoundByName("hum", true);
        audio->PlaySoundAt("hum", Vec3(1, 2, 3));
        audio->StopSoundByName("hum");
        audio->SetListenerPosition({1, 1, 1}, {0, 0, 0});
        audio->SetListenerOrientation({0, 1, 0}, {0, 0, 1});
        audio->SetSoundVolume(0.5f);
        // The cache exists only when Create and SetCooperativeLevel both succeeded, so in the
        // first two cases there is none; after later failures the cache still loads bang.wav on
        // request.
        EXPECT_EQ(CNSoundCache::GetInstance() != nullptr, c.cache) << c.step;
        EXPECT_EQ(bool(audio->GetSound("bang.wav", kSound3D, false)), c.cache) << c.step;
        // The audio object is deleted and released objects are flushed in each round, so the next
        // Start begins from nothing.
        audio->UnloadCachedSounds();
        delete audio;
        audio = nullptr;
        IPMMObject::DeleteReleasedObjects();
    }
}

// With SetCanOpen(false) the start logs DSERR_NODRIVER, makes no voice and keeps no cache; every
// call below must then do nothing, which the voice count of zero at the end confirms.
TEST_F(CPAudioFixture, WithoutAnOutputDeviceEverythingIsSilent)
{
    backend.SetCanOpen(false);
    Start("hum;hum.wav\nbang;bang.wav;3d\n");
    EXPECT_FALSE(audio->HasDevice());
    EXPECT_TRUE(log.Contains("DSERR_NODRIVER"));
    EXPECT_EQ(backend.GetVoiceCount(), 0);
    EXPECT_FALSE(audio->GetSoundByName("bang"));
    EXPECT_FALSE(audio->GetSound("bang.wav", kSound3D, false));
    EXPECT_EQ(CNSoundCache::GetInstance(), nullptr);
    CNAudio::SetSound3DParams(audio->GetSoundByName("bang"), {1, 2, 3}, {0, 0, 0});
    audio->PlaySoundByName("bang", true);
    audio->SetListenerOrientation({0, 1, 0}, {0, 0, 1});
    audio->SetSoundVolume(1.0f);
    audio->UnloadCachedSounds();
    EXPECT_EQ(backend.GetVoiceCount(), 0);
}

// For 2 channels of 16 bits the block align is 2 times 16/8 = 4 bytes and the byte rate 4 times
// 44100; plain PCM has no extra format bytes, so cbSize is 0.
TEST(PrimaryFormat, BlockAlignmentAndByteRate)
{
    const WAVEFORMATEX format = MakePrimaryFormat(2, 44100, 16);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.nAvgBytesPerSec, 4u * 44100u);
    EXPECT_EQ(format.cbSize, 0);
}

// The game folder the build made: every named sound loads into a buffer of its own kind.
TEST(ShippedSounds, EveryNamedSoundLoads)
{
    // The back end and the working directory are set to the recording back end and the built game
    // folder here and put back at the end.
    CPRecordingAudioBackend backend;
    SetAudioBackend(&backend);
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(KORSAVIA_GAME_DIR);
    {
        CPLogCapture log;
        CPConfig config;
        CNAudio audio;
        audio.Init(nullptr);
        // At least ten named sounds must come from the shipped list, each a non-null sound with a
        // buffer.
        EXPECT_GE(audio.GetNamedSounds().size(), 10u);
        for (const auto& entry : audio.GetNamedSounds()) {
            ASSERT_TRUE(entry.second) << entry.first;
            EXPECT_TRUE(entry.second->HasBuffer()) << entry.first;
        }
        EXPECT_TRUE(audio.GetSoundByName("explosion")->Is3D());
        EXPECT_FALSE(audio.GetSoundByName("motor_low")->Is3D());
        EXPECT_FALSE(log.Contains("DXError")) << log.Lines().front();
        // Named and cached sounds are let go before the audio object goes out of scope at the end
        // of the block.
        audio.ClearNamedSounds();
        audio.UnloadCachedSounds();
    }
    IPMMObject::DeleteReleasedObjects();
    std::filesystem::current_path(previous);
    SetAudioBackend(nullptr);
}
