// NSoundCache.h - the sounds loaded from "Data\Sounds", remembered by file name so that later
// requests share them.
//
// One instance, made by the sound device's start-up (NAudio.h) and reached through GetInstance.
// Entries keep the order of loading; a request may insist on a sound of its own (forceNew), so
// one file name can have several entries, of which Find answers the oldest.
#pragma once
#include "Sound/NSound.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"

#include <string>
#include <vector>

class CNSoundCache : public CPSingleton<CNSoundCache> {
public:
    struct SPEntry {
        std::string     fileName;                // as requested, case kept
        CPPtr<CNSound>  sound;
    };

    // device: the sound device the sounds are made on (not owned); null makes silent sounds.
    explicit CNSoundCache(IDirectSound8* device) : m_device(device) {}
    virtual ~CNSoundCache();                     // drops every entry without stopping it

    // The sound of the oldest entry named exactly fileName (case counts); null when none.
    CPPtr<CNSound> Find(const std::string& fileName) const;
    // The cached sound of fileName, unless forceNew or none is cached: then a new sound of the
    // kind (1 3-D, 0 2-D) from "Data\Sounds\<fileName>", appended; a new 3-D sound gets the
    // distances 40 and 50. A cached sound keeps the kind it was loaded with. A file that cannot
    // be loaded still gives a (silent) sound, cached like any other.
    CPPtr<CNSound> GetSound(const std::string& fileName, int kind, bool forceNew);
    // Stops and drops every entry, with two notes to the log (nothing when empty).
    void UnloadAll();

    const std::vector<SPEntry>& GetEntries() const { return m_entries; }

    static constexpr const char* kFolder = "Data\\Sounds\\";   // where the file names lie
    static constexpr float kMinDistance = 40.0f; // of every 3-D sound, world units
    static constexpr float kMaxDistance = 50.0f;

private:
    std::vector<SPEntry> m_entries;
    IDirectSound8*       m_device;
};
