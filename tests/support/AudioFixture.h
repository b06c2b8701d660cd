// AudioFixture.h - the game's audio on the sound fixture's recording device: fresh settings (at
// their defaults), two WAV files ("hum.wav" 8-bit, "bang.wav" 16-bit, 22050 Hz mono), and the
// audio that Start makes from a sound list. A test may write other waves before Start.
#pragma once
#include "Sound/NAudio.h"
#include "core/PConfig.h"
#include "support/SoundFixture.h"

#include <string>

class CPAudioFixture : public CPSoundFixture {
protected:
    void SetUp() override;                       // the settings and the two waves
    void TearDown() override;                    // the audio, the settings, then the device

    // Writes "Data/Sounds/Sounds.dat" with list and starts the audio (owned by the fixture).
    void Start(const std::string& list);

    CPConfig* config = nullptr;
    CNAudio*  audio = nullptr;
};
