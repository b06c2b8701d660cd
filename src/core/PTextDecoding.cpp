#include "core/PTextDecoding.h"

#include "base/PStringUtils.h"
#include "platform/PCodePage.h"

const char kUnreadableLineFormat[] = "%s:%d: UTF-16 text with a character the game's code page (Windows-1251) lacks, refused";
const char kNotTextFormat[] = "%s: not text (a zero byte, or many control characters), refused";

namespace {

enum class EPByteOrder { None, Little, Big };

constexpr unsigned kUtf16Mark = 0xFEFF;
constexpr size_t   kPairsPerZero = 4;            // a plain UTF-16 text: a zero in one pair in four
constexpr size_t   kCharactersPerControl = 16;   // more control characters than one in these: junk

unsigned UnitAt(const char* bytes, size_t pos, EPByteOrder order)
{
    const unsigned first = static_cast<unsigned char>(bytes[pos]), second = static_cast<unsigned char>(bytes[pos + 1]);
    return order == EPByteOrder::Big ? (first << 8 | second) : (second << 8 | first);
}

// The byte order of a UTF-16 text without a mark, where its form is plain (see the header).
EPByteOrder UnmarkedByteOrder(const char* bytes, size_t length)
{
    const size_t pairs = length / 2;
    size_t zeros[2] = {0, 0};                    // at even and at odd places
    for (size_t i = 0; i < pairs * 2; ++i)
        zeros[i % 2] += bytes[i] == '\0' ? 1 : 0;
    if (zeros[0] == 0 && zeros[1] > 0 && zeros[1] * kPairsPerZero >= pairs)
        return EPByteOrder::Little;
    if (zeros[1] == 0 && zeros[0] > 0 && zeros[0] * kPairsPerZero >= pairs)
        return EPByteOrder::Big;
    return EPByteOrder::None;
}

bool IsControl(unsigned char c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') || c == 0x7F;
}

bool IsJunk(std::string_view text)
{
    size_t controls = 0;
    for (char c : text) {
        if (c == '\0')
            return true;
        controls += IsControl(static_cast<unsigned char>(c)) ? 1 : 0;
    }
    return controls > 1 && controls * kCharactersPerControl > text.size();   // one stray (a DOS end mark) is text
}

// Converts the UTF-16 units from pos on into out: a line with a unit the code page has no byte
// for (half a unit at the end included) is left empty and listed.
void ConvertUtf16(const char* bytes, size_t length, size_t pos, EPByteOrder order, SPDecodedText& out)
{
    std::string& text = out.text;
    text.reserve((length - pos) / 2);
    int line = 1;
    size_t lineStart = 0;
    bool unreadable = false, afterCarriageReturn = false;
    // Before the line end lineEnd (0: the end of the text) is added.
    auto endLine = [&](int lineEnd) {
        if (unreadable) {
            text.resize(lineStart);
            out.unreadableLines.push_back(line);
            // A line emptied between a CR and an LF would leave them to read as one line end.
            if (lineEnd == '\n' && !text.empty() && text.back() == '\r')
                text.push_back(' ');
        }
        ++line;
        unreadable = false;
    };
    for (; pos < length; pos += 2) {
        const int byte = pos + 1 < length ? CodePointToCp1251(UnitAt(bytes, pos, order)) : -1;
        const bool secondHalfOfPair = afterCarriageReturn && byte == '\n';   // CR LF ends one line
        afterCarriageReturn = byte == '\r';
        if (byte < 0) {
            unreadable = true;
            continue;
        }
        if ((byte == '\r' || byte == '\n') && !secondHalfOfPair)
            endLine(byte);
        text.push_back(static_cast<char>(byte));
        if (byte == '\r' || byte == '\n')
            lineStart = text.size();
    }
    endLine(0);
}

void DecodeUtf16(const char* bytes, size_t length, EPByteOrder order, SPDecodedText& out)
{
    size_t pos = 0;
    while (pos + 1 < length && UnitAt(bytes, pos, order) == kUtf16Mark)
        pos += 2;
    out.utf16 = true;
    ConvertUtf16(bytes, length, pos, order, out);
}

} // namespace

SPDecodedText DecodeText(const char* bytes, size_t length, EPTextSource source)
{
    SPDecodedText decoded;
    const bool file = source == EPTextSource::File;
    if (Utf16MarkLength(bytes, length))
        DecodeUtf16(bytes, length, static_cast<unsigned char>(bytes[0]) == 0xFE ? EPByteOrder::Big : EPByteOrder::Little, decoded);
    else if (const EPByteOrder order = file ? UnmarkedByteOrder(bytes, length) : EPByteOrder::None; order != EPByteOrder::None)
        DecodeUtf16(bytes, length, order, decoded);
    decoded.notText = file && IsJunk(decoded.View(bytes, length));
    return decoded;
}
