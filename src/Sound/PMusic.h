// PMusic.h - the music player task: one track at a time from "Data\Music", once or looped.
//
// Play prepares a track and keeps its name and the loop flag; it does not start it: a looping
// track starts at the next frame's step, a track played once when Start is called. The step
// watches for the end of the track: the track is stopped and rewound, and a looping one runs
// again within the same step. The volume follows the "musicVolume" setting through the sound
// device (NAudio.h), by the volume law.
//
// Tracks are loose files opened by path (the game archives are not consulted) through the
// music stream of the platform layer (IPMusicStream.h). When no output device exists no track
// loads, and every operation does nothing.
//
// One instance, made by the shell (priority 12) and reached through GetInstance.
#pragma once
#include "core/IPTask.h"
#include "core/PSingleton.h"
#include "base/PWinTypes.h"

#include <memory>
#include <string>

class IPMusicStream;

class CPMusic : public IPTask, public CPSingleton<CPMusic> {
public:
    CPMusic();
    ~CPMusic() override;                         // tears the track down

    // Tears the old track down, stores the name and the loop flag, and loads
    // "Data\Music\<fileName>". A failure is logged; the player then has no track until the
    // next Play, and the name stays stored.
    void Play(const std::string& fileName, bool loop);
    // Runs the loaded track (from where it stands) and applies the volume. true when it runs or
    // when there is no track; false when the stream refused (logged). The task's running and
    // stop flags are not touched.
    bool Start() override;
    void Execute() override;                     // the end of the track, the loop (see above)
    // Stops and rewinds the track. The kernel calls it when it drops the task; the stop flag
    // is not raised.
    void Stop() override;
    int  GetTaskType() const override { return kTaskTypeSystem; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPMusic"; }

    void ReleaseGraph();                         // drops the track's stream
    // Stores v (0 quietest, 1 loudest) and applies it by the volume law to the track when there
    // is one. 0, or the stream's failure (logged).
    HRESULT SetVolume(float v);

    const std::string& GetName() const { return m_name; } // the name last given to Play
    bool  IsLoaded() const { return m_loaded; }
    bool  IsLooping() const { return m_loop; }
    float GetVolume() const { return m_volume; }

    static constexpr const char* kFolder = "Data\\Music";
    static constexpr const char* kSource = "Sound\\PMusic"; // of the error reports

private:
    std::unique_ptr<IPMusicStream> m_stream;     // the track; null when none was made
    bool        m_loop = false;
    std::string m_name;
    bool        m_loaded = false;                // a track was opened into the stream
    float       m_volume;                        // the value last given to SetVolume
};
