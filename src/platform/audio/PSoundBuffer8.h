// PSoundBuffer8.h - a buffer of the DirectSound stand-in: the primary buffer (the output format
// and the way to the 3-D listener) or a secondary buffer holding one whole sound as a back-end
// voice. The buffer keeps a reference to its device.
//
// A secondary buffer's sound counts in the memory of whoever built it (CPMemoryCharge: the script
// whose step made it) until the buffer goes: its bytes and the back-end's copy of them.
#pragma once
#include "base/PMemoryCharge.h"
#include "platform/audio/IPAudioBackend.h"
#include "platform/audio/PDSRefCounted.h"

#include <vector>

class CPDirectSound8;

class CPSoundBuffer8 : public CPDSRefCounted<IDirectSoundBuffer> {
public:
    // desc has been checked by the device. A secondary buffer asks the back-end for a voice
    // (HasVoice tells whether it got one) and starts silent. Its bytes are charged to this
    // thread's builder first (std::bad_alloc when its caps refuse).
    CPSoundBuffer8(CPDirectSound8& device, const DSBUFFERDESC& desc);

    bool HasVoice() const { return m_voice != 0; }
    bool IsPrimary() const { return (m_flags & DSBCAPS_PRIMARYBUFFER) != 0; }
    bool Is3D() const { return (m_flags & DSBCAPS_CTRL3D) != 0; }
    int  GetVoice() const { return m_voice; }
    IPAudioBackend& GetBackend() const;
    DS3DBUFFER& Get3DParameters() { return m_3d; } // shared by every 3-D interface of the buffer

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                 DWORD* bytes2, DWORD flags) override;
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Restore() override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT GetFrequency(DWORD* frequency) override;

protected:
    ~CPSoundBuffer8() override;                  // gives the voice back, releases the device

private:
    HRESULT Intercept(EPDSCall call) const;
    bool IsLost() const;

    CPMemoryCharge       m_charge;               // first: taken before anything is made
    CPDirectSound8&      m_device;
    DWORD                m_flags;
    WAVEFORMATEX         m_format{};             // the sound's format (the output's when primary)
    std::vector<uint8_t> m_bytes;                // the sound; empty for the primary buffer
    int                  m_voice = 0;            // 0: none (primary, or refused)
    bool                 m_locked = false;
    bool                 m_looping = false;      // of the last Play
    LONG                 m_volume = DSBVOLUME_MAX;
    DWORD                m_frequency = 0;        // Hz; the format's rate until set
    DS3DBUFFER           m_3d;                   // 3-D buffers: the placement as last set
};
