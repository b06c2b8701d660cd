#include "script/PScriptDiskRoom.h"

#include "base/PLog.h"
#include "core/PDiskFile.h"
#include "script/PScriptBudget.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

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
    const int64_t blocks = std::max<int64_t>(size, 0) / kBlock + (size % kBlock > 0 ? 1 : 0) + 1;
    return blocks > INT64_MAX / kBlock ? INT64_MAX : blocks * kBlock;
}

int64_t CPScriptDiskRoom::RoomOnDisk(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? RoomOf(status.st_size) : 0;
}

std::string CPScriptDiskRoom::KeyOf(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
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

int64_t CPScriptDiskRoom::GetLeft(const std::string& script, uint64_t cap) const
{
    const int64_t limit = cap > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(cap);
    return std::max<int64_t>(limit - GetTaken(script), 0);
}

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
    return std::max<int64_t>(now - base - charged, 0);
}

CPScriptDiskRoom::SPCharge* CPScriptDiskRoom::SPFile::Find(const std::string& script)
{
    for (SPCharge& charge : charges)
        if (charge.script == script)
            return &charge;
    return nullptr;
}

bool CPScriptDiskRoom::Fits(const std::string& script, const std::string& key, int64_t was, int64_t now, uint64_t cap) const
{
    return Cost(key, was, now) <= GetLeft(script, cap);
}

void CPScriptDiskRoom::Note(const std::string& script, const std::string& key, int64_t was, int64_t now)
{
    SPFile& file = m_files.try_emplace(key, SPFile{was, {}}).first->second;
    const int64_t change = now - file.base - file.Charged();   // freed below the base: only what was charged goes back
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
    if (SPCharge* own = file.Find(script))
        giveBack(*own);
    for (SPCharge& charge : file.charges)        // script's own is spent, or nothing is left
        giveBack(charge);
    file.charges.erase(std::remove_if(file.charges.begin(), file.charges.end(),
                                      [](const SPCharge& charge) { return charge.bytes == 0; }),
                       file.charges.end());
}

std::string CPScriptDiskRoom::DescribeCap(const std::string& script, uint64_t cap) const
{
    return "the files " + script + " writes may take " + SizeText(cap) +
           " more of the disk in a run (KORSAVIA_SCRIPT_FILES_MB) and " + std::to_string(GetLeft(script, cap)) +
           " bytes are left";
}

std::string CPScriptDiskRoom::SizeText(uint64_t bytes)
{
    const uint64_t megabyte = uint64_t(1) << 20;
    return bytes % megabyte == 0 ? std::to_string(bytes / megabyte) + " MB" : std::to_string(bytes) + " bytes";
}

bool CPScriptDiskRoom::TakeLogBytes(const std::string& script, uint64_t bytes, uint64_t cap)
{
    SPLedger& ledger = m_ledgers[script];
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
    m_replacing = budget != nullptr;
    if (!m_replacing)
        return true;
    m_replacingScript = budget->GetScriptName();
    m_replaced = KeyOf(path);
    m_replacedWas = RoomOnDisk(m_replaced);
    const uint64_t cap = budget->GetLimits().fileBytes;
    if (Fits(m_replacingScript, m_replaced, m_replacedWas, RoomOf(int64_t(std::min<uint64_t>(size, INT64_MAX))), cap))
        return true;
    m_replacing = false;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "Script: %s (%llu bytes) not written: %s", path.c_str(),
                    static_cast<unsigned long long>(size), DescribeCap(m_replacingScript, cap).c_str());
    return false;
}

void CPScriptDiskRoom::Replaced(const std::string&)
{
    if (!m_replacing)
        return;
    m_replacing = false;
    Note(m_replacingScript, m_replaced, m_replacedWas, RoomOnDisk(m_replaced));
}
