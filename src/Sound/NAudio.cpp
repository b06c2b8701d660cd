/*
 * Brings the sound device up in steps, logging any failure with its step number. It also keeps the
 * sound cache, the 3-D listener and the named-sound table. Init applies the volumes, then
 * OpenDevice creates the device, sets the cooperative level, makes the cache, sets the primary
 * format and takes the listener. The named sounds are read only when all of those succeed.
 * Listener changes read the current parameters back before writing them, and Release drops the
 * listener, the cache and the device in that order.
 */
#include "Sound/NAudio.h"

#include "Sound/NSoundCache.h"
#include "Sound/NWaveFile.h"
#include "Sound/PMusic.h"
#include "Sound/PSoundList.h"
#include "core/PConfig.h"
#include "base/PLog.h"
#include "core/PFile.h"
#include "platform/PDXError.h"

namespace {

void Report(int step, HRESULT hr) { LogDXError(CNAudio::kSource, step, hr); }

} // namespace

// Example: 2 channels at 44100 Hz and 16 bits give a block alignment of 16 / 8 x 2 = 4 bytes and 4
// x 44100 = 176400 bytes per second.
WAVEFORMATEX MakePrimaryFormat(int channels, int frequency, int bits)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(frequency);
    format.wBitsPerSample = WORD(bits);
    format.nBlockAlign = WORD(bits / 8 * channels);
    format.nAvgBytesPerSec = DWORD(format.nBlockAlign) * format.nSamplesPerSec;
    format.cbSize = 0;
    return format;
}

CNAudio::CNAudio() = default;

CNAudio::~CNAudio()
{
    Release();
}

void CNAudio::Init(IPAppWindow* window)
{
    // The volumes go in before any sound exists; SetSoundsVolume then only stores the value, and
    // each sound made later reads it.
    SetSoundsVolume(g_soundVolume);
    if (CPMusic* music = CPMusic::GetInstance())
        music->SetVolume(g_musicVolume);
    m_window = window;
    // A failing step ends the start-up: without a device there is no cache, and after any
    // failure no named sound (GetSoundByName answers null, which every caller bears).
    if (OpenDevice())
        LoadNamedSounds();
}

bool CNAudio::OpenDevice()
{
    // On failure the pointer is nulled, so HasDevice and Release see no device.
    if (const HRESULT hr = DirectSoundCreate8(nullptr, &m_device, nullptr); FAILED(hr)) {
        m_device = nullptr;
        Report(57, hr);
        return false;
    }
    if (const HRESULT hr = m_device->SetCooperativeLevel(m_window, DSSCL_EXCLUSIVE); FAILED(hr)) {
        Report(58, hr);
        return false;
    }
    // The cache is made before the format and listener steps, so a failure in either still leaves
    // GetSound answering.
    m_cache = std::make_unique<CNSoundCache>(m_device);
    return SetOutputFormat() && TakeListener();
}

bool CNAudio::SetOutputFormat()
{
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    if (const HRESULT hr = m_device->CreateSoundBuffer(&desc, &primary, nullptr); FAILED(hr)) {
        Report(71, hr);
        return false;
    }
    // The primary buffer is only borrowed to set the format. It is released whether or not
    // SetFormat succeeds, and the result is checked afterwards.
    const WAVEFORMATEX format = MakePrimaryFormat(g_channels, g_frequency, g_bitrate);
    const HRESULT hr = primary->SetFormat(&format);
    primary->Release();
    if (FAILED(hr)) {
        Report(81, hr);
        return false;
    }
    return true;
}

bool CNAudio::TakeListener()
{
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    // A second primary buffer, this time with 3-D control, is made only to reach the listener
    // interface. QueryInterface gives the listener its own reference, so the buffer is released at
    // once.
    if (const HRESULT hr = m_device->CreateSoundBuffer(&desc, &primary, nullptr); FAILED(hr)) {
        Report(90, hr);
        return false;
    }
    void* listener = nullptr;
    const HRESULT hr = primary->QueryInterface(IID_IDirectSound3DListener, &listener);
    primary->Release();
    if (FAILED(hr)) {
        Report(91, hr);
        return false;
    }
    m_listener = static_cast<IDirectSound3DListener*>(listener);
    if (const HRESULT get = m_listener->GetAllParameters(&m_listenerParams); FAILED(get)) {
        Report(95, get);
        return false;
    }
    return true;
}

void CNAudio::Release()
{
    if (m_listener) {
        m_listener->Release();
        m_listener = nullptr;
    }
    m_cache.reset();
    if (m_device) {
        m_device->Release();
        m_device = nullptr;
    }
}

HRESULT CNAudio::LoadNamedSounds(const std::string& fileName)
{
    CPFile file(fileName);
    if (FAILED(file.LoadText())) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Sound, "Sound: [%s] cannot be read; no named sounds\n", fileName.c_str());
        return E_FAIL;
    }
    // Each line's WAV size is added before that line loads, so the line that crosses the limit is
    // skipped too. Example: lines of 100 MB and then 40 MB reach 140 MB at the second, which is
    // more than 128 MB, so only the first loads.
    uint64_t total = 0;
    for (const SPSoundListEntry& entry : ParseSoundList(file.GetData(), int(file.GetLength()))) {
        total += CNWaveFile::FileBytes(CNSoundCache::kFolder + entry.fileName);
        if (total > kNamedSoundsBytes) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Sound,
                            "Sound: [%s] the WAV files of its lines up to \"%s\" come to more than %llu MB; "
                            "no later named sound is loaded\n",
                            fileName.c_str(), entry.name.c_str(), static_cast<unsigned long long>(kNamedSoundsBytes >> 20));
            break;
        }
        // forceNew gives each line its own sound even when files repeat; a repeated name
        // overwrites the earlier entry.
        m_named[entry.name] = GetSound(entry.fileName, entry.kind, true);
    }
    return S_OK;
}

CPPtr<CNSound> CNAudio::GetSound(const std::string& fileName, int kind, bool forceNew)
{
    return m_cache ? m_cache->GetSound(fileName, kind, forceNew) : CPPtr<CNSound>();
}

CPPtr<CNSound> CNAudio::GetSoundByName(const std::string& name)
{
    return m_named[name];
}

void CNAudio::PlaySoundByName(const std::string& name, bool loop)
{
    // Find does not insert, unlike GetSoundByName. An entry that exists but is null, as a miss
    // there leaves it, is skipped here too.
    if (CPPtr<CNSound>* sound = m_named.Find(name); sound && *sound)
        (*sound)->Play(0, loop ? DSBPLAY_LOOPING : 0);
}

void CNAudio::StopSoundByName(const std::string& name)
{
    if (CPPtr<CNSound>* sound = m_named.Find(name); sound && *sound) {
        (*sound)->Stop();
        (*sound)->Rewind();
    }
}

void CNAudio::PlaySoundAt(const std::string& name, const Vec3& position)
{
    CPPtr<CNSound>* found = m_named.Find(name);
    if (!found || !*found)
        return;
    const CPPtr<CNSound>& sound = *found;
    D3DVECTOR at;
    at.x = position.x;
    at.y = position.y;
    at.z = position.z;
    const D3DVECTOR still{};
    SetSound3DParams(sound, at, still);
    // Stopping and rewinding first makes a sound that is already playing restart from its
    // beginning at the new place.
    sound->Stop();
    sound->Rewind();
    sound->Play(0, 0);
}

void CNAudio::SetSound3DParams(const CPPtr<CNSound>& sound, const D3DVECTOR& position,
                               const D3DVECTOR& velocity)
{
    if (sound)
        sound->Set3DPosition(position, velocity);
}

void CNAudio::SetDistances(const CPPtr<CNSound>& sound, float minimum, float maximum)
{
    if (sound)
        sound->Set3DDistances(minimum, maximum);
}

void CNAudio::ApplyListener()
{
    // The callers check m_listener; this writes the whole cached parameter set at once.
    m_listener->SetAllParameters(&m_listenerParams, DS3D_IMMEDIATE);
}

void CNAudio::SetListenerPosition(const D3DVECTOR& position, const D3DVECTOR& velocity)
{
    if (!m_listener)
        return;
    // Reading back first keeps the fields not set here as the device has them.
    m_listener->GetAllParameters(&m_listenerParams);
    m_listenerParams.vPosition = position;
    m_listenerParams.vVelocity = velocity;
    ApplyListener();
}

void CNAudio::SetListenerOrientation(const D3DVECTOR& front, const D3DVECTOR& top)
{
    if (!m_listener)
        return;
    m_listener->GetAllParameters(&m_listenerParams);
    m_listenerParams.vOrientFront = front;
    m_listenerParams.vOrientTop = top;
    ApplyListener();
}

void CNAudio::SetSoundVolume(float v)
{
    g_soundVolume = v;
    SetSoundsVolume(v);
}

void CNAudio::SetMusicVolume(float v)
{
    g_musicVolume = v;
    if (CPMusic* music = CPMusic::GetInstance())
        music->SetVolume(v);
}

void CNAudio::UnloadCachedSounds()
{
    // Before Init, or when the device could not be had, there is no cache and nothing happens.
    if (m_cache)
        m_cache->UnloadAll();
}
