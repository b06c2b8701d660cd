// PRecordingAudioBackend.h - the test back-end: plays nothing, keeps every voice's state and a
// log of the calls, and fails or loses what a test asks it to.
//
// A voice "plays" from PlayVoice until PauseVoice, or until the test ends it with FinishVoice
// (a voice played once stops with its position back at 0; a looping voice goes on).
#pragma once
#include "platform/audio/IPAudioBackend.h"

#include <map>
#include <string>
#include <vector>

class CPRecordingAudioBackend : public IPAudioBackend {
public:
    struct SPVoiceState {
        WAVEFORMATEX         format{};
        bool                 is3D = false;
        std::vector<uint8_t> data;               // as last handed over
        bool                 playing = false;
        bool                 looping = false;
        DWORD                position = 0;       // bytes
        float                gain = 1.0f;
        float                pitch = 1.0f;
        SPVoice3D            placement;
        bool                 lost = false;
        int                  plays = 0;          // PlayVoice calls
    };

    // Opening: false makes DirectSoundCreate8 answer DSERR_NODRIVER (no output device).
    void SetCanOpen(bool canOpen) { m_canOpen = canOpen; }
    bool IsOpen() const { return m_openCount > 0; }
    // After `after` more calls of that kind have run, the next count answer result.
    void Fail(EPDSCall call, HRESULT result, int count = 1, int after = 0);
    // CreateVoice answers 0 (no voice left) from now on.
    void SetVoicesExhausted(bool exhausted) { m_exhausted = exhausted; }

    // The voice reached its end: one played once stops and rewinds; a looping one goes on.
    void FinishVoice(int voice);
    // Marks the voice lost; it stays lost for restoreFailures more RestoreVoice calls.
    void LoseVoice(int voice, int restoreFailures = 0);

    const SPVoiceState* GetVoice(int voice) const;
    int GetVoiceCount() const { return int(m_voices.size()); }
    int GetLastVoice() const { return m_nextVoice - 1; }
    const WAVEFORMATEX* GetOutputFormat() const { return m_hasOutput ? &m_output : nullptr; }
    const DS3DLISTENER* GetListener() const { return m_hasListener ? &m_listener : nullptr; }
    // "Name voice" lines of the calls that change a voice or the output, in order.
    const std::vector<std::string>& GetCallLog() const { return m_log; }
    void ClearCallLog() { m_log.clear(); }

    HRESULT Intercept(EPDSCall call) override;
    bool Open() override;
    void Close() override;
    void SetOutputFormat(const WAVEFORMATEX& format) override;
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
    bool IsVoiceLost(int voice) override;
    bool RestoreVoice(int voice) override;

private:
    SPVoiceState* Find(int voice);
    void Record(const char* call, int voice);

    std::map<int, SPVoiceState> m_voices;
    struct SPFault { HRESULT result; int count; int after; };
    std::map<EPDSCall, SPFault> m_faults;
    std::map<int, int> m_restoreFailures;
    std::vector<std::string> m_log;
    WAVEFORMATEX m_output{};
    DS3DLISTENER m_listener;
    bool m_hasOutput = false;
    bool m_hasListener = false;
    bool m_canOpen = true;
    bool m_exhausted = false;
    int  m_openCount = 0;
    int  m_nextVoice = 1;
};
