// The one reading of text bytes: UTF-16 by its mark, and for a file plainly without one, in the
// game's code page line by line (a line it cannot hold comes back empty and listed, the others
// read); a stray byte in a data file costs its line and an end mark ends it, and only a file
// without a good line is not text; a script's file stands as it is; text a script built is
// guessed at no further than its mark.
#include "core/PTextDecoding.h"
#include "support/LogCapture.h"
#include "support/TextBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A string of every byte of a literal, zero bytes included.
template <size_t N>
std::string Bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

const std::string kForeign = Bytes("\x2D\x4E");   // U+4E2D, little-endian: no byte of the page

enum EPRead { kAsItStands, kUtf16, kChanged, kNotText };

TEST(TextDecoding, Utf16ComesBackInTheCodePageLineByLineAndJunkIsNotText)
{
    const struct {
        const char*      what;
        std::string      bytes;
        EPTextSource     source;
        EPRead           read;
        std::string      text;                   // for kUtf16 and kChanged
        std::vector<int> unreadable;
        std::vector<int> stray = {};
    } cases[] = {
        {"marked, little-endian: A, Cyrillic A, ya", Bytes("\xFF\xFE" "A\0\x10\x04\x4F\x04"), EPTextSource::Memory, kUtf16,
         "A\xC0\xFF", {}},
        {"marked, big-endian", Bytes("\xFE\xFF" "\0A\x04\x10\x04\x4F"), EPTextSource::Memory, kUtf16, "A\xC0\xFF", {}},
        {"a repeated mark", Bytes("\xFF\xFE\xFF\xFE" "a\0\r\0\n\0"), EPTextSource::File, kUtf16, "a\r\n", {}},
        {"a mark alone", Bytes("\xFF\xFE"), EPTextSource::File, kUtf16, "", {}},
        {"a line with a character the page lacks", "\xFF\xFE" + Utf16Units("a\r\nb", false) + kForeign + Utf16Units("b\r\nc", false),
         EPTextSource::File, kUtf16, "a\r\n\r\nc", {2}},
        {"lines end at CR LF, CR and LF alike", "\xFF\xFE" + Utf16Units("a\r\nb\rc\n", false) + kForeign + Utf16Units("\nd", false),
         EPTextSource::File, kUtf16, "a\r\nb\rc\n\nd", {4}},
        {"a line emptied between CR and LF keeps a blank, not to read as CR LF",
         "\xFF\xFE" + Utf16Units("a\r", false) + kForeign + Utf16Units("\nd", false), EPTextSource::File, kUtf16, "a\r \nd", {2}},
        {"a pair for U+1F600", Bytes("\xFF\xFE" "a\0\n\0\x3D\xD8\x00\xDE"), EPTextSource::File, kUtf16, "a\n", {2}},
        {"half a character at the end", "\xFF\xFE" + Utf16Units("a\nb", false) + "\r", EPTextSource::File, kUtf16, "a\n", {2}},
        {"a file without a mark, little-endian", Utf16Units("screenWidth = 800\r\n", false), EPTextSource::File, kUtf16,
         "screenWidth = 800\r\n", {}},
        {"a file without a mark, big-endian", Utf16Units("x = 1\n", true), EPTextSource::File, kUtf16, "x = 1\n", {}},
        {"without a mark, Cyrillic among Latin", Bytes("f\0;\0\x10\x04\x4F\x04;\0W\0\r\0\n\0"), EPTextSource::File, kUtf16,
         "f;\xC0\xFF;W\r\n", {}},
        {"without a mark, text a script built stands as it is", Utf16Units("x = 1\n", false), EPTextSource::Memory, kAsItStands,
         "", {}},
        {"without a mark, a zero in exactly one pair in four", Bytes("\x10\x04\x11\x04\x12\x04 \0\x10\x04\x11\x04\x12\x04 \0"),
         EPTextSource::File, kUtf16, "\xC0\xC1\xC2 \xC0\xC1\xC2 ", {}},
        {"a zero character costs its line", Utf16Text("a\r\nb", false) + Bytes("\0\0") + Utf16Units("\nc", false),
         EPTextSource::File, kUtf16, "a\r\n\nc", {}, {2}},
        {"plain text in the code page", "screenWidth = 800\r\n\xC0\xFF\t\f\v", EPTextSource::File, kAsItStands, "", {}},
        {"a zero byte in a comment costs that line", Bytes("// note\0\r\nmain t_system main\r\n"), EPTextSource::File, kChanged,
         "\r\nmain t_system main\r\n", {}, {1}},
        {"settings followed by the zero bytes of a crash", Bytes("screenWidth = 800\r\nfullScreen = 1\r\n\0\0\0\0"),
         EPTextSource::File, kChanged, "screenWidth = 800\r\nfullScreen = 1\r\n", {}, {3}},
        {"control characters cost their lines, each", "a\x01\nb\rc\x7F\r\nd\x1B", EPTextSource::File, kChanged, "\nb\r\r\n", {},
         {1, 3, 4}},
        {"a line emptied between CR and LF keeps a blank, not to read as CR LF", "a\r\x02\nd", EPTextSource::File, kChanged,
         "a\r \nd", {}, {2}},
        {"DOS end marks end the file", "fire;Fire;LCtrl\r\n\x1A\x1A", EPTextSource::File, kChanged, "fire;Fire;LCtrl\r\n", {}},
        {"an end mark ends it before a stray byte", Bytes("a=1\x1A\0\0junk"), EPTextSource::File, kChanged, "a=1", {}},
        {"a blank line and a stray one: no good line", Bytes(" \t\r\n\x1B"), EPTextSource::File, kNotText, "", {}, {2}},
        {"a stray byte in the one line", "abcdefghijklmno\x1B", EPTextSource::File, kNotText, "", {}, {1}},
        {"zero bytes on both sides of the pairs", Bytes("a\0b\0\0c\0d"), EPTextSource::File, kNotText, "", {}, {1}},
        {"zero bytes in fewer than a pair in four", Bytes("abcdefghi\0"), EPTextSource::File, kNotText, "", {}, {1}},
        {"an executable's header", Bytes("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0>\0\x01\0\0\0"), EPTextSource::File,
         kNotText, "", {}, {1}},
        {"a script's zero bytes are listed, its text stands", Bytes("x = 1\n-- \0\n\x1A"), EPTextSource::ScriptFile, kAsItStands,
         "", {}, {2}},
        {"random bytes a script built are the compiler's to judge", JunkBytes(256, 1), EPTextSource::Memory, kAsItStands, "", {}},
        {"nothing", "", EPTextSource::File, kAsItStands, "", {}},
    };
    for (const auto& c : cases) {
        const SPDecodedText decoded = DecodeText(c.bytes.data(), c.bytes.size(), c.source);
        EXPECT_EQ(decoded.utf16, c.read == kUtf16) << c.what;
        EXPECT_EQ(decoded.notText, c.read == kNotText) << c.what;
        if (c.read != kNotText) {
            const bool changed = c.read == kUtf16 || c.read == kChanged;
            EXPECT_EQ(decoded.View(c.bytes.data(), c.bytes.size()), changed ? c.text : c.bytes) << c.what;
        }
        EXPECT_EQ(decoded.unreadableLines, c.unreadable) << c.what;
        EXPECT_EQ(decoded.strayLines, c.stray) << c.what;
    }
}

// Each line lost is named, up to a bound a file: a file of damaged lines says how many more
// there were in one line instead of flooding the log.
TEST(TextDecoding, TheLinesLostAreLoggedByNumberUpToABound)
{
    std::string text;
    for (size_t i = 0; i < kNamedLostLines + 5; ++i)
        text += "key = 1\x01\r\n";
    text += "key = 2\r\n";
    const SPDecodedText decoded = DecodeText(text.data(), text.size(), EPTextSource::File);
    ASSERT_FALSE(decoded.notText);
    CPLogCapture log;
    LogLostLines(decoded, "probe.cfg");
    ASSERT_EQ(log.Lines().size(), kNamedLostLines + 1);
    EXPECT_TRUE(log.Contains("probe.cfg:1: a zero byte or a control character, line skipped", EPLogLevel::Error));
    EXPECT_TRUE(log.Contains("probe.cfg:16: a zero byte", EPLogLevel::Error));
    EXPECT_TRUE(log.Contains("probe.cfg: 5 more lines skipped for the same reason", EPLogLevel::Error));
}

} // namespace
