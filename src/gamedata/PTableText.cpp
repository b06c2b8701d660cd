/*
 * Shared helpers for the table readers: walking data lines with their numbers, splitting a line
 * into at most a given count of fields, and logging a bad field count or number read. A reader
 * walks the lines with ForEachDataLine, splits each line asking for one field more than the record
 * holds, checks the count, then fills the record; every number read ends in LogNumberRead.
 */
#include "gamedata/PTableText.h"

#include "base/PLog.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"

void ForEachDataLine(const char* text, int length,
                     const std::function<void(const std::string& line, int number)>& onLine)
{
    CPTextReader reader(text, length);
    std::string line;
    while (reader.ReadLine(line))
        if (reader.IsDataLine())
            onLine(line, reader.GetLineNumber());
}

std::vector<std::string> SplitFields(const std::string& line, const char* delimiter, size_t maxFields)
{
    std::vector<std::string> fields;
    CPTokenizer tokens(line, delimiter, true);
    std::string field;
    // The size test comes first, so no token is taken past maxFields: with maxFields 12, a
    // 14-field line gives 12, which is enough for CheckFieldCount to see extras against 11.
    while (fields.size() < maxFields && tokens.NextToken(field))
        fields.push_back(field);
    return fields;
}

bool CheckFieldCount(size_t count, size_t expected, const SPDataLine& where)
{
    if (count < expected) {
        GetLog().Printf(EPLogLevel::Warning, where.tag, "%s: [%s] line %d: %zu of %zu fields; the rest read as empty and 0",
                        GetLogTagName(where.tag), where.file.c_str(), where.line, count, expected);
        return false;
    }
    if (count > expected) {
        GetLog().Printf(EPLogLevel::Warning, where.tag, "%s: [%s] line %d: more than %zu fields; the extra ones are ignored",
                        GetLogTagName(where.tag), where.file.c_str(), where.line, expected);
        return false;
    }
    return true;
}

void LogNumberRead(const SPNumberRead& read, const char* fieldName, const std::string& text,
                   const SPDataLine& where)
{
    // Only the first matching problem is logged per field: a missing number hides a clamp, and a
    // clamp hides trailing text.
    const char* problem = !read.found ? "is no number; read as 0"
                        : read.clamped ? "is out of range; held to the largest value"
                        : !read.whole ? "has text after the number; the number is kept"
                        : nullptr;
    if (problem)
        GetLog().Printf(EPLogLevel::Warning, where.tag, "%s: [%s] line %d: %s \"%s\" %s", GetLogTagName(where.tag),
                        where.file.c_str(), where.line, fieldName, text.c_str(), problem);
}
