// The score table's ranking and its file "Data\scores.dat": twelve records of (32-bit length,
// name bytes, 32-bit score), little-endian, scrambled as a whole by the data-file writer. A file
// that is not exactly twelve whole records keeps the table as it was (logged); a failed write
// is logged and leaves the previous file whole.
#include "gamedata/PGameData.h"

#include "base/PByteReader.h"
#include "base/PLog.h"
#include "core/PFile.h"
#include "core/PFileWriter.h"

#include <cmath>

namespace {

constexpr EPLogTag kTag = EPLogTag::GameData;

} // namespace

const char CPGameData::kScoreFileName[] = "Data\\scores.dat";

int CPGameData::GetScorePosition(int32_t score)
{
    std::vector<SPScoreLine>& lines = m_scoreTable;
    if (score <= lines[kScoreLineCount - 1].score)
        return -1;
    for (int i = kScoreLineCount - 2; i >= 0; --i) {
        if (score <= lines[size_t(i)].score)
            return i + 1;
        lines[size_t(i) + 1] = lines[size_t(i)];
    }
    return 0;
}

std::string CPGameData::GetScoreLineName(int line) const
{
    if (line < 0 || line >= kScoreLineCount)
        return std::string();
    return m_scoreTable[size_t(line)].name;
}

std::vector<uint8_t> CPGameData::ScoreBytes(const std::vector<SPScoreLine>& lines)
{
    CPFileWriter writer(kScoreFileName, true);
    for (const SPScoreLine& line : lines) {
        writer.WriteString(line.name);
        writer.WriteInt(line.score);
    }
    return writer.GetBuffer();
}

bool CPGameData::SaveScores() const
{
    CPFileWriter writer(kScoreFileName, true);
    const std::vector<uint8_t> bytes = ScoreBytes(m_scoreTable);
    writer.Write(bytes.data(), static_cast<int>(bytes.size()));
    if (FAILED(writer.Save())) {
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] cannot be written; the score table is not saved", GetLogTagName(kTag), kScoreFileName);
        return false;
    }
    return true;
}

bool CPGameData::ReadScoreBytes(const uint8_t* data, size_t size, std::vector<SPScoreLine>& lines)
{
    CPByteReader reader(data, size);
    std::vector<SPScoreLine> read(kScoreLineCount);
    for (SPScoreLine& line : read) {
        line.name = reader.ReadString();
        line.score = reader.ReadInt();
    }
    if (reader.HasFailed() || reader.GetRemaining() != 0)
        return false;
    lines = std::move(read);
    return true;
}

void CPGameData::LoadScores()
{
    m_scoreFileDamaged = false;
    CPFile file(kScoreFileName, true);
    if (FAILED(file.Load()))
        return;                                  // no file yet: the default table stands
    m_scoreFileDamaged = !ReadScoreBytes(reinterpret_cast<const uint8_t*>(file.GetData()), file.GetLength(),
                                         m_scoreTable);
    if (m_scoreFileDamaged)
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] is not %d whole score lines; the table stays as it was", GetLogTagName(kTag),
                        kScoreFileName, kScoreLineCount);
}

int32_t CPGameData::MoneyToInt(float money)
{
    if (std::isnan(money))
        return 0;
    const double cut = std::trunc(static_cast<double>(money));
    if (cut >= 2147483647.0)
        return INT32_MAX;
    if (cut <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(cut);
}
