// PDirectSound8.h - the DirectSound device of the stand-in: opens the back-end's output and
// makes the primary and secondary buffers on it.
#pragma once
#include "platform/audio/IPAudioBackend.h"
#include "platform/audio/PDSRefCounted.h"

class CPDirectSound8 : public CPDSRefCounted<IDirectSound8> {
public:
    // Opens the back-end's output; IsOpen tells whether that worked. The back-end must outlive
    // the device and its buffers.
    explicit CPDirectSound8(IPAudioBackend& backend);

    bool IsOpen() const { return m_open; }
    IPAudioBackend& GetBackend() const { return m_backend; }
    DWORD GetCooperativeLevel() const { return m_level; }
    DS3DLISTENER& GetListenerParameters() { return m_listener; } // shared by every listener

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, void* outer) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

    // A PCM format the buffers accept: 8 or 16 bits, 1 or 2 channels, a rate in the frequency
    // range, block alignment and byte rate that agree with them.
    static bool IsPlayableFormat(const WAVEFORMATEX& format);

protected:
    ~CPDirectSound8() override;                  // closes the output (buffers hold the device)

private:
    HRESULT CheckSecondary(const DSBUFFERDESC& desc) const;

    IPAudioBackend& m_backend;
    bool            m_open = false;
    DWORD           m_level = 0;                 // 0 until SetCooperativeLevel
    DS3DLISTENER    m_listener;                  // as last set
};
