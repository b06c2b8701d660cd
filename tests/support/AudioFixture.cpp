/*
 * Sets up fresh settings and two short mono waves on the sound fixture's device, then starts the
 * audio from a written sound list.
 */
#include "support/AudioFixture.h"

void CPAudioFixture::SetUp()
{
    CPSoundFixture::SetUp();
    config = new CPConfig;
    WriteWave("hum.wav", 1, 22050, 8, std::string(64, '\x80'));
    WriteWave("bang.wav", 1, 22050, 16, std::string(64, '\0'));
}

void CPAudioFixture::TearDown()
{
    // Frees in the reverse order of creation: the audio, then the settings, then the device.
    delete audio;
    delete config;
    CPSoundFixture::TearDown();
}

void CPAudioFixture::Start(const std::string& list)
{
    game.Write("Data/Sounds/Sounds.dat", list);
    audio = new CNAudio;
    audio->Init(nullptr);
}
