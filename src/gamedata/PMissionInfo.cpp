// PMissionInfo.cpp - reading a mission description: one checkpoint a line, then after a line
// "sources" the level's enemy sources grouped by checkpoint (docs/missions.md).
#include "gamedata/PGameData.h"

#include "base/PLog.h"
#include "core/PFile.h"
#include "gamedata/PTableText.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {

// The log tag for every message this file writes about a mission description.
constexpr EPLogTag kTag = EPLogTag::Mission;
// The line that ends the checkpoints. It is compared with the whole trimmed line, so it takes
// effect only on the first such line; a later "sources" line is read as a source.
const char kSourcesLine[] = "sources";
// A checkpoint line has seven fields: value, three integers, enemy list, bonus chance and bonus
// list.
constexpr size_t kCheckPointFields = 7;
// A source line has five fields: object name, group name, flag, reserved value and enemy list.
constexpr size_t kSourceFields = 5;
// The longest mission description read: about forty times the largest the game ships (1.7 KB).
constexpr uint32_t kMaxFileBytes = 64 * 1024;

// Saturates a 64-bit value to the 32-bit range, so the running sums in ReadList cannot wrap.
int32_t Clamp32(int64_t value)
{
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}

// A field's text: empty beyond the fields the line has.
const std::string& Field(const std::vector<std::string>& fields, size_t i)
{
    // Static, so the reference it returns outlives the call.
    static const std::string empty;
    return i < fields.size() ? fields[i] : empty;
}

// The value starts at 0, which is what is returned when the read does not set it; the read's
// result goes to the log.
int32_t Integer(const std::string& text, const char* name, const SPDataLine& where)
{
    int32_t value = 0;
    LogNumberRead(ReadInt32(text, value), name, text, where);
    return value;
}

float Real(const std::string& text, const char* name, const SPDataLine& where)
{
    float value = 0.0f;
    LogNumberRead(ReadFloat32(text, value), name, text, where);
    return value;
}

// "name,percent;name,percent...": entries with running low and high. Enemy names are checked
// when world is given. Percentages that do not add up to 100 are logged with the whole line.
std::vector<SPChanceEntry> ReadList(const std::string& text, const std::string& line, const SPDataLine& where,
                                    const IPMissionWorld* enemies)
{
    // Each entry covers [low, high) of the running percentage sum. For example, "a,30;b,70" gives
    // a 0..30 and b 30..100, with a sum of 100 and no log.
    std::vector<SPChanceEntry> list;
    int64_t sum = 0;
    for (const std::string& item : SplitFields(text, ";", SIZE_MAX)) {
        const std::vector<std::string> parts = SplitFields(item, ",", 2);
        SPChanceEntry entry;
        entry.name = Field(parts, 0);
        const int32_t percent = Integer(Field(parts, 1), "percentage", where);
        entry.low = Clamp32(sum);
        // The sum is clamped at each step, so huge or negative percentages saturate instead of
        // overflowing.
        sum = std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, sum + percent));
        entry.high = Clamp32(sum);
        // An unknown enemy is logged with the whole line but still kept in the list.
        if (enemies && !enemies->IsValidEnemyType(entry.name))
            GetLog().Printf(EPLogLevel::Error, kTag, "WRONG ENEMY IN %s\n", line.c_str());
        list.push_back(entry);
    }
    // A list whose sum is not 100 is logged once for the whole list and returned as read.
    if (sum != 100 || list.empty())
        GetLog().Printf(EPLogLevel::Error, kTag, "MUST BE 100%% in %s\n", line.c_str());
    return list;
}

// The checkpoint lines up to "sources", then the enemy sources (kept only when a level is loaded).
void ReadMissionLines(const CPFile& file, const std::string& fileName, const IPMissionWorld& world,
                      std::vector<SPCheckPoint>& checkPoints, CPHashMap<std::vector<SPEnemySource>>& enemySources)
{
    bool inSources = false;
    bool levelReported = false;
    ForEachDataLine(file.GetData(), int(file.GetLength()), [&](const std::string& line, int number) {
        const SPDataLine where{kTag, fileName, number};
        // The first "sources" line is consumed here and produces no record.
        if (!inSources && line == kSourcesLine) {
            inSources = true;
            return;
        }
        if (!inSources) {
            const std::vector<std::string> f = SplitFields(line, " ", kCheckPointFields + 1);
            CheckFieldCount(f.size(), kCheckPointFields, where);
            SPCheckPoint point;
            point.value = Real(Field(f, 0), "checkpoint value", where);
            point.integer1 = Integer(Field(f, 1), "integer 1", where);
            point.integer2 = Integer(Field(f, 2), "integer 2", where);
            point.integer3 = Integer(Field(f, 3), "integer 3", where);
            point.enemies = ReadList(Field(f, 4), line, where, &world);
            point.bonusChance = Integer(Field(f, 5), "bonus chance", where);
            point.bonuses = ReadList(Field(f, 6), line, where, nullptr);
            checkPoints.push_back(point);
            return;
        }
        const std::vector<std::string> f = SplitFields(line, " ", kSourceFields + 1);
        CheckFieldCount(f.size(), kSourceFields, where);
        SPEnemySource source;
        // Any text other than "0" sets the flag, including a missing field.
        source.flag = Field(f, 2) != "0";
        source.reserved = Real(Field(f, 3), "reserved value", where);
        source.enemies = ReadList(Field(f, 4), line, where, &world);
        // The source is parsed before this check, so its list errors are still logged when no
        // level is loaded. The missing level is reported once per file.
        if (!world.HasLevel()) {
            if (!levelReported)
                GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] line %d: no level is loaded; its enemy sources are left out",
                                GetLogTagName(kTag), fileName.c_str(), number);
            levelReported = true;
            return;
        }
        // Coordinates are zeroed here rather than left as FindSource set them.
        if (!world.FindSource(Field(f, 0), source.x, source.y, source.z)) {
            GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] line %d: the level has no enemy source \"%s\"; it lies at zero",
                            GetLogTagName(kTag), fileName.c_str(), number, Field(f, 0).c_str());
            source.x = source.y = source.z = 0.0f;
        }
        // operator[] creates the group the first time its name appears; sources keep file order
        // within it.
        enemySources[Field(f, 1)].push_back(source);
    });
}

}   // namespace

bool CPGameData::LoadMissionInfo(const std::string& name, const IPMissionWorld& world)
{
    // Read aside and taken whole at the end: memory running out half-way leaves the mission
    // that was loaded before.
    const char* const folder = "Data\\Levels\\";
    try {
        std::vector<SPCheckPoint> checkPoints;
        // The new map is given the current map's bucket count.
        CPHashMap<std::vector<SPEnemySource>> enemySources(m_enemySources.BucketCount());
        const std::string fileName = folder + name;
        CPFile file(fileName);
        // Caps how many bytes of the description are read, at kMaxFileBytes.
        file.SetMaxLength(kMaxFileBytes);
        if (FAILED(file.LoadText())) {
            GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] cannot be read; the mission has no checkpoints", GetLogTagName(kTag), fileName.c_str());
            // Only the checkpoints are cleared; the previous enemy sources remain.
            m_checkPoints.clear();
            return false;
        }
        ReadMissionLines(file, fileName, world, checkPoints, enemySources);
        // Nothing is committed until the whole file has parsed. After the swaps the old mission
        // sits in the locals and is freed when the try block ends.
        m_checkPoints.swap(checkPoints);
        m_enemySources.Swap(enemySources);
    } catch (const std::bad_alloc&) {
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s%s] ran out of memory while it was read; the mission stays as it was", GetLogTagName(kTag),
                        folder, name.c_str());
        return false;
    }
    // This check runs after the commit, so an empty file still replaces the previous mission with
    // empty data while returning false.
    if (m_checkPoints.empty()) {
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s%s] has no checkpoint line (empty or cut); the mission cannot be played", GetLogTagName(kTag),
                        folder, name.c_str());
        return false;
    }
    return true;
}
