/*
 * Pins down the string and number helpers and the check OpenDocument makes before calling the
 * platform. Trimming tests fix which characters are blanks. Number-string tests fix that only
 * characters are checked, not their order. Reading tests fix C-library-style parsing with results
 * held in int32 and float range and reported through SPNumberRead's flags.
 */
#include "core/PUtilities.h"

#include "support/FakePlatform.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

TEST(Utilities, TrimsBlanksOnly)
{
    // \v is not a blank, so it survives trimming. TrimString changes s in place and returns the
    // trimmed text, so both are compared.
    const struct { const char* in; const char* out; } cases[] = {
        {"  a b \t", "a b"}, {"\r\n\t ", ""}, {"", ""}, {"x", "x"}, {"\va\v", "\va\v"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(TrimString(s), c.out) << "[" << c.in << "]";
        EXPECT_EQ(s, c.out);
    }
    EXPECT_TRUE(IsBlank('\r'));
    EXPECT_FALSE(IsBlank('\v'));
}

TEST(Utilities, NumberStringsCheckCharactersOnly)
{
    // Only the character set is checked: "-" and "" pass as integers and "1-.2" as a float, while
    // '+' and a leading space fail both.
    const struct { const char* s; bool isInt; bool isFloat; } cases[] = {
        {"12", true, true}, {"-", true, true}, {"", true, true}, {"3.5", false, true},
        {"1-.2", false, true}, {"12a", false, false}, {"+1", false, false}, {" 1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsIntString(c.s), c.isInt) << c.s;
        EXPECT_EQ(IsFloatString(c.s), c.isFloat) << c.s;
    }
}

TEST(Utilities, LowerCasingChangesOnlyAsciiLetters)
{
    std::string s = "Data\\Meshes\\CAR_01.RDF \xC0\xDF";      // two Cyrillic capitals stay
    EXPECT_EQ(ToLowerString(s), "data\\meshes\\car_01.rdf \xC0\xDF");
}

TEST(Utilities, OnlyTheOfferedDocumentsGoToThePlatform)
{
    CPFakePlatform platform;
    CPLogCapture log;
    // The fscommand folder is recognised in any case, with or without a leading "./" or ".\\" and
    // a trailing slash. Only kelmo.exe is offered inside it, and only play.url outside it.
    const struct { const char* directory; const char* file; bool offered; } cases[] = {
        {".\\fscommand", "kelmo.exe", true},
        {"", "play.url", true},
        {"./FSCommand/", "KELMO.EXE", true},
        {"", "Play.URL", true},
        {"", "evil.desktop", false},        // written by a script
        {"Data", "play.url", false},
        {"", "fscommand", false},
        {"fscommand", "other.exe", false},
    };
    for (const auto& c : cases) {
        // The fake platform and the log serve every case, so both are emptied before each call.
        platform.calls.clear();
        log.Clear();
        OpenDocument(c.directory, c.file, "");
        EXPECT_EQ(platform.calls.size(), c.offered ? 1u : 0u) << c.directory << " / " << c.file;
        EXPECT_EQ(log.Contains("is not a document the game offers, refused"), !c.offered) << c.file;
    }
}

} // namespace

namespace {

TEST(Utilities, NumbersReadAsTheCLibraryDoesButHeldInRange)
{
    // whole means the float read used all the text apart from surrounding blanks. "1e99" reads as
    // integer 1 because the integer stops at 'e', and "1e-50" becomes 0.
    const struct {
        const char* text;
        int32_t     integer;
        bool        intClamped;
        float       real;
        bool        found;
        bool        whole;                       // as a float
    } cases[] = {
        {"42", 42, false, 42.0f, true, true},
        {"  -7 \r", -7, false, -7.0f, true, true},
        {"12abc", 12, false, 12.0f, true, false},
        {"2.75", 2, false, 2.75f, true, true},   // the integer stops at the "."
        {"abc", 0, false, 0.0f, false, false},
        {"", 0, false, 0.0f, false, false},
        {"99999999999", INT32_MAX, true, 99999999999.0f, true, true},
        {"-99999999999", INT32_MIN, true, -99999999999.0f, true, true},
        {"1e99", 1, false, FLT_MAX, true, true},
        {"-1e400", -1, false, -FLT_MAX, true, true},
        {"1e-50", 1, false, 0.0f, true, true},
    };
    for (const auto& c : cases) {
        // Starting from 5 shows the output is written even when nothing is found: it ends as 0.
        int32_t integer = 5;
        const SPNumberRead i = ReadInt32(c.text, integer);
        EXPECT_EQ(integer, c.integer) << c.text;
        EXPECT_EQ(i.clamped, c.intClamped) << c.text;
        EXPECT_EQ(i.found, c.found) << c.text;
        float real = 5.0f;
        const SPNumberRead f = ReadFloat32(c.text, real);
        EXPECT_EQ(real, c.real) << c.text;
        EXPECT_EQ(f.found, c.found) << c.text;
        EXPECT_EQ(f.whole, c.whole) << c.text;
        // The float's clamped flag is set exactly when the result was pinned to FLT_MAX or
        // -FLT_MAX; underflow to 0 does not count.
        EXPECT_EQ(f.clamped, c.real == FLT_MAX || c.real == -FLT_MAX) << c.text;
    }
    float real = 5.0f;
    // NaN is refused and the output zeroed, while infinity is clamped to FLT_MAX like an overflow.
    EXPECT_FALSE(ReadFloat32("nan", real).found);
    EXPECT_EQ(real, 0.0f);
    EXPECT_TRUE(ReadFloat32("inf", real).clamped);
    EXPECT_EQ(real, FLT_MAX);
}

} // namespace
