// NSound.h - one playable sound: a whole WAV file in a sound buffer, heard in the head (2-D) or
// placed in the world (3-D).
//
// The sound cache makes sounds (NSoundCache.h); the named-sound table, the cache and game
// objects hold them through counted pointers and play, stop and rewind them. A sound whose
// buffer could not be made (no sound device, a file that is missing or not a playable WAV)
// still exists and does nothing: Play and ApplyVolume answer 0, IsPlaying false.
//
// Every sound with a buffer is on the live-sound list, through which one sound volume and one
// speed factor reach all of them: SetSoundsVolume applies at once, SetSoundsSpeed at each
// sound's next Play (playing sounds keep their frequency).
#pragma once
#include "core/IPMMObject.h"
#include "platform/audio/PDSound8.h"

#include <memory>
#include <string>
#include <vector>

class CNWaveFile;

enum : int { kSound2D = 0, kSound3D = 1 };

class CNSound : public IPMMObject {
public:
    // Loads the WAV file at path (a game path) into a new buffer of device; kind 1 makes a 3-D
    // sound. A null device makes a silent sound without a buffer (no message); a buffer that
    // cannot be made is logged with the path.
    CNSound(IDirectSound8* device, const std::string& path, int kind);
    ~CNSound() override;                         // releases the buffers, leaves the live list

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CNSound"; }

    // Copies the WAV data into buffer from its start; what the file does not fill is silence.
    // Reads the base frequency. Answers 0.
    HRESULT FillBuffer(IDirectSoundBuffer* buffer);
    // Restores a lost buffer: 1 when it was not lost, 0 once restored (restored set), the
    // platform's failure when it stays lost for a second (about 100 tries).
    HRESULT RestoreBuffer(IDirectSoundBuffer* buffer, bool* restored);

    // Starts the sound at the base frequency times the speed factor; flags 0 plays once,
    // DSBPLAY_LOOPING loops. A playing sound keeps playing. A lost buffer is refilled and
    // rewound first. The platform's result; 0 when the frequency was refused (logged).
    HRESULT Play(DWORD priority, DWORD flags);
    // Play, also while the game's sounds are paused: the sounds of a screen shown over the pause.
    HRESULT PlayOverPause(DWORD priority, DWORD flags);
    void Stop();                                 // pauses: the play position stays (not held)
    void Rewind();                               // play position 0
    bool IsPlaying();
    HRESULT ApplyVolume();                       // the sound volume by the volume law

    // 3-D sounds: the placement and the distances, each read back from the buffer, changed and
    // written with immediate effect. Nothing for a 2-D sound.
    void Set3DPosition(const D3DVECTOR& position, const D3DVECTOR& velocity);
    void Set3DDistances(float minimum, float maximum);

    bool  HasBuffer() const { return m_buffer != nullptr; }
    bool  Is3D() const { return m_buffer3D != nullptr; }
    int   GetKind() const { return m_kind; }
    DWORD GetBufferSize() const { return m_bufferSize; }
    DWORD GetBaseFrequency() const { return m_baseFrequency; }
    IDirectSoundBuffer* GetBuffer() const { return m_buffer; } // not counted

    static constexpr const char* kSource = "Sound\\NSound";  // of the error reports

    // The game's pause (PauseSounds): a playing sound stops and is held with its looping; a
    // held sound plays again from where it stopped.
    void PauseIfPlaying();
    void Resume();
    bool IsHeld() const { return m_held; }

private:
    bool Read3DParameters();
    void Hold(DWORD flags);                      // to play with flags at the resume

    IDirectSoundBuffer*         m_buffer = nullptr;          // owned; null when not made
    DWORD                       m_bufferSize = 0;            // the WAV's data size
    std::unique_ptr<CNWaveFile> m_wave;                      // open for the sound's life
    int                         m_kind = kSound2D;
    DWORD                       m_baseFrequency = 0;         // Hz, read after the first fill
    IDirectSound3DBuffer*       m_buffer3D = nullptr;        // owned; null for 2-D sounds
    DS3DBUFFER                  m_params3D;                  // as last read or written
    bool                        m_held = false;              // plays again when the pause ends
    DWORD                       m_heldFlags = 0;             // its play flags then
};

// Stores v as the sound volume and applies it to every live sound, in list order.
void SetSoundsVolume(float v);
float GetSoundsVolume();                         // 0 until first set
// Stores the speed factor (1 at start) for the next Play of every sound.
void SetSoundsSpeed(float factor);
float GetSoundsSpeed();
// Every sound with a buffer, in creation order.
const std::vector<CNSound*>& GetLiveSounds();
// The game's pause. PauseSounds(true) stops every live sound that plays and keeps it, looping or
// not, to go on from where it stopped at PauseSounds(false). While paused, Play holds its sound
// back: a looping one starts with the others at the resume, a single play is left out (its moment
// has passed); Stop takes a held sound off. PlayOverPause plays at once.
void PauseSounds(bool paused);
bool AreSoundsPaused();
