// POpenALBackend.h - the game's sound back-end: every voice is an OpenAL source with one buffer
// on the shared output (PALDevice.h).
//
// The platform's coordinates are left-handed (the listener's right is top x front); OpenAL's
// are right-handed (right is at x up). Every vector handed to OpenAL, the listener's and the
// sources', therefore has its z negated: one mirror applied to the whole scene keeps each sound
// on the side where the platform puts it, and maps the platform's head frame (front +z, top +y)
// onto OpenAL's (at -z, up +y), so head-relative sounds need no other treatment.
#pragma once
#include "platform/audio/IPAudioBackend.h"

#include <map>

// A vector of the platform's coordinates in OpenAL's.
D3DVECTOR ToOpenALAxes(const D3DVECTOR& v);

class CPOpenALBackend : public IPAudioBackend {
public:
    bool Open() override;
    void Close() override;

    int  CreateVoice(const WAVEFORMATEX& format, bool is3D) override;
    void DestroyVoice(int voice) override;
    void SetVoiceData(int voice, const void* bytes, DWORD size) override;
    void PlayVoice(int voice, bool looping) override;
    void SetVoiceLooping(int voice, bool looping) override;
    void PauseVoice(int voice) override;
    bool IsVoicePlaying(int voice) override;
    void SetVoicePosition(int voice, DWORD byteOffset) override;
    DWORD GetVoicePosition(int voice) override;
    void SetVoiceGain(int voice, float gain) override;
    void SetVoicePitch(int voice, float pitch) override;
    void SetVoice3D(int voice, const SPVoice3D& placement) override;
    void SetListener(const DS3DLISTENER& listener) override;

private:
    struct SPVoice {
        unsigned source = 0;
        unsigned buffer = 0;
        int      alFormat = 0;
        DWORD    frameBytes = 1;
        DWORD    rate = 0;
        bool     is3D = false;
    };
    SPVoice* Find(int voice);
    void Place(const SPVoice& voice, const SPVoice3D& placement);

    std::map<int, SPVoice> m_voices;
    int   m_nextVoice = 1;
    float m_rolloff = DS3D_DEFAULTROLLOFFFACTOR; // the listener's, for every 3-D source
};
