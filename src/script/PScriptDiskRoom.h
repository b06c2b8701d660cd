// PScriptDiskRoom.h - the scripts' ledgers of the run: the room on disk the files they wrote take,
// which the files caps bound (PScriptFileCap.h), and the bytes of log lines each put out. Each
// script is charged by its name for the run, so what one mod spends takes nothing from the
// game's scripts or another mod.
//
// The room a file takes: for every file a script, or a game function it called, wrote in this
// run, one record: its base, the room it took before any script wrote it in the run, and what
// each script was charged for it, which together are always the room it takes more than its base
// (nothing while it takes no more). A script that grows a file past that is charged the growth;
// room a script frees goes back first to its own charge for that file, then to the other
// scripts charged for it, in the order they were; room below the base is nobody's. So a rewrite
// of the same size costs nothing, a file made smaller gives room back to whoever paid for it,
// and no script gains room by emptying a file it was not charged for: every script's charges stay
// within its bound, and the disk the run adds within the total. A file being rewritten (opened
// with truncation, its new bytes in a new file beside it until the close) takes the larger of its
// old room and its new file's: the old bytes are on the disk until the close replaces them, and
// the rewrite costs only what it adds to them.
//
// The bounds of a charge (Refusal), each checked before anything is written:
//   - a script's own cap (SPScriptLimits::fileBytes, KORSAVIA_SCRIPT_FILES_MB), or its even share
//     of the total (SPScriptLimits::allScriptsFileBytes, KORSAVIA_SCRIPTS_FILES_MB) when the
//     scripts are too many for each to have its cap of it: the bounds of all scripts never add
//     up past the total, so what one script writes never takes what another may;
//   - the total itself, over every script's charges (scripts that closed keep theirs);
//   - the reserve (SPScriptLimits::diskReserveBytes, 64 MB): a write that would leave less than
//     that free on the file's disk is refused, so the game's own files (saves, settings, key
//     bindings, scores, screenshots) have room whatever the scripts wrote. It is held to what the
//     write adds to the disk itself (SPDiskGrowth), which the ledger does not always see: a
//     rewrite's new file grows beside the old one while its charge stays within the old file's
//     room. A game function's whole-file write (a save, a score, a screenshot) made for a script
//     whose charges in the run stay within its even share of the reserve is not held to it, so
//     the few kilobytes of saves and scores the game's own scripts write pass on a disk the other
//     scripts filled, and all scripts together never take more than the reserve of it.
//
// A file's room is its size (the apparent size: the holes of a sparse file count) rounded up to
// whole blocks of kBlock bytes, and one block more for the file itself, so an empty file costs a
// block. Files are told apart by their path with every link followed.
//
// The ledgers also watch the engine's writes of whole files (CPDiskFile::Replace: saves,
// screenshots, scores, settings). One made while a script's step runs is that script's: it
// counts, and when a bound refuses it, it is refused before anything is written, with a log
// line; the game function then fails as it does for any failed write. The engine's writes
// between steps (the settings at exit) count for none and are never refused.
#pragma once
#include "core/IPDiskWriteObserver.h"
#include "script/PScriptBudget.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// What a write adds to the disk itself, beside what the ledger charges for it (the reserve's
// measure, CPScriptDiskRoom::Refusal).
struct SPDiskGrowth {
    int64_t bytes = 0;                           // the room the written file takes more
    bool    gameFile = false;                    // a game function's whole-file write for a script
};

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

    // The room script is charged for, over every file (0 when none).
    int64_t GetTaken(const std::string& script) const;
    // The room every script is charged for together.
    int64_t GetAllTaken() const;
    // Why script, under limits, may not bring the file key (KeyOf), which takes was bytes of room
    // now, to take now bytes (what that would charge it: Cost): the bound it would pass, what the
    // bound is, its variable and what is left, for an error or a log line ("the files s writes
    // may take 512 MB more of the disk in a run (KORSAVIA_SCRIPT_FILES_MB) and 100 bytes are
    // left"). growth: what the write adds to the disk itself, which the reserve holds. Empty when
    // it may. Reads the disk's free room only for a growth the other bounds let pass.
    std::string Refusal(const std::string& script, const std::string& key, int64_t was, int64_t now,
                        const SPDiskGrowth& growth, const SPScriptLimits& limits) const;
    // Notes that the file key, written by script, takes now bytes of room, and took was before
    // (its base when no script wrote it yet in the run): script is charged the growth, or the
    // room freed goes back to what was charged for it.
    void Note(const std::string& script, const std::string& key, int64_t was, int64_t now);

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

    struct SPCharge {
        std::string script;
        int64_t     bytes;
    };
    struct SPFile {
        int64_t base;                            // the room it took before any script wrote it in the run
        std::vector<SPCharge> charges;           // in the order first charged; none of 0 bytes
        int64_t Charged() const;                 // the sum of the charges
        SPCharge* Find(const std::string& script);   // script's charge; null when none
    };
    struct SPLedger {
        int64_t  taken = 0;                      // the sum of the script's charges
        uint64_t logBytes = 0;                   // of log lines put out
        bool     logSpent = false;               // the log said that its lines are dropped
    };
    const SPLedger* Find(const std::string& script) const;
    // What the script that brings the file key to take now bytes of room is charged: what now
    // passes the file's base and the charges for it by; 0 when it takes no more. was: the
    // file's base when no script wrote it yet in the run.
    int64_t Cost(const std::string& key, int64_t was, int64_t now) const;
    // Gives bytes of file's charges back, script's own first.
    void Credit(SPFile& file, const std::string& script, int64_t bytes);
    // The parts of Refusal, each for a charge of cost bytes to script, scripts sharing the total
    // and the reserve: empty when its bound lets it pass.
    std::string OwnBoundRefusal(const std::string& script, int64_t cost, const SPScriptLimits& limits, size_t scripts) const;
    std::string TotalRefusal(int64_t cost, const SPScriptLimits& limits) const;
    std::string ReserveRefusal(const std::string& script, const std::string& key, int64_t cost, const SPDiskGrowth& growth,
                               const SPScriptLimits& limits, size_t scripts) const;

    std::unordered_map<std::string, SPFile>   m_files;     // by KeyOf, for the run
    std::unordered_map<std::string, SPLedger> m_ledgers;   // by script name
    bool        m_replacing = false;             // an engine write of a step runs
    std::string m_replacingScript;               // whose step
    std::string m_replaced;                      // its file (KeyOf)
    int64_t     m_replacedWas = 0;               // and the room the file took before
};
