// NAudio.h - the sound device manager: the sound device with its output format, the 3-D
// listener, the sound cache and the named sounds of "Data\Sounds\Sounds.dat".
//
// One instance: the shell makes it early and calls Init once the window exists. Scripts and game
// objects ask for sounds by name (GetSoundByName) or by file (GetSound) and play them; 3-D
// sounds are placed in world coordinates and heard from the listener, which the shell places at
// start-up and the level moves with the player's car.
//
// Without a sound device (no output device, or a device step that fails, each logged) the game
// runs silent: the start-up ends at the failed step, so no named sound exists (GetSoundByName
// answers null) and, when the device itself or its level could not be had, no sound cache
// either (GetSound answers null, CNSoundCache::GetInstance is null). Every call here is safe.
#pragma once
#include "Sound/NSound.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "platform/audio/PDSound8.h"
#include "platform/steer/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>

class IPAppWindow;
class CNSoundCache;

// The output format the settings ask for: PCM of channels channels, frequency samples per
// second and bits bits; block alignment bits / 8 x channels, byte rate alignment x frequency.
WAVEFORMATEX MakePrimaryFormat(int channels, int frequency, int bits);

class CNAudio : public CPSingleton<CNAudio> {
public:
    CNAudio();
    virtual ~CNAudio();                          // Release, then the named sounds go

    // Applies the sound and music volumes, opens the device, sets the cooperative level, makes
    // the sound cache, sets the output format from the settings, takes the listener, then reads
    // the named sounds. A failing device step is logged with its step number and the steps
    // after it, the named sounds included, are skipped.
    void Init(IPAppWindow* window);
    // Releases the listener, deletes the sound cache and releases the device.
    void Release();

    // The sound cache's answer (null before Init).
    CPPtr<CNSound> GetSound(const std::string& fileName, int kind, bool forceNew);
    // The named sound; null for a name the table does not hold (which leaves an empty entry of
    // that name in the table).
    CPPtr<CNSound> GetSoundByName(const std::string& name);
    // Plays the named sound once or looped (a playing one keeps playing) / stops and rewinds
    // it; nothing for a name the table does not hold.
    void PlaySoundByName(const std::string& name, bool loop);
    void StopSoundByName(const std::string& name);
    // Plays the named sound once from the start at position, standing still (a playing one is
    // stopped and rewound first; a 2-D sound just plays); nothing for a name the table does
    // not hold.
    void PlaySoundAt(const std::string& name, const Vec3& position);

    // A 3-D sound's position and velocity / minimum and maximum distance, at once; nothing for
    // a 2-D sound or null. The sound is not started.
    static void SetSound3DParams(const CPPtr<CNSound>& sound, const D3DVECTOR& position,
                                 const D3DVECTOR& velocity);
    static void SetDistances(const CPPtr<CNSound>& sound, float minimum, float maximum);

    // The listener, at once. The orientation takes the way the listener faces and its up
    // direction; its right is top x front, so callers pass the car's forward and up axes.
    void SetListenerPosition(const D3DVECTOR& position, const D3DVECTOR& velocity);
    void SetListenerOrientation(const D3DVECTOR& front, const D3DVECTOR& top);

    // Stores the "soundVolume" setting and applies it to every live sound.
    void SetSoundVolume(float v);
    // Stores the "musicVolume" setting and applies it to the music player.
    void SetMusicVolume(float v);

    // Reads the named sounds (each line its own sound, even when another names the same file;
    // a later line of the same name replaces the earlier sound). The lines load while their WAV
    // files come to at most kNamedSoundsBytes together: from the line past it none loads, logged
    // once. A file that cannot be read leaves the table as it is. 0 or E_FAIL.
    HRESULT LoadNamedSounds(const std::string& fileName = kSoundList);
    void ClearNamedSounds() { m_named.Clear(); } // empties the table of named sounds
    void UnloadCachedSounds();                   // stops and drops every cached sound

    bool HasDevice() const { return m_device != nullptr; }
    const DS3DLISTENER& GetListenerParameters() const { return m_listenerParams; }
    const CPHashMap<CPPtr<CNSound>>& GetNamedSounds() const { return m_named; }

    static constexpr const char* kSoundList = "Data\\Sounds\\Sounds.dat";
    static constexpr uint64_t kNamedSoundsBytes = uint64_t(128) << 20;   // their WAV files together
    static constexpr const char* kSource = "Sound\\NAudio";   // of the error reports

private:
    bool OpenDevice();                           // steps 57 to 95; false at the failed step
    bool SetOutputFormat();                      // steps 71 and 81
    bool TakeListener();                         // steps 90, 91 and 95
    void ApplyListener();

    IPAppWindow*                  m_window = nullptr;
    IDirectSound8*                m_device = nullptr;    // owned
    std::unique_ptr<CNSoundCache> m_cache;
    IDirectSound3DListener*       m_listener = nullptr;  // owned
    DS3DLISTENER                  m_listenerParams;
    CPHashMap<CPPtr<CNSound>>     m_named;
};
