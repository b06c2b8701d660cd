// PScriptDiskRoom.h - the room on disk that the files scripts wrote take, which the files cap
// bounds (PScriptFileCap.h). For every file a script, or a game function it called, wrote in
// this run: the room it takes now less the room it took before the first write, summed over the
// files. So a rewrite of the same size costs nothing and a file made smaller gives room back,
// while a mod that writes new files, or grows one, in every frame fills no disk.
//
// A file's room is its size (the apparent size: the holes of a sparse file count) rounded up to
// whole blocks of kBlock bytes, and one block more for the file itself, so an empty file costs a
// block. Files are told apart by their path with every link followed.
//
// The run's ledger also watches the engine's writes of whole files (CPDiskFile::Replace: saves,
// screenshots, scores, settings). One made while a script's step runs is the script's: it
// counts, and when its room would pass the cap it is refused before anything is written, with a
// log line; the game function then fails as it does for any failed write.
#pragma once
#include "core/IPDiskWriteObserver.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class CPScriptDiskRoom : public IPDiskWriteObserver {
public:
    // The run's ledger; the first call installs it as the observer of CPDiskFile::Replace.
    static CPScriptDiskRoom& Get();

    static constexpr int64_t kBlock = 4096;

    // The room an existing file of size bytes takes (saturates instead of wrapping).
    static int64_t RoomOf(int64_t size);
    // The room the file at path takes now; 0 when there is none.
    static int64_t RoomOnDisk(const std::string& path);
    // The path that tells a file apart: absolute, every link on the way followed (a name that
    // does not exist yet under its existing folders).
    static std::string KeyOf(const std::string& path);

    // The room the files scripts wrote take more than before they wrote them; negative for less.
    int64_t GetTaken() const { return m_taken; }
    // What is left of cap bytes (0 when none).
    int64_t GetLeft(uint64_t cap) const;
    // Notes that the file key (KeyOf) takes now bytes of room, and took was before (what counts
    // when the ledger meets the file for the first time).
    void Note(const std::string& key, int64_t was, int64_t now);

    // The refusal's reason, for an error or a log line: the cap, its variable and what is left.
    std::string DescribeCap(uint64_t cap) const;
    // A cap for the reader: "512 MB", or "1000 bytes" when it is no whole number of megabytes.
    static std::string SizeText(uint64_t bytes);

    // Engine writes made while a script's step runs; none counts between steps.
    bool MayReplace(const std::string& path, uint64_t size) override;
    void Replaced(const std::string& path) override;

private:
    CPScriptDiskRoom() = default;

    struct SPFile {
        int64_t before;                          // the room it took before the first write
        int64_t now;
    };
    std::unordered_map<std::string, SPFile> m_files;   // the files whose room changed
    int64_t     m_taken = 0;                     // the sum of now - before
    bool        m_replacing = false;             // an engine write of a step runs
    std::string m_replaced;                      // its file (KeyOf)
    int64_t     m_replacedWas = 0;               // and the room the file took before
};
