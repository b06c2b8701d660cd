#include "gamedata/PEnemiesData.h"

#include "core/PFile.h"
#include "base/PLog.h"
#include "gamedata/PTableText.h"

#include <iterator>

namespace {

constexpr EPLogTag kTag = EPLogTag::Enemies;

// The data of a line, in the file's order.
const SPRecordField<SPEnemyData> kEnemyFields[] = {
    FloatField<SPEnemyData>("value 1", &SPEnemyData::value1),
    TextField<SPEnemyData>("text 2", &SPEnemyData::text2),
    FloatField<SPEnemyData>("value 3", &SPEnemyData::value3),
    TextField<SPEnemyData>("text 4", &SPEnemyData::text4),
    TextField<SPEnemyData>("text 5", &SPEnemyData::text5),
};
constexpr size_t kFieldCount = std::size(kEnemyFields);

} // namespace

CPEnemiesData::CPEnemiesData() : m_types(100) {}

CPEnemiesData::~CPEnemiesData() = default;

int CPEnemiesData::Load(const std::string& fileName)
{
    CPFile file(fileName);
    if (FAILED(file.LoadText())) {
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] cannot be read; no enemy type has data", GetLogTagName(kTag), fileName.c_str());
        return E_FAIL;
    }
    Read(file.GetData(), static_cast<int>(file.GetLength()), fileName);
    return S_OK;
}

void CPEnemiesData::Read(const char* text, int length, const std::string& source)
{
    ForEachDataLine(text, length, [&](const std::string& line, int number) {
        const SPDataLine where{kTag, source, number};
        const std::vector<std::string> parts = SplitFields(line, " ", 3);
        if (parts.empty())
            return;
        if (parts.size() > 2)
            GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] line %d: a blank outside quotes ends the data; the rest is ignored",
                            GetLogTagName(kTag), source.c_str(), number);
        std::vector<std::string> fields;
        if (parts.size() > 1)
            fields = SplitFields(parts[1], ";", kFieldCount + 1);
        CheckFieldCount(fields.size(), kFieldCount, where);
        SPEnemyData record;
        ReadRecord(record, kEnemyFields, kFieldCount, fields.data(), fields.size(), where);
        m_types[parts[0]] = record;
    });
}
