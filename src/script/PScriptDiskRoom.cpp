/*
 * Keeps the run's disk and log ledgers per script name, and a record per file keyed by KeyOf.
 * Refusal tests a proposed charge against the script's bound, the total and the free-disk reserve,
 * in that order, and only reads state; Note books the charge once the write is done. MayReplace
 * and Replaced wrap an engine whole-file write in the same way: the first records the stepping
 * script, the file and its old room and checks the new size, the second books the room the file
 * ends with.
 */
#include "script/PScriptDiskRoom.h"

#include "base/PLog.h"
#include "core/PDiskFile.h"
#include "platform/PFileStatus.h"
#include "script/PScriptOpenFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

CPScriptDiskRoom& CPScriptDiskRoom::Get()
{
    // Never destroyed: the engine still saves its settings while the program ends.
    static CPScriptDiskRoom* const room = [] {
        auto* made = new CPScriptDiskRoom;
        CPDiskFile::SetWriteObserver(made);
        return made;
    }();
    return *room;
}

int64_t CPScriptDiskRoom::RoomOf(int64_t size)
{
    // A partial block rounds up and one block more is added: 5000 bytes give 1 + 1 + 1 = 3 blocks,
    // 12288 bytes; 0 gives one block, 4096; a negative size counts as 0.
    const int64_t blocks = std::max<int64_t>(size, 0) / kBlock + (size % kBlock > 0 ? 1 : 0) + 1;
    // Past INT64_MAX / kBlock blocks the product would overflow, so the room saturates.
    return blocks > INT64_MAX / kBlock ? INT64_MAX : blocks * kBlock;
}

int64_t CPScriptDiskRoom::RoomOnDisk(const std::string& path)
{
    SPFileStatus status;
    // A path whose status cannot be read takes no room.
    return ReadFileStatus(path, status) ? RoomOf(int64_t(std::min<uint64_t>(status.size, INT64_MAX))) : 0;
}

std::string CPScriptDiskRoom::KeyOf(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // Without an absolute path the key is the path as given; without a canonical form, the
    // unresolved absolute path.
    if (error)
        return path;
    const fs::path key = fs::weakly_canonical(absolute, error);
    return error ? absolute.string() : key.string();
}

const CPScriptDiskRoom::SPLedger* CPScriptDiskRoom::Find(const std::string& script) const
{
    const auto ledger = m_ledgers.find(script);
    return ledger == m_ledgers.end() ? nullptr : &ledger->second;
}

int64_t CPScriptDiskRoom::GetTaken(const std::string& script) const
{
    const SPLedger* ledger = Find(script);
    return ledger ? ledger->taken : 0;
}

int64_t CPScriptDiskRoom::GetAllTaken() const
{
    int64_t sum = 0;
    for (const auto& ledger : m_ledgers)
        sum += ledger.second.taken;
    return sum;
}

namespace {

// What is left of bound bytes once taken are spent (0 when none).
int64_t LeftOf(uint64_t bound, int64_t taken)
{
    const int64_t limit = bound > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(bound);
    // The bound is clamped so the subtraction stays signed; taken past it gives 0: bound 100,
    // taken 150 leaves 0.
    return std::max<int64_t>(limit - taken, 0);
}

} // namespace

int64_t CPScriptDiskRoom::SPFile::Charged() const
{
    int64_t sum = 0;
    for (const SPCharge& charge : charges)
        sum += charge.bytes;
    return sum;
}

int64_t CPScriptDiskRoom::Cost(const std::string& key, int64_t was, int64_t now) const
{
    const auto file = m_files.find(key);
    const int64_t base = file == m_files.end() ? was : file->second.base;
    const int64_t charged = file == m_files.end() ? 0 : file->second.Charged();
    // Base 8192, charges 4096, now 16384 costs 4096; now 10000 costs 0, since room up to base plus
    // charges is paid for.
    return std::max<int64_t>(now - base - charged, 0);
}

CPScriptDiskRoom::SPCharge* CPScriptDiskRoom::SPFile::Find(const std::string& script)
{
    for (SPCharge& charge : charges)
        if (charge.script == script)
            return &charge;
    return nullptr;
}

std::string CPScriptDiskRoom::Refusal(const std::string& script, const std::string& key, int64_t was, int64_t now,
                                      const SPDiskGrowth& growth, const SPScriptLimits& limits) const
{
    const int64_t cost = Cost(key, was, now);
    // At least one, so the shares below never divide by zero.
    const size_t scripts = std::max<size_t>(CountScriptStates(), 1);
    // A cost of 0 skips the own and total bounds, but the reserve is still checked: a rewrite's
    // new file grows beside the old one even when its charge is nothing.
    std::string why = cost == 0 ? std::string() : OwnBoundRefusal(script, cost, limits, scripts);
    if (why.empty() && cost > 0)
        why = TotalRefusal(cost, limits);
    if (why.empty())
        why = ReserveRefusal(script, key, cost, growth, limits, scripts);
    return why;
}

std::string CPScriptDiskRoom::OwnBoundRefusal(const std::string& script, int64_t cost, const SPScriptLimits& limits,
                                              size_t scripts) const
{
    const uint64_t share = limits.allScriptsFileBytes / scripts;
    // With the defaults, 1024 MB over 4 scripts is 256 MB, under the 512 MB cap, so each is held
    // to 256 MB; with 2 scripts the share equals the cap and the cap applies.
    const bool shared = share < limits.fileBytes;
    const int64_t left = LeftOf(shared ? share : limits.fileBytes, GetTaken(script));
    if (cost <= left)
        return std::string();
    const std::string bound = shared ? SizeText(share) + " more of the disk in a run, its even share of the " +
                                           SizeText(limits.allScriptsFileBytes) + " of all " + std::to_string(scripts) +
                                           " scripts (KORSAVIA_SCRIPTS_FILES_MB),"
                                     : SizeText(limits.fileBytes) + " more of the disk in a run (KORSAVIA_SCRIPT_FILES_MB)";
    return "the files " + script + " writes may take " + bound + " and " + std::to_string(left) + " bytes are left";
}

std::string CPScriptDiskRoom::TotalRefusal(int64_t cost, const SPScriptLimits& limits) const
{
    const int64_t left = LeftOf(limits.allScriptsFileBytes, GetAllTaken());
    if (cost <= left)
        return std::string();
    return "the files all scripts write may take " + SizeText(limits.allScriptsFileBytes) +
           " more of the disk in a run (KORSAVIA_SCRIPTS_FILES_MB) and " + std::to_string(left) + " bytes are left";
}

std::string CPScriptDiskRoom::ReserveRefusal(const std::string& script, const std::string& key, int64_t cost,
                                             const SPDiskGrowth& growth, const SPScriptLimits& limits, size_t scripts) const
{
    if (growth.bytes <= 0)
        return std::string();
    // A game file passes while the script's charges plus this cost stay within its share of the
    // reserve: 64 MB over 4 scripts gives 16 MB each.
    if (growth.gameFile && cost <= LeftOf(limits.diskReserveBytes / scripts, GetTaken(script)))
        return std::string();
    uint64_t room = 0;
    // Unreadable free room lets the write pass; otherwise it must cover the growth plus the whole
    // reserve: 100 MB free, 40 MB growth and 64 MB reserve is refused.
    if (!ReadFreeDiskBytes(key, room) || room >= uint64_t(growth.bytes) + limits.diskReserveBytes)
        return std::string();
    return "it would leave less than " + SizeText(limits.diskReserveBytes) +
           " free on the disk, which the game keeps for its own files (saves, settings, scores), and " +
           std::to_string(room) + " bytes are free";
}

void CPScriptDiskRoom::Note(const std::string& script, const std::string& key, int64_t was, int64_t now)
{
    // try_emplace keeps the base from the file's first write of the run; later was values are
    // ignored.
    SPFile& file = m_files.try_emplace(key, SPFile{was, {}}).first->second;
    const int64_t change = now - file.base - file.Charged();   // freed below the base: only what was charged goes back
    // Base 4096, charged 8192, now 4096 gives -8192, all handed back through Credit.
    if (change < 0) {
        Credit(file, script, -change);
    } else if (change > 0) {
        m_ledgers[script].taken += change;
        if (SPCharge* own = file.Find(script))
            own->bytes += change;
        else
            file.charges.push_back(SPCharge{script, change});
    }
}

void CPScriptDiskRoom::Credit(SPFile& file, const std::string& script, int64_t bytes)
{
    const auto giveBack = [&](SPCharge& charge) {
        const int64_t back = std::min(bytes, charge.bytes);
        charge.bytes -= back;
        m_ledgers[charge.script].taken -= back;
        bytes -= back;
    };
    // Charges A 4096 and B 8192, A frees 8192: A's 4096 returns first, then 4096 of B's; anything
    // past all charges is below the base and returned to nobody. Emptied charges are then erased.
    if (SPCharge* own = file.Find(script))
        giveBack(*own);
    for (SPCharge& charge : file.charges)        // script's own is spent, or nothing is left
        giveBack(charge);
    file.charges.erase(std::remove_if(file.charges.begin(), file.charges.end(),
                                      [](const SPCharge& charge) { return charge.bytes == 0; }),
                       file.charges.end());
}

std::string CPScriptDiskRoom::SizeText(uint64_t bytes)
{
    const uint64_t megabyte = uint64_t(1) << 20;
    // 1048576 gives "1 MB", 1000 gives "1000 bytes".
    return bytes % megabyte == 0 ? std::to_string(bytes / megabyte) + " MB" : std::to_string(bytes) + " bytes";
}

bool CPScriptDiskRoom::TakeLogBytes(const std::string& script, uint64_t bytes, uint64_t cap)
{
    SPLedger& ledger = m_ledgers[script];
    // cap - min(cap, logBytes) cannot wrap even when logBytes exceeds a smaller cap given on a
    // later call.
    if (!ledger.logSpent && bytes <= cap - std::min(cap, ledger.logBytes)) {
        ledger.logBytes += bytes;
        return true;
    }
    if (!ledger.logSpent)
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Script,
                        "Script: %s has put out its %s of log lines for the run (print, io.write to the console, SaveLog, "
                        "the game's lines of its steps; as much as the files cap, KORSAVIA_SCRIPT_FILES_MB): its "
                        "further lines are dropped",
                        script.c_str(), SizeText(cap).c_str());
    ledger.logSpent = true;                      // no shorter line comes after a dropped one
    return false;
}

void CPScriptDiskRoom::Forget()
{
    m_files.clear();
    m_ledgers.clear();
}

bool CPScriptDiskRoom::MayReplace(const std::string& path, uint64_t size)
{
    const CPScriptBudget* budget = CPScriptBudget::GetStepping();
    // Outside a step the write belongs to no script: nothing is recorded and it always passes.
    m_replacing = budget != nullptr;
    if (!m_replacing)
        return true;
    m_replacingScript = budget->GetScriptName();
    m_replaced = KeyOf(path);
    m_replacedWas = RoomOnDisk(m_replaced);
    const int64_t room = RoomOf(int64_t(std::min<uint64_t>(size, INT64_MAX)));   // its new file, whole, beside the old
    // was is the old file's room and now the new file's, so the cost is what the new file takes
    // past base and charges, while the reserve holds the whole new file as a game file's growth.
    const std::string refusal =
        Refusal(m_replacingScript, m_replaced, m_replacedWas, room, SPDiskGrowth{room, true}, budget->GetLimits());
    if (refusal.empty())
        return true;
    // Cleared so Replaced books nothing for the refused write.
    m_replacing = false;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "Script: %s (%llu bytes) not written: %s", path.c_str(),
                    static_cast<unsigned long long>(size), refusal.c_str());
    return false;
}

void CPScriptDiskRoom::Replaced(const std::string&)
{
    if (!m_replacing)
        return;
    m_replacing = false;
    // Books from the key MayReplace recorded, not the path given, reading the room the file takes
    // after the replace.
    Note(m_replacingScript, m_replaced, m_replacedWas, RoomOnDisk(m_replaced));
}
