#include "Input/PFieldQuote.h"
#include "Input/PKeyNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyNames, TableHas118NamedAnd94UndefinedCodes)
{
    int named = 0;
    for (int code = 0; code < kKeyNameCount; ++code)
        named += std::string(GetKeyName(code)) != "undefined";
    EXPECT_EQ(named, 118);
}

TEST(KeyNames, SpellingsAndLookupBothWays)
{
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
    for (int code : {0x54, 0x56, 0xCA, 0xCE, 0xD4, 0xDB, 0xFF, 256, -1})
        EXPECT_STREQ(GetKeyName(code), "undefined") << code;
    for (const char* name : {"w", "NUMPAD 8", "Numpad 8", "", " W", "Space "})
        EXPECT_EQ(FindKeyCode(name), -1) << '[' << name << ']';
}

TEST(FieldQuote, QuotesOnlyWhatTheTokenizerWouldSplit)
{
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

} // namespace
