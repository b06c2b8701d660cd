// PScriptDiskRoom.h - each script's ledger of the run: the room on disk the files it wrote take,
// which the files cap bounds (PScriptFileCap.h), and the bytes of log lines it put out. Each
// script has a ledger of its own, kept by its name for the run, so what one mod spends takes
// nothing from the game's scripts or another mod.
//
// The room a script's files take: for every file the script, or a game function it called,
// wrote in this run, the room it takes now less the room it took before the script's first
// write, summed over the files. So a rewrite of the same size costs nothing and a file made
// smaller gives room back, while a mod that writes new files, or grows one, in every frame fills
// no disk. A file being rewritten (opened with truncation, its new bytes in a new file beside it
// until the close) takes the larger of its old room and its new file's: the rewrite costs only
// what it adds to the old file's room.
//
// A file's room is its size (the apparent size: the holes of a sparse file count) rounded up to
// whole blocks of kBlock bytes, and one block more for the file itself, so an empty file costs a
// block. Files are told apart by their path with every link followed.
//
// The ledgers also watch the engine's writes of whole files (CPDiskFile::Replace: saves,
// screenshots, scores, settings). One made while a script's step runs is that script's: it
// counts, and when its room would pass the script's cap it is refused before anything is
// written, with a log line; the game function then fails as it does for any failed write.
#pragma once
#include "core/IPDiskWriteObserver.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class CPScriptDiskRoom : public IPDiskWriteObserver {
public:
    // The run's ledgers; the first call installs them as the observer of CPDiskFile::Replace.
    static CPScriptDiskRoom& Get();

    static constexpr int64_t kBlock = 4096;

    // The room an existing file of size bytes takes (saturates instead of wrapping).
    static int64_t RoomOf(int64_t size);
    // The room the file at path takes now; 0 when there is none.
    static int64_t RoomOnDisk(const std::string& path);
    // The path that tells a file apart: absolute, every link on the way followed (a name that
    // does not exist yet under its existing folders).
    static std::string KeyOf(const std::string& path);

    // The room the files script wrote take more than before it wrote them; negative for less.
    int64_t GetTaken(const std::string& script) const;
    // What is left to script of cap bytes (0 when none).
    int64_t GetLeft(const std::string& script, uint64_t cap) const;
    // Notes that the file key (KeyOf), written by script, takes now bytes of room, and took was
    // before (what counts when script's ledger meets the file for the first time).
    void Note(const std::string& script, const std::string& key, int64_t was, int64_t now);

    // The refusal's reason, for an error or a log line: the script's cap, its variable and what
    // is left.
    std::string DescribeCap(const std::string& script, uint64_t cap) const;
    // A cap for the reader: "512 MB", or "1000 bytes" when it is no whole number of megabytes.
    static std::string SizeText(uint64_t bytes);

    // Takes bytes of a log line of script from its allowance of cap bytes for the run; false
    // (the line is to be dropped) once it is spent, which is logged once for the script.
    bool TakeLogBytes(const std::string& script, uint64_t bytes, uint64_t cap);

    // Every ledger starts afresh, as at the start of a run (tests run many scripts' runs in one
    // process).
    void Forget();

    // Engine writes made while a script's step runs, charged to that script; none counts between
    // steps.
    bool MayReplace(const std::string& path, uint64_t size) override;
    void Replaced(const std::string& path) override;

private:
    CPScriptDiskRoom() = default;

    struct SPFile {
        int64_t before;                          // the room it took before the script's first write
        int64_t now;
    };
    struct SPLedger {
        std::unordered_map<std::string, SPFile> files;   // the files whose room the script changed
        int64_t  taken = 0;                      // the sum of now - before
        uint64_t logBytes = 0;                   // of log lines put out
        bool     logSpent = false;               // the log said that its lines are dropped
    };
    const SPLedger* Find(const std::string& script) const;

    std::unordered_map<std::string, SPLedger> m_ledgers;   // by script name
    bool        m_replacing = false;             // an engine write of a step runs
    std::string m_replacingScript;               // whose step
    std::string m_replaced;                      // its file (KeyOf)
    int64_t     m_replacedWas = 0;               // and the room the file took before
};
