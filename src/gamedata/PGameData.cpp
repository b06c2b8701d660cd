#include "gamedata/PGameData.h"

#include "core/PConfig.h"
#include "core/PFile.h"
#include "base/PLog.h"
#include "gamedata/PPartFields.h"
#include "gamedata/PTableText.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

constexpr EPLogTag kTag = EPLogTag::GameData;

// By EPGameDataFile.
const char* const kFileNames[] = {
    "DATA\\coeff.dat", "Data\\w_info.dat", "Data\\m_info.dat", "Data\\b_info.dat",
    "Data\\sw_info.dat", "Data\\e_info.dat", "Data\\a_info.dat", "Data\\d_info.dat",
    "DATA\\player.dat", "Data\\strings.txt", "Data\\shop.dat",
};

// The default score table: "ИГРОК" (CP1251) on every line.
const char kDefaultScoreName[] = "\xC8\xC3\xD0\xCE\xCA";
const int32_t kDefaultScores[CPGameData::kScoreLineCount] = {
    4000, 3500, 3000, 2500, 2000, 1800, 1600, 1400, 1200, 1000, 500, 200,
};

// The lines of "DATA\coeff.dat", in the file's order.
const SPRecordField<SPDifficultyCoefficients> kCoefficientLines[] = {
    FloatField<SPDifficultyCoefficients>("enemy life", &SPDifficultyCoefficients::enemyLife),
    FloatField<SPDifficultyCoefficients>("damage", &SPDifficultyCoefficients::damage),
    FloatField<SPDifficultyCoefficients>("bonus chance", &SPDifficultyCoefficients::bonusChance),
    FloatField<SPDifficultyCoefficients>("level time", &SPDifficultyCoefficients::levelTime),
};

// The parts CalcCarCost prices once each, in its order (the super weapon comes last).
const EPCarField kPricedOnce[] = {
    EPCarField::Weapon1, EPCarField::Weapon2, EPCarField::Weapon3, EPCarField::Equipment1,
    EPCarField::Equipment2, EPCarField::Armor, EPCarField::Bumper, EPCarField::Engine,
    EPCarField::Mine,
};

// One value of a shop row or the player file: "none" is an empty slot.
void ReadCarField(SPCarSettings& settings, EPCarField id, const std::string& text, const SPDataLine& where)
{
    const SPRecordField<SPCarSettings>& field = GetCarField(id);
    ReadField(settings, field, field.text && text == kNoPart ? std::string() : text, where);
}

} // namespace

CPGameData::CPGameData() : m_enemySources(100), m_strings(100)
{
    for (int32_t score : kDefaultScores)
        m_scoreTable.push_back({kDefaultScoreName, score});
}

CPGameData::~CPGameData() = default;

const char* CPGameData::GetFileName(EPGameDataFile file)
{
    return kFileNames[static_cast<size_t>(file)];
}

int CPGameData::Load()
{
    m_scoreCounter = 0;
    LoadCoefficients();
    for (EPGameDataFile table : {EPGameDataFile::Weapons, EPGameDataFile::Mines, EPGameDataFile::Bumpers,
                                 EPGameDataFile::SuperWeapons, EPGameDataFile::Equipment,
                                 EPGameDataFile::Armor, EPGameDataFile::Engines})
        LoadFile(table);
    LoadPlayer();
    LoadFile(EPGameDataFile::Strings);
    LoadScores();
    LoadFile(EPGameDataFile::Shop);
    return 0;
}

bool CPGameData::LoadFile(EPGameDataFile which)
{
    CPFile file(GetFileName(which));
    if (FAILED(file.LoadText())) {
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] cannot be read; its data stays empty", GetLogTagName(kTag), GetFileName(which));
        ClearFileData(which);
        return false;
    }
    ReadText(which, file.GetData(), static_cast<int>(file.GetLength()));
    return true;
}

void CPGameData::ClearFileData(EPGameDataFile which)
{
    switch (which) {
    case EPGameDataFile::Weapons: m_weapons.Clear(); break;
    case EPGameDataFile::Mines: m_mines.Clear(); break;
    case EPGameDataFile::Bumpers: m_bumpers.Clear(); break;
    case EPGameDataFile::SuperWeapons: m_superWeapons.Clear(); break;
    case EPGameDataFile::Equipment: m_equipment.Clear(); break;
    case EPGameDataFile::Armor: m_armor.Clear(); break;
    case EPGameDataFile::Engines: m_engines.Clear(); break;
    case EPGameDataFile::Strings: m_strings.Clear(); break;
    case EPGameDataFile::Shop: m_shopRows.clear(); break;
    case EPGameDataFile::Coefficients:           // keep their values
    case EPGameDataFile::Player:                 // replaced whole by the reader
        break;
    }
}

void CPGameData::ReadText(EPGameDataFile which, const char* text, int length)
{
    ClearFileData(which);
    const std::string name = GetFileName(which);
    switch (which) {
    case EPGameDataFile::Coefficients: ReadCoefficients(text, length); break;
    case EPGameDataFile::Weapons: ReadPartTable(m_weapons, text, length, name); break;
    case EPGameDataFile::Mines: ReadPartTable(m_mines, text, length, name); break;
    case EPGameDataFile::Bumpers: ReadPartTable(m_bumpers, text, length, name); break;
    case EPGameDataFile::SuperWeapons: ReadPartTable(m_superWeapons, text, length, name); break;
    case EPGameDataFile::Equipment: ReadPartTable(m_equipment, text, length, name); break;
    case EPGameDataFile::Armor: ReadPartTable(m_armor, text, length, name); break;
    case EPGameDataFile::Engines: ReadPartTable(m_engines, text, length, name); break;
    case EPGameDataFile::Player: ReadPlayer(text, length); break;
    case EPGameDataFile::Strings: ReadStrings(text, length); break;
    case EPGameDataFile::Shop: ReadShop(text, length); break;
    }
}

template <class R>
void CPGameData::ReadPartTable(CPPartTable<R>& table, const char* text, int length, const std::string& fileName)
{
    using Fields = SPPartFields<R>;
    ForEachDataLine(text, length, [&](const std::string& line, int number) {
        const SPDataLine where{kTag, fileName, number};
        const std::vector<std::string> fields = SplitFields(line, ";", Fields::kCount + 2);
        if (fields.empty())
            return;
        CheckFieldCount(fields.size(), Fields::kCount + 1, where);
        R record;
        ReadRecord(record, Fields::Get(), Fields::kCount, fields.data() + 1, fields.size() - 1, where);
        table.Add(fields[0], record);
    });
}

void CPGameData::ReadStrings(const char* text, int length)
{
    const std::string fileName = GetFileName(EPGameDataFile::Strings);
    ForEachDataLine(text, length, [&](const std::string& line, int number) {
        const std::vector<std::string> fields = SplitFields(line, "~", 3);
        if (fields.empty())
            return;
        CheckFieldCount(fields.size(), 2, {kTag, fileName, number});
        m_strings[fields[0]] = fields.size() > 1 ? fields[1] : std::string();
    });
}

void CPGameData::ReadShop(const char* text, int length)
{
    const std::string fileName = GetFileName(EPGameDataFile::Shop);
    constexpr size_t kFieldCount = std::size(kShopRowFields);
    ForEachDataLine(text, length, [&](const std::string& line, int number) {
        const SPDataLine where{kTag, fileName, number};
        const std::vector<std::string> fields = SplitFields(line, ";", kFieldCount + 1);
        CheckFieldCount(fields.size(), kFieldCount, where);
        SPCarSettings row;
        for (size_t i = 0; i < kFieldCount && i < fields.size(); ++i)
            ReadCarField(row, kShopRowFields[i], fields[i], where);
        if (row.superWeaponCount > 0)
            row.superWeapon = kShopSuperWeapon;
        for (size_t i = 0; i < kCarFieldCount; ++i)
            CheckPartName(row, static_cast<EPCarField>(i), where);
        m_shopRows.push_back(row);
    });
}

void CPGameData::LoadPlayer()
{
    if (!LoadFile(EPGameDataFile::Player))
        ApplyPlayer(SPCarSettings());
}

void CPGameData::ReadPlayer(const char* text, int length)
{
    const std::string fileName = GetFileName(EPGameDataFile::Player);
    SPCarSettings settings;
    if (length > 0 && std::memchr(text, '\0', static_cast<size_t>(length))) {
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] holds a zero byte, so it is no text; the car stays empty",
                        GetLogTagName(kTag), fileName.c_str());
        ApplyPlayer(settings);
        return;
    }
    constexpr size_t kLineCount = std::size(kPlayerFileFields);
    size_t count = 0;
    ForEachDataLine(text, length, [&](const std::string& line, int number) {
        if (count < kLineCount) {
            const EPCarField id = kPlayerFileFields[count];
            const SPDataLine where{kTag, fileName, number};
            ReadCarField(settings, id, line, where);
            CheckPartName(settings, id, where);
        }
        ++count;
    });
    if (count != kLineCount)
        GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] has %zu of %zu lines; %s", GetLogTagName(kTag), fileName.c_str(), count, kLineCount,
                        count < kLineCount ? "the rest are empty and 0" : "the extra ones are ignored");
    ApplyPlayer(settings);
}

void CPGameData::ApplyPlayer(const SPCarSettings& settings)
{
    SetCarSettings(settings);
    ResetCarSettings();
}

void CPGameData::LoadCoefficients()
{
    if (g_difficulty != 0 && m_difficult) {
        m_coefficients = SPDifficultyCoefficients();
        return;
    }
    LoadFile(EPGameDataFile::Coefficients);
}

void CPGameData::ReadCoefficients(const char* text, int length)
{
    const std::string fileName = GetFileName(EPGameDataFile::Coefficients);
    constexpr size_t kLineCount = std::size(kCoefficientLines);
    size_t count = 0;
    ForEachDataLine(text, length, [&](const std::string& line, int number) {
        if (count < kLineCount) {
            const SPRecordField<SPDifficultyCoefficients>& field = kCoefficientLines[count];
            float value = 0.0f;
            const SPNumberRead read = ReadFloat32(line, value);
            if (read.found) {
                m_coefficients.*field.real = value;
                LogNumberRead(read, field.name, line, {kTag, fileName, number});
            } else {
                GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] line %d: %s \"%s\" is no number; the coefficient stays %g",
                                GetLogTagName(kTag), fileName.c_str(), number, field.name, line.c_str(),
                                m_coefficients.*field.real);
            }
        }
        ++count;
    });
    for (size_t i = count; i < kLineCount; ++i)
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] has no line for the %s coefficient; it stays %g", GetLogTagName(kTag), fileName.c_str(),
                        kCoefficientLines[i].name, m_coefficients.*kCoefficientLines[i].real);
    if (count > kLineCount)
        GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] has %zu lines; only the first %zu are read", GetLogTagName(kTag), fileName.c_str(),
                        count, kLineCount);
}

const IPPartTable* CPGameData::GetTableOf(EPCarField field) const
{
    switch (field) {
    case EPCarField::Weapon1:
    case EPCarField::Weapon2:
    case EPCarField::Weapon3: return &m_weapons;
    case EPCarField::Equipment1:
    case EPCarField::Equipment2: return &m_equipment;
    case EPCarField::Bumper: return &m_bumpers;
    case EPCarField::Engine: return &m_engines;
    case EPCarField::Armor: return &m_armor;
    case EPCarField::SuperWeapon: return &m_superWeapons;
    case EPCarField::Mine: return &m_mines;
    case EPCarField::SuperWeaponCount: break;
    }
    return nullptr;
}

bool CPGameData::IsPartKey(const std::string& key) const
{
    const IPPartTable* tables[] = {&m_weapons, &m_mines, &m_superWeapons, &m_bumpers,
                                   &m_equipment, &m_armor, &m_engines};
    for (const IPPartTable* table : tables)
        if (table->FindPart(key))
            return true;
    return false;
}

void CPGameData::CheckPartName(const SPCarSettings& settings, EPCarField id, const SPDataLine& where) const
{
    const SPRecordField<SPCarSettings>& field = GetCarField(id);
    const IPPartTable* table = GetTableOf(id);
    if (!table || (settings.*field.text).empty() || table->FindPart(settings.*field.text))
        return;
    GetLog().Printf(EPLogLevel::Warning, where.tag, "%s: [%s] line %d: %s \"%s\" is in no line of its table; kept as read", GetLogTagName(where.tag),
                    where.file.c_str(), where.line, field.name, (settings.*field.text).c_str());
}

float CPGameData::CalcCarCost(const SPCarSettings& settings) const
{
    // The price of the part that field names; 0 for an empty name and for one its table lacks.
    auto price = [&](EPCarField id) -> int64_t {
        const std::string& name = settings.*GetCarField(id).text;
        if (name.empty())
            return 0;
        if (const SPPartInfo* part = GetTableOf(id)->FindPart(name))
            return part->price;
        if (m_unpricedReported.insert(std::string(GetCarField(id).name) + "|" + name).second)
            GetLog().Printf(EPLogLevel::Warning, kTag, "%s: %s \"%s\" is in no table; it costs 0", GetLogTagName(kTag), GetCarField(id).name,
                            name.c_str());
        return 0;
    };
    float cost = 0.0f;
    for (EPCarField id : kPricedOnce)
        cost += static_cast<float>(price(id));
    // The super weapon counts once per charge; the product of two 32-bit values fits 64 bits.
    cost += static_cast<float>(price(EPCarField::SuperWeapon) * settings.superWeaponCount);
    return cost;
}
