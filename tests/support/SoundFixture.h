// SoundFixture.h - a temporary game folder with WAV files and a sound device on the recording
// back-end, so sounds can be made and their voices inspected.
#pragma once
#include "Sound/NSound.h"
#include "core/PPtr.h"
#include "platform/audio/PRecordingAudioBackend.h"
#include "support/FakePlatform.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

class CPSoundFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;                    // releases the device, sweeps, restores globals

    // Writes "Data/Sounds/<name>" as a PCM WAV of the format with the samples.
    void WriteWave(const std::string& name, int channels, int rate, int bits, const std::string& samples);
    // A sound of the device from "Data\Sounds\<name>"; the pointer holds it.
    CPPtr<CNSound> MakeSound(const std::string& name, int kind);
    // The recorded state of a sound's voice (null for a sound without a buffer).
    const CPRecordingAudioBackend::SPVoiceState* Voice(const CPPtr<CNSound>& sound);
    int VoiceOf(const CPPtr<CNSound>& sound);

    CPTempDir               game;
    CPFakePlatform          platform;             // no real sleeping
    CPLogCapture            log;
    CPRecordingAudioBackend backend;
    IDirectSound8*          device = nullptr;
};
