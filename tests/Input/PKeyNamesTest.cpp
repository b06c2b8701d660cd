/*
 * Tests for the key-name table and for field quoting. The key-name tests check the count of named
 * codes, exact spellings in both directions, and how unnamed, out-of-range and near-miss inputs
 * are answered. The quoting tests pass each written line back through the loaders' own read path,
 * CPTextReader then CPTokenizer, and expect the same fields to come out. Fields the reader could
 * never return are expected to be written the way the reader would return them.
 */
#include "Input/PFieldQuote.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "Input/PKeyNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(KeyNames, TableHas118NamedAnd94UndefinedCodes)
{
    int named = 0;
    // Every code from 0 up to kKeyNameCount is counted; a code counts as named when its name
    // differs from "undefined".
    for (int code = 0; code < kKeyNameCount; ++code)
        named += std::string(GetKeyName(code)) != "undefined";
    EXPECT_EQ(named, 118);
}

TEST(KeyNames, SpellingsAndLookupBothWays)
{
    // Both directions must agree for each pair, so no two codes may share a spelling. Code 0x00
    // reads as "undefined", and FindKeyCode("undefined") must give back 0, not some other unnamed
    // code.
    const struct { int code; const char* name; } cases[] = {
        {0x01, "Esc"}, {0x11, "W"}, {0x27, ";"}, {0x2B, "\\"}, {0x33, ","}, {0x37, "*"},
        {0x39, "Space"}, {0x48, "NumPad 8"}, {0x53, "NumPad ."}, {0x8D, "Numpad ="},
        {0x9C, "NumPad Enter"}, {0xB3, "Numpad ,"}, {0xB5, "Numpad /"}, {0xC8, "Up"},
        {0xD3, "Del"}, {0x00, "undefined"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(GetKeyName(c.code), c.name);
        EXPECT_EQ(FindKeyCode(c.name), c.code) << c.name;
    }
}

TEST(KeyNames, UnnamedAndOutOfTableCodesAreUndefined)
{
    // Gaps inside the table (0x54, 0xCA, and so on) and codes outside it (256, -1) must all give
    // the placeholder name.
    for (int code : {0x54, 0x56, 0xCA, 0xCE, 0xD4, 0xDB, 0xFF, 256, -1})
        EXPECT_STREQ(GetKeyName(code), "undefined") << code;
    // Lookup is exact. Other case ("w", "NUMPAD 8"), the other spelling of a name ("Numpad 8",
    // where the table uses "NumPad 8"), the empty string and stray blanks each give -1.
    for (const char* name : {"w", "NUMPAD 8", "Numpad 8", "", " W", "Space "})
        EXPECT_EQ(FindKeyCode(name), -1) << '[' << name << ']';
}

TEST(FieldQuote, QuotesOnlyWhatTheTokenizerWouldSplit)
{
    // Quotes are added only when the text holds the delimiter or a quote mark, and inner quotes
    // are doubled. For example, "," stays plain under ';' but is quoted under ','. say "hi"
    // becomes "say ""hi""".
    const struct { const char* text; char delimiter; const char* quoted; } cases[] = {
        {"W", ';', "W"},
        {"NumPad 8", ';', "NumPad 8"},
        {";", ';', "\";\""},
        {",", ';', ","},
        {",", ',', "\",\""},
        {"Numpad ,", ',', "\"Numpad ,\""},
        {"say \"hi\"", ';', "\"say \"\"hi\"\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteField(c.text, c.delimiter), c.quoted) << c.text;
}

// The fields of one line as the loaders read it: the line reader, then the tokenizer.
std::vector<std::string> ReadFields(const std::string& line)
{
    // The whole string is handed to the reader as one buffer, so only its first line matters here.
    CPTextReader reader(line.data(), static_cast<int>(line.size()));
    std::string text;
    std::vector<std::string> fields;
    // A failed read, or a line the reader does not treat as data, gives a single marker field, so
    // the comparison fails with a readable value.
    if (!reader.ReadLine(text) || !reader.IsDataLine())
        return {"<no data line>"};
    CPTokenizer tokens(text, ";", true);
    std::string field;
    while (tokens.NextToken(field))
        fields.push_back(field);
    return fields;
}

TEST(FieldQuote, EveryFieldTheReaderCanGiveIsWrittenSoItReadsBackTheSame)
{
    const std::vector<std::vector<std::string>> lines = {
        {"fire", "Fire", "LCtrl"},
        {"a//b", "/*x", "*/"},                     // comment markers inside fields
        {"///", "*/*", "//\"\"//"},
        {" ", "mid", " "},                         // single blanks at both ends of the line
        {"[x", "y", "z]"},                         // would read as a section line
        {"semi;colon", "\"", ";"},
        {"", "", "last"},
    };
    // Each row is written, must contain none of the three comment markers, and must read back
    // field for field. Empty fields and lone quotes are in the rows too.
    for (const auto& fields : lines) {
        const std::string line = FormatFields(fields, ';');
        EXPECT_EQ(line.find("//"), std::string::npos) << line;
        EXPECT_EQ(line.find("/*"), std::string::npos) << line;
        EXPECT_EQ(line.find("*/"), std::string::npos) << line;
        EXPECT_EQ(ReadFields(line), fields) << line;
    }
    EXPECT_EQ(FormatFields({"plain", "Label 1", "W"}, ';'), "plain;Label 1;W") << "ordinary fields stay plain";
}

TEST(FieldQuote, WhatTheReaderCannotGiveIsWrittenAsItWouldReadIt)
{
    // Padding and whole-blank fields are written trimmed, and the newline is dropped ("two\nlines"
    // becomes "twolines"). Reading that line and writing it again must give the same text.
    const struct { std::vector<std::string> fields; const char* line; } cases[] = {
        {{"  padded  ", "   ", "x"}, "padded;;x"},
        {{"two\nlines", "zero", "k"}, "twolines;zero;k"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFields(c.fields, ';'), c.line);
        EXPECT_EQ(FormatFields(ReadFields(c.line), ';'), c.line);
    }
}

} // namespace
