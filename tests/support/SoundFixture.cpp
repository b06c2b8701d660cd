#include "support/SoundFixture.h"

#include "platform/audio/PSoundBuffer8.h"
#include "support/WaveBytes.h"

void CPSoundFixture::SetUp()
{
    SetAudioBackend(&backend);
    SetSoundsVolume(1.0f);
    SetSoundsSpeed(1.0f);
    game.Write("Data/Sounds/keep", "");
    ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
}

void CPSoundFixture::TearDown()
{
    PauseSounds(false);
    IPMMObject::DeleteReleasedObjects();
    if (device)
        device->Release();
    SetAudioBackend(nullptr);
    SetSoundsVolume(0.0f);
    SetSoundsSpeed(1.0f);
}

void CPSoundFixture::WriteWave(const std::string& name, int channels, int rate, int bits,
                               const std::string& samples)
{
    game.Write("Data/Sounds/" + name, MakePcmWave(channels, rate, bits, samples));
}

CPPtr<CNSound> CPSoundFixture::MakeSound(const std::string& name, int kind)
{
    return CPPtr<CNSound>(new CNSound(device, "Data\\Sounds\\" + name, kind));
}

int CPSoundFixture::VoiceOf(const CPPtr<CNSound>& sound)
{
    auto* buffer = static_cast<CPSoundBuffer8*>(sound->GetBuffer());
    return buffer ? buffer->GetVoice() : 0;
}

const CPRecordingAudioBackend::SPVoiceState* CPSoundFixture::Voice(const CPPtr<CNSound>& sound)
{
    return backend.GetVoice(VoiceOf(sound));
}
