/*
 * Implements a DirectSound 8 device over an IPAudioBackend. DirectSoundCreate8 opens the back-end
 * through the constructor, SetCooperativeLevel records a level, and CreateSoundBuffer checks a
 * description before building a CPSoundBuffer8 on this device. The back-end's Intercept hook runs
 * before each of these calls does its work, and any failure it answers is returned unchanged.
 */
#include "platform/audio/PDirectSound8.h"

#include "platform/audio/PDSError.h"
#include "platform/audio/PSoundBuffer8.h"

CPDirectSound8::CPDirectSound8(IPAudioBackend& backend) : m_backend(backend)
{
    // Kept so the destructor closes only an output that opened, and so DirectSoundCreate8 can
    // refuse a device whose output failed.
    m_open = m_backend.Open();
}

CPDirectSound8::~CPDirectSound8()
{
    if (m_open)
        m_backend.Close();
}

bool CPDirectSound8::IsPlayableFormat(const WAVEFORMATEX& format)
{
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        return false;
    if (format.nChannels != 1 && format.nChannels != 2)
        return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16)
        return false;
    if (format.nSamplesPerSec < DSBFREQUENCY_MIN || format.nSamplesPerSec > DSBFREQUENCY_MAX)
        return false;
    // Bytes per sample frame. For example, 2 channels of 16 bits give 4, so 44100 samples a second
    // must state 176400 bytes a second.
    const DWORD align = DWORD(format.nChannels) * format.wBitsPerSample / 8;
    return format.nBlockAlign == align && format.nAvgBytesPerSec == align * format.nSamplesPerSec;
}

HRESULT CPDirectSound8::CheckSecondary(const DSBUFFERDESC& desc) const
{
    if (!desc.lpwfxFormat || desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    if (!IsPlayableFormat(*desc.lpwfxFormat))
        return DSERR_BADFORMAT;
    // 3-D sounds are placed as one point: the platform refuses them in stereo.
    if ((desc.dwFlags & DSBCAPS_CTRL3D) && desc.lpwfxFormat->nChannels != 1)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT CPDirectSound8::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, void* outer)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (!desc || desc->dwSize != sizeof(DSBUFFERDESC))
        return DSERR_INVALIDPARAM;
    // The hook runs before the level check, so an injected fault is returned ahead of
    // DSERR_UNINITIALIZED.
    if (const HRESULT fault = m_backend.Intercept(EPDSCall::CreateSoundBuffer); FAILED(fault))
        return fault;
    if (m_level == 0)
        return DSERR_UNINITIALIZED;

    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        // A primary buffer may name neither a size nor a format.
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
            return DSERR_INVALIDPARAM;
        *out = new CPSoundBuffer8(*this, *desc);
        return DS_OK;
    }
    if (const HRESULT hr = CheckSecondary(*desc); FAILED(hr))
        return hr;
    CPSoundBuffer8* buffer = new CPSoundBuffer8(*this, *desc);
    if (!buffer->HasVoice()) {                   // the back-end has no voice left
        // Dropping the only reference destroys the buffer that has no voice.
        buffer->Release();
        return DSERR_OUTOFMEMORY;
    }
    *out = buffer;
    return DS_OK;
}

HRESULT CPDirectSound8::SetCooperativeLevel(HWND window, DWORD level)
{
    if (const HRESULT fault = m_backend.Intercept(EPDSCall::SetCooperativeLevel); FAILED(fault))
        return fault;
    // An accepted level replaces 0, which is what lets CreateSoundBuffer go past its level check.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    m_level = level;
    return DS_OK;
}

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, void* outer)
{
    // Runs before any argument check, so even a failing call registers the strings.
    RegisterSoundErrorStrings();
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    IPAudioBackend& backend = GetAudioBackend();
    if (const HRESULT fault = backend.Intercept(EPDSCall::Create); FAILED(fault))
        return fault;
    CPDirectSound8* sound = new CPDirectSound8(backend);
    if (!sound->IsOpen()) {
        sound->Release();
        return DSERR_NODRIVER;
    }
    *out = sound;
    return DS_OK;
}
