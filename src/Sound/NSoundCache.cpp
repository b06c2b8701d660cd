/*
 * Keeps counted pointers to loaded sounds in a list of entries searched one by one by exact file
 * name. GetSound reuses a cached sound or appends a new one, and UnloadAll stops and clears them
 * all.
 */
#include "Sound/NSoundCache.h"

#include "Sound/NAudio.h"
#include "base/PLog.h"

CNSoundCache::~CNSoundCache() = default;

CPPtr<CNSound> CNSoundCache::Find(const std::string& fileName) const
{
    for (const SPEntry& entry : m_entries)
        if (entry.fileName == fileName)
            return entry.sound;
    return CPPtr<CNSound>();
}

CPPtr<CNSound> CNSoundCache::GetSound(const std::string& fileName, int kind, bool forceNew)
{
    // forceNew skips the search, so the same name gets another entry after the older one.
    if (!forceNew)
        if (CPPtr<CNSound> cached = Find(fileName))
            return cached;
    CPPtr<CNSound> sound(new CNSound(m_device, kFolder + fileName, kind));
    m_entries.push_back({fileName, sound});
    if (kind == kSound3D)
        CNAudio::SetDistances(sound, kMinDistance, kMaxDistance);
    return sound;
}

void CNSoundCache::UnloadAll()
{
    if (m_entries.empty())
        return;
    GetLog().Printf(EPLogLevel::Note, EPLogTag::Sound, "%d sounds found in memory\n", int(m_entries.size()));
    for (SPEntry& entry : m_entries)
        entry.sound->Stop();
    // Clearing drops only the cache's pointers; a sound still held elsewhere lives on.
    m_entries.clear();
    GetLog().Printf(EPLogLevel::Note, EPLogTag::Sound, "sounds unloaded from memory successfully\n");
}
