/*
 * Wraps one wave file in a DirectSound buffer and keeps a process-wide list of live sounds,
 * together with a shared volume, speed and pause state. A sound whose buffer is made joins the
 * list and takes the shared volume; its destructor removes it. SetSoundsVolume and PauseSounds
 * walk that list. While the game is paused, Play only records looping or already-held sounds.
 * Resume then replays them through PlayOverPause, which restores a lost buffer, refills it and
 * sets the frequency from the shared speed.
 */
#include "Sound/NSound.h"

#include "Sound/NWaveFile.h"
#include "core/PConfig.h"
#include "base/PLog.h"
#include "platform/IPPlatform.h"
#include "platform/PDXError.h"
#include "platform/audio/PVolumeLaw.h"

#include <algorithm>
#include <cstring>

namespace {

struct SPSoundGlobals {
    std::vector<CNSound*> live;
    float volume = 0.0f;
    float speed = 1.0f;
    bool  paused = false;                        // the game's pause holds the sounds
};

// Built on first use, before any sound, and kept until the process ends.
SPSoundGlobals& Globals()
{
    static SPSoundGlobals globals;
    return globals;
}

// How often a lost buffer is offered back before the sound gives up (10 ms apart).
constexpr int kRestorePasses = 100;

// The error report of one failed step.
void Report(int step, HRESULT hr) { LogDXError(CNSound::kSource, step, hr); }

} // namespace

CNSound::CNSound(IDirectSound8* device, const std::string& path, int kind)
    : m_wave(std::make_unique<CNWaveFile>()), m_kind(kind)
{
    if (FAILED(m_wave->Open(path.c_str(), nullptr, CNWaveFile::kRead)))
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Sound, "Sound: [%s] cannot be read as a wave file; it stays silent\n", path.c_str());
    m_bufferSize = m_wave->GetSize();
    // Without a device the sound keeps only its wave file. It gets no buffer and is not on the
    // live list, so every play, stop or volume call does nothing.
    if (!device)
        return;

    DSBUFFERDESC desc;
    desc.dwFlags = kind == kSound3D ? DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME
                                    : DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = m_bufferSize;
    desc.lpwfxFormat = m_wave->GetFormat();
    if (kind == kSound3D)
        desc.guid3DAlgorithm = g_bitrate == 16 ? DS3DALG_HRTF_FULL : DS3DALG_HRTF_LIGHT;
    if (const HRESULT hr = device->CreateSoundBuffer(&desc, &m_buffer, nullptr); FAILED(hr)) {
        m_buffer = nullptr;
        Report(37, hr);
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Sound, "%s\n", path.c_str());
        return;
    }
    FillBuffer(m_buffer);
    m_buffer->SetCurrentPosition(0);

    void* buffer3D = nullptr;
    if (SUCCEEDED(m_buffer->QueryInterface(IID_IDirectSound3DBuffer, &buffer3D)))
        m_buffer3D = static_cast<IDirectSound3DBuffer*>(buffer3D);
    // A 2-D sound gets no 3-D setup even when the interface exists; a 3-D one starts in normal
    // mode with the buffer's own parameters.
    if (kind != kSound2D && m_buffer3D && Read3DParameters()) {
        m_params3D.dwMode = DS3DMODE_NORMAL;
        m_buffer3D->SetAllParameters(&m_params3D, DS3D_IMMEDIATE);
    }
    Globals().live.push_back(this);
    ApplyVolume();
}

CNSound::~CNSound()
{
    if (m_buffer)
        m_buffer->Release();
    m_wave.reset();
    if (m_buffer3D)
        m_buffer3D->Release();
    std::vector<CNSound*>& live = Globals().live;
    // Removal is by value, so a sound that never joined the list is handled as well.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

HRESULT CNSound::FillBuffer(IDirectSoundBuffer* buffer)
{
    // A lost buffer is restored before locking; the whole buffer is then rewritten from the start
    // of the file.
    RestoreBuffer(buffer, nullptr);
    void* bytes = nullptr;
    DWORD locked = 0;
    if (SUCCEEDED(buffer->Lock(0, m_bufferSize, &bytes, &locked, nullptr, nullptr, 0)) && bytes) {
        DWORD read = 0;
        m_wave->ResetFile();
        m_wave->Read(static_cast<BYTE*>(bytes), locked, &read);
        // A short read is padded with silence: 0x80 for 8-bit samples, which are unsigned, and 0
        // otherwise.
        if (read < locked) {
            const WAVEFORMATEX* format = m_wave->GetFormat();
            const int silence = format && format->wBitsPerSample == 8 ? 0x80 : 0;
            std::memset(static_cast<BYTE*>(bytes) + read, silence, locked - read);
        }
        buffer->Unlock(bytes, locked, nullptr, 0);
    }
    // This base rate is what PlayOverPause scales by the shared speed.
    if (const HRESULT hr = buffer->GetFrequency(&m_baseFrequency); FAILED(hr))
        Report(106, hr);
    return S_OK;
}

HRESULT CNSound::RestoreBuffer(IDirectSoundBuffer* buffer, bool* restored)
{
    if (restored)
        *restored = false;
    DWORD status = 0;
    buffer->GetStatus(&status);
    if (!(status & DSBSTATUS_BUFFERLOST))
        return S_FALSE;
    // The platform may keep the buffer's memory for a while; waiting without end would freeze
    // the game, so the sound gives up after about a second and stays silent until next time.
    HRESULT hr = DSERR_BUFFERLOST;
    for (int pass = 0; pass < kRestorePasses && FAILED(hr); ++pass) {
        if (buffer->Restore() == DSERR_BUFFERLOST)
            GetPlatform().Sleep(10);
        hr = buffer->Restore();
    }
    if (FAILED(hr))
        return hr;
    if (restored)
        *restored = true;
    return S_OK;
}

HRESULT CNSound::Play(DWORD priority, DWORD flags)
{
    // While paused nothing sounds. A looping request, or a sound already held, is recorded with
    // these flags for Resume; a one-shot is dropped.
    if (!AreSoundsPaused())
        return PlayOverPause(priority, flags);
    if (m_held || (flags & DSBPLAY_LOOPING))
        Hold(flags);
    return S_OK;
}

HRESULT CNSound::PlayOverPause(DWORD priority, DWORD flags)
{
    if (!m_buffer)
        return S_OK;
    bool restored = false;
    RestoreBuffer(m_buffer, &restored);
    // A buffer that was lost has also lost its contents, so it is refilled and played from the
    // start.
    if (restored) {
        FillBuffer(m_buffer);
        Rewind();
    }
    // A factor that is negative or not a number would make no frequency at all: 0 then asks
    // for the sound's own rate, as the platform defines it.
    const float product = float(m_baseFrequency) * GetSoundsSpeed();
    // Example: a 22050 Hz base at speed 2.0 asks for 44100 Hz.
    const DWORD frequency = product > 0.0f ? DWORD(std::min(product, float(DSBFREQUENCY_MAX) + 1.0f)) : 0;
    if (const HRESULT hr = m_buffer->SetFrequency(frequency); FAILED(hr)) {
        Report(156, hr);
        // A failed frequency is logged and the sound is not played, yet the caller still gets
        // S_OK.
        return S_OK;
    }
    return m_buffer->Play(0, priority, flags);
}

void CNSound::Stop()
{
    // Stop also drops a held sound, so it does not come back on Resume.
    m_held = false;
    if (m_buffer)
        m_buffer->Stop();
}

void CNSound::Rewind()
{
    if (m_buffer)
        m_buffer->SetCurrentPosition(0);
}

bool CNSound::IsPlaying()
{
    DWORD status = 0;
    return m_buffer && SUCCEEDED(m_buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

HRESULT CNSound::ApplyVolume()
{
    if (!m_buffer)
        return S_OK;
    // The shared volume is turned into millibels by the volume law; a failure is logged and S_OK
    // is returned.
    const HRESULT hr = m_buffer->SetVolume(VolumeToMillibels(GetSoundsVolume()));
    if (FAILED(hr)) {
        Report(192, hr);
        return S_OK;
    }
    return hr;
}

bool CNSound::Read3DParameters()
{
    m_params3D.dwSize = sizeof(DS3DBUFFER);
    return SUCCEEDED(m_buffer3D->GetAllParameters(&m_params3D));
}

void CNSound::Set3DPosition(const D3DVECTOR& position, const D3DVECTOR& velocity)
{
    if (!m_buffer3D)
        return;
    // Reading first keeps the distances and mode; only position and velocity change.
    Read3DParameters();
    m_params3D.vPosition = position;
    m_params3D.vVelocity = velocity;
    m_buffer3D->SetAllParameters(&m_params3D, DS3D_IMMEDIATE);
}

void CNSound::Set3DDistances(float minimum, float maximum)
{
    if (!m_buffer3D)
        return;
    Read3DParameters();
    m_params3D.flMinDistance = minimum;
    m_params3D.flMaxDistance = maximum;
    m_buffer3D->SetAllParameters(&m_params3D, DS3D_IMMEDIATE);
}

void SetSoundsVolume(float v)
{
    Globals().volume = v;
    for (CNSound* sound : Globals().live)
        sound->ApplyVolume();
}

float GetSoundsVolume() { return Globals().volume; }
void SetSoundsSpeed(float factor) { Globals().speed = factor; }
float GetSoundsSpeed() { return Globals().speed; }
const std::vector<CNSound*>& GetLiveSounds() { return Globals().live; }
void CNSound::Hold(DWORD flags)
{
    m_held = m_buffer != nullptr;
    m_heldFlags = flags;
}

void CNSound::PauseIfPlaying()
{
    DWORD status = 0;
    if (!m_buffer || FAILED(m_buffer->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING))
        return;
    // The looping state is taken from the buffer's status, so Resume replays the sound the same
    // way; Stop keeps the play position, so a one-shot continues where it paused.
    Hold((status & DSBSTATUS_LOOPING) ? DSBPLAY_LOOPING : 0);
    m_buffer->Stop();
}

void CNSound::Resume()
{
    if (!m_held)
        return;
    m_held = false;
    PlayOverPause(0, m_heldFlags);
}

void PauseSounds(bool paused)
{
    // A repeated call with the same state returns early, so no sound is paused or resumed twice.
    if (paused == Globals().paused)
        return;
    Globals().paused = paused;
    for (CNSound* sound : Globals().live)
        paused ? sound->PauseIfPlaying() : sound->Resume();
}

bool AreSoundsPaused() { return Globals().paused; }
