// PTableText.h - reading the game's text tables: data lines with their numbers, fields split
// at a delimiter, and records filled through a table of named fields.
//
// Every game-data file is read whole (CPFile) and walked by the engine's text reader, so
// comment lines, "/*" blocks, blank lines and section lines never reach a table, and lines
// come trimmed. A record is never filled by the position of its members: each file names, in
// its own order, the fields of the record it fills (SPRecordField), and one reader applies
// that list. Numbers are read as the C library reads them (the leading number; 0 when there is
// none), held to their type's range. Each piece of bad input gives one log line naming the
// file and the line: a short line (the rest stays empty and 0), extra fields (ignored), a
// field that is no number (0), a number out of range (held) or followed by other text (kept).
#pragma once
#include "base/PLog.h"
#include "core/PUtilities.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where a line came from, for its log lines: "<tag>: [<file>] line <n>: ...".
struct SPDataLine {
    EPLogTag           tag;                      // the reading component, GameData
    const std::string& file;                     // the game path of the file
    int                line;                     // from 1
};

// One field of a record R: its name for log lines and the member it fills (exactly one set).
template <class R> struct SPRecordField {
    const char*      name;
    std::string R::* text;
    int32_t R::*     integer;
    float R::*       real;
};
template <class R> constexpr SPRecordField<R> TextField(const char* name, std::string R::* member)
{
    return {name, member, nullptr, nullptr};
}
template <class R> constexpr SPRecordField<R> IntField(const char* name, int32_t R::* member)
{
    return {name, nullptr, member, nullptr};
}
template <class R> constexpr SPRecordField<R> FloatField(const char* name, float R::* member)
{
    return {name, nullptr, nullptr, member};
}

// Calls onLine for every data line of the text (section lines skipped) with its number.
void ForEachDataLine(const char* text, int length,
                     const std::function<void(const std::string& line, int number)>& onLine);

// The fields of line split at delimiter, double quotes grouping; at most maxFields of them
// (ask for one more than a record takes to see whether a line has extra fields).
std::vector<std::string> SplitFields(const std::string& line, const char* delimiter, size_t maxFields);

// Logs a line with fewer or more fields than expected; true when the count is right.
bool CheckFieldCount(size_t count, size_t expected, const SPDataLine& where);

// Logs what went wrong reading text as the number of field name; nothing when it was whole.
void LogNumberRead(const SPNumberRead& read, const char* fieldName, const std::string& text,
                   const SPDataLine& where);

// Sets one field of record from its text (a text is taken as it is).
template <class R> void ReadField(R& record, const SPRecordField<R>& field, const std::string& text,
                                  const SPDataLine& where)
{
    if (field.text) {
        record.*field.text = text;
    } else if (field.integer) {
        LogNumberRead(ReadInt32(text, record.*field.integer), field.name, text, where);
    } else {
        LogNumberRead(ReadFloat32(text, record.*field.real), field.name, text, where);
    }
}

// Fills record from texts[0..count) through fields[0..fieldCount): text k sets field k. Texts
// beyond the fields are ignored and fields beyond the texts keep their values; the caller
// checks the count.
template <class R> void ReadRecord(R& record, const SPRecordField<R>* fields, size_t fieldCount,
                                   const std::string* texts, size_t count, const SPDataLine& where)
{
    for (size_t i = 0; i < fieldCount && i < count; ++i)
        ReadField(record, fields[i], texts[i], where);
}
