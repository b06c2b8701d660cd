/*
 * Runs a DirectSound buffer on top of a back-end voice. The constructor charges memory, takes a
 * voice and hands it a silent copy of the bytes. Lock gives out pointers into m_bytes, and Unlock
 * sends the whole array back to the voice while keeping its play state. Playing, position and loss
 * are always asked of the back-end; only the looping flag, volume and frequency are cached here.
 * Most calls first ask Intercept, so a test can inject a failure.
 */
#include "platform/audio/PSoundBuffer8.h"

#include "platform/audio/PDirectSound8.h"
#include "platform/audio/PSound3DBuffer8.h"
#include "platform/audio/PSound3DListener8.h"
#include "platform/audio/PVolumeLaw.h"

#include <algorithm>
#include <cstring>

namespace {

// The output format a primary buffer reports before any SetFormat: 8 bits, stereo, 22050 Hz.
WAVEFORMATEX DefaultPrimaryFormat()
{
    // nBlockAlign is 2 channels x 1 byte = 2, and nAvgBytesPerSec is 2 x 22050 = 44100.
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 8;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 2 * 22050;
    return format;
}

// 8-bit PCM samples are unsigned and centred on 0x80; wider samples are signed, so their silence
// is 0.
uint8_t SilenceByte(const WAVEFORMATEX& format) { return format.wBitsPerSample == 8 ? 0x80 : 0; }

} // namespace

// The charge is twice the sound's size, one copy here and one in the back-end, and 0 for the
// primary buffer. m_charge is built first, so if it throws, the device has not yet been AddRef'd.
CPSoundBuffer8::CPSoundBuffer8(CPDirectSound8& device, const DSBUFFERDESC& desc)
    : m_charge(CPMemoryCharge::FromBuilder((desc.dwFlags & DSBCAPS_PRIMARYBUFFER) ? 0 : 2 * size_t(desc.dwBufferBytes))),
      m_device(device), m_flags(desc.dwFlags)
{
    m_device.AddRef();
    if (IsPrimary()) {
        m_format = DefaultPrimaryFormat();
        return;
    }
    // Everything but the trailing cbSize is copied, so any extra format bytes are ignored.
    std::memcpy(&m_format, desc.lpwfxFormat, sizeof(WAVEFORMATEX) - sizeof(WORD));
    m_format.cbSize = 0;
    m_frequency = m_format.nSamplesPerSec;
    m_voice = GetBackend().CreateVoice(m_format, Is3D());
    // When the back-end refuses a voice, the buffer stays with no bytes and no voice; HasVoice
    // then reports false.
    if (!m_voice)
        return;
    // The voice starts with silence, and a 3-D voice also gets the default placement held in m_3d.
    m_bytes.assign(desc.dwBufferBytes, SilenceByte(m_format));
    GetBackend().SetVoiceData(m_voice, m_bytes.data(), DWORD(m_bytes.size()));
    if (Is3D())
        GetBackend().SetVoice3D(m_voice, ToVoice3D(m_3d));
}

CPSoundBuffer8::~CPSoundBuffer8()
{
    if (m_voice)
        GetBackend().DestroyVoice(m_voice);
    m_device.Release();
}

IPAudioBackend& CPSoundBuffer8::GetBackend() const { return m_device.GetBackend(); }

HRESULT CPSoundBuffer8::Intercept(EPDSCall call) const { return GetBackend().Intercept(call); }

// A buffer without a voice is never lost.
bool CPSoundBuffer8::IsLost() const { return m_voice && GetBackend().IsVoiceLost(m_voice); }

HRESULT CPSoundBuffer8::QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (const HRESULT fault = Intercept(EPDSCall::QueryInterface); FAILED(fault))
        return fault;
    // Without DSBCAPS_CTRL3D neither 3-D interface is given out, and that applies to the primary
    // buffer's listener too.
    if (!Is3D())
        return DSERR_NOINTERFACE;
    if (iid == IID_IDirectSound3DBuffer && !IsPrimary()) {
        *out = static_cast<IDirectSound3DBuffer*>(new CPSound3DBuffer8(*this));
        return DS_OK;
    }
    if (iid == IID_IDirectSound3DListener && IsPrimary()) {
        *out = static_cast<IDirectSound3DListener*>(new CPSound3DListener8(m_device));
        return DS_OK;
    }
    return DSERR_NOINTERFACE;
}

HRESULT CPSoundBuffer8::SetFormat(const WAVEFORMATEX* format)
{
    // Intercept runs here before any argument checks, so even a bad call spends a planned fault.
    if (const HRESULT fault = Intercept(EPDSCall::SetFormat); FAILED(fault))
        return fault;
    if (!IsPrimary())
        return DSERR_INVALIDCALL;
    if (m_device.GetCooperativeLevel() < DSSCL_PRIORITY)
        return DSERR_PRIOLEVELNEEDED;
    if (!format)
        return DSERR_INVALIDPARAM;
    if (!CPDirectSound8::IsPlayableFormat(*format))
        return DSERR_BADFORMAT;
    std::memcpy(&m_format, format, sizeof(WAVEFORMATEX) - sizeof(WORD));
    m_format.cbSize = 0;
    GetBackend().SetOutputFormat(m_format);
    return DS_OK;
}

HRESULT CPSoundBuffer8::GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written)
{
    // Either pointer may be null, but not both. written always receives sizeof(WAVEFORMATEX).
    if (!format && !written)
        return DSERR_INVALIDPARAM;
    if (format) {
        if (size < sizeof(WAVEFORMATEX))
            return DSERR_INVALIDPARAM;
        *format = m_format;
    }
    if (written)
        *written = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT CPSoundBuffer8::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                             DWORD* bytes2, DWORD flags)
{
    if (!part1 || !bytes1)
        return DSERR_INVALIDPARAM;
    *part1 = nullptr;
    *bytes1 = 0;
    if (part2)
        *part2 = nullptr;
    if (bytes2)
        *bytes2 = 0;
    // The outputs are cleared before the fault check, so a failed Lock never leaves stale pointers
    // behind.
    if (const HRESULT fault = Intercept(EPDSCall::Lock); FAILED(fault))
        return fault;
    if (IsPrimary())
        return DSERR_PRIOLEVELNEEDED;
    if (IsLost())
        return DSERR_BUFFERLOST;
    const DWORD size = DWORD(m_bytes.size());
    // With DSBLOCK_ENTIREBUFFER the size argument is ignored. With DSBLOCK_FROMWRITECURSOR the
    // offset becomes the voice position, since the write cursor here equals the play cursor.
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    if (flags & DSBLOCK_FROMWRITECURSOR)
        offset = GetBackend().GetVoicePosition(m_voice);
    // Only one lock can be open at a time. A buffer without a voice has size 0, so every Lock on
    // it fails here.
    if (m_locked || offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // For example, with size 1000, offset 800 and bytes 300, the first piece is the 200 bytes from
    // 800 and the second is the first 100 bytes.
    const DWORD first = std::min(bytes, size - offset);
    if (first < bytes && (!part2 || !bytes2))
        return DSERR_INVALIDPARAM;               // the range wraps: two pieces are needed
    *part1 = m_bytes.data() + offset;
    *bytes1 = first;
    if (first < bytes) {
        *part2 = m_bytes.data();
        *bytes2 = bytes - first;
    }
    m_locked = true;
    return DS_OK;
}

HRESULT CPSoundBuffer8::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2)
{
    // The arguments are ignored: the whole of m_bytes is sent again, whatever part was written.
    if (!m_locked)
        return DSERR_INVALIDCALL;
    m_locked = false;
    // The voice takes the whole sound again; a playing voice goes on from where it was.
    IPAudioBackend& backend = GetBackend();
    // Playing and position are read before SetVoiceData, because handing over data may stop and
    // rewind the voice, as the recording back-end does.
    const bool playing = backend.IsVoicePlaying(m_voice);
    const DWORD position = backend.GetVoicePosition(m_voice);
    backend.SetVoiceData(m_voice, m_bytes.data(), DWORD(m_bytes.size()));
    backend.SetVoicePosition(m_voice, position);
    if (playing)
        backend.PlayVoice(m_voice, m_looping);
    return DS_OK;
}

HRESULT CPSoundBuffer8::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    if (const HRESULT fault = Intercept(EPDSCall::Play); FAILED(fault))
        return fault;
    if (IsPrimary() || reserved != 0)
        return DSERR_INVALIDPARAM;
    if (IsLost())
        return DSERR_BUFFERLOST;
    // The looping flag is kept for Unlock's replay and for GetStatus.
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    IPAudioBackend& backend = GetBackend();
    // A voice that is already playing only has its looping flag changed and keeps its position; a
    // stopped voice starts from its current position.
    if (backend.IsVoicePlaying(m_voice))
        backend.SetVoiceLooping(m_voice, m_looping);
    else
        backend.PlayVoice(m_voice, m_looping);
    return DS_OK;
}

HRESULT CPSoundBuffer8::Stop()
{
    // Stop only pauses, so the position is kept and the next Play resumes from it. Stop never
    // calls Intercept.
    if (m_voice)
        GetBackend().PauseVoice(m_voice);
    return DS_OK;
}

HRESULT CPSoundBuffer8::SetCurrentPosition(DWORD position)
{
    if (IsPrimary())
        return DSERR_INVALIDCALL;
    if (IsLost())
        return DSERR_BUFFERLOST;
    if (position >= m_bytes.size())
        return DSERR_INVALIDPARAM;
    // The position is rounded down to a whole block: with nBlockAlign 4, a position of 1003
    // becomes 1000.
    GetBackend().SetVoicePosition(m_voice, position - position % m_format.nBlockAlign);
    return DS_OK;
}

HRESULT CPSoundBuffer8::GetCurrentPosition(DWORD* play, DWORD* write)
{
    if (!play && !write)
        return DSERR_INVALIDPARAM;
    // The play and write cursors are the same value here.
    const DWORD position = m_voice ? GetBackend().GetVoicePosition(m_voice) : 0;
    if (play)
        *play = position;
    if (write)
        *write = position;
    return DS_OK;
}

HRESULT CPSoundBuffer8::GetStatus(DWORD* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    *status = 0;
    if (!m_voice)
        return DS_OK;
    // A lost buffer reports only BUFFERLOST, never PLAYING as well.
    if (IsLost()) {
        *status = DSBSTATUS_BUFFERLOST;
        return DS_OK;
    }
    if (GetBackend().IsVoicePlaying(m_voice))
        *status = DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT CPSoundBuffer8::Restore()
{
    if (!IsLost())
        return DS_OK;
    // The back-end may refuse several times, and each refusal answers DSERR_BUFFERLOST.
    if (!GetBackend().RestoreVoice(m_voice))
        return DSERR_BUFFERLOST;
    // A restored buffer's memory is new: its bytes are gone until the owner fills it again.
    std::fill(m_bytes.begin(), m_bytes.end(), SilenceByte(m_format));
    GetBackend().SetVoiceData(m_voice, m_bytes.data(), DWORD(m_bytes.size()));
    return DS_OK;
}

HRESULT CPSoundBuffer8::SetVolume(LONG volume)
{
    if (const HRESULT fault = Intercept(EPDSCall::SetVolume); FAILED(fault))
        return fault;
    if (IsPrimary() || !(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    m_volume = volume;
    // The gain is 10^(mB/2000), so -2000 gives 0.1 and 0 gives 1.
    GetBackend().SetVoiceGain(m_voice, MillibelsToGain(volume));
    return DS_OK;
}

HRESULT CPSoundBuffer8::GetVolume(LONG* volume)
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    *volume = m_volume;
    return DS_OK;
}

HRESULT CPSoundBuffer8::SetFrequency(DWORD frequency)
{
    if (const HRESULT fault = Intercept(EPDSCall::SetFrequency); FAILED(fault))
        return fault;
    if (IsPrimary() || !(m_flags & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    // A frequency of 0 means the sound's own rate.
    if (frequency == 0)
        frequency = m_format.nSamplesPerSec;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    m_frequency = frequency;
    // The pitch is the ratio to the format's rate: 44100 on a 22050 Hz sound gives 2.0.
    GetBackend().SetVoicePitch(m_voice, float(frequency) / float(m_format.nSamplesPerSec));
    return DS_OK;
}

HRESULT CPSoundBuffer8::GetFrequency(DWORD* frequency)
{
    if (!frequency)
        return DSERR_INVALIDPARAM;
    // A null pointer is rejected before Intercept, so it does not spend a fault.
    if (const HRESULT fault = Intercept(EPDSCall::GetFrequency); FAILED(fault))
        return fault;
    if (IsPrimary())
        return DSERR_CONTROLUNAVAIL;
    *frequency = m_frequency;
    return DS_OK;
}
