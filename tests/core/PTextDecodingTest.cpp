// The one reading of text bytes: UTF-16 by its mark, and for a file plainly without one, in the
// game's code page line by line (a line it cannot hold comes back empty and listed, the others
// read); a file of binary junk is judged not text; text a script built is guessed at no further
// than its mark.
#include "core/PTextDecoding.h"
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

enum EPRead { kAsItStands, kUtf16, kNotText };

TEST(TextDecoding, Utf16ComesBackInTheCodePageLineByLineAndJunkIsNotText)
{
    const struct {
        const char*      what;
        std::string      bytes;
        EPTextSource     source;
        EPRead           read;
        std::string      text;                   // for kUtf16
        std::vector<int> unreadable;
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
        {"plain text in the code page", "screenWidth = 800\r\n\xC0\xFF\t\f\v", EPTextSource::File, kAsItStands, "", {}},
        {"one stray control character in sixteen", "abcdefghijklmno\x1B", EPTextSource::File, kAsItStands, "", {}},
        {"one control character alone, a DOS end mark", "a=1\x1A", EPTextSource::File, kAsItStands, "", {}},
        {"two control characters in sixteen", "abcdefghijklmn\x1B\x1A", EPTextSource::File, kNotText, "", {}},
        {"a zero byte", Bytes("screenWidth = 800\0\r\n"), EPTextSource::File, kNotText, "", {}},
        {"zero bytes on both sides of the pairs", Bytes("a\0b\0\0c\0d"), EPTextSource::File, kNotText, "", {}},
        {"zero bytes in fewer than a pair in four", Bytes("abcdefghi\0"), EPTextSource::File, kNotText, "", {}},
        {"random bytes", JunkBytes(256, 1), EPTextSource::File, kNotText, "", {}},
        {"random bytes a script built are the compiler's to judge", JunkBytes(256, 1), EPTextSource::Memory, kAsItStands, "", {}},
        {"nothing", "", EPTextSource::File, kAsItStands, "", {}},
    };
    for (const auto& c : cases) {
        const SPDecodedText decoded = DecodeText(c.bytes.data(), c.bytes.size(), c.source);
        EXPECT_EQ(decoded.utf16, c.read == kUtf16) << c.what;
        EXPECT_EQ(decoded.notText, c.read == kNotText) << c.what;
        EXPECT_EQ(decoded.View(c.bytes.data(), c.bytes.size()), c.read == kUtf16 ? c.text : c.bytes) << c.what;
        EXPECT_EQ(decoded.unreadableLines, c.unreadable) << c.what;
    }
}

} // namespace
