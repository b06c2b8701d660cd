#include "core/PTextDecoding.h"

#include "base/PLog.h"
#include "base/PStringUtils.h"
#include "core/PTextReader.h"
#include "platform/PCodePage.h"


const char kUnreadableLineFormat[] = "%s:%d: UTF-16 text with a character the game's code page (Windows-1251) lacks, refused";
const char kStrayByteLineFormat[] = "%s:%d: a zero byte or a control character, line skipped";
const char kZeroByteScriptLineFormat[] = "%s:%d: a zero byte, which script text never holds, refused";
const char kNotTextFormat[] = "%s: not text (no line without a zero byte or a control character), refused";

namespace {

enum class EPByteOrder { None, Little, Big };

constexpr unsigned kUtf16Mark = 0xFEFF;
constexpr size_t   kPairsPerZero = 4;            // a plain UTF-16 text: a zero in one pair in four
constexpr char     kEndMark = '\x1A';            // DOS's end of a text file
constexpr char     kUnreadable = '?';            // holds the place of a unit the page lacks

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

EPByteOrder ByteOrderOf(const char* bytes, size_t length, EPTextSource source)
{
    if (Utf16MarkLength(bytes, length))
        return static_cast<unsigned char>(bytes[0]) == 0xFE ? EPByteOrder::Big : EPByteOrder::Little;
    return source != EPTextSource::Memory ? UnmarkedByteOrder(bytes, length) : EPByteOrder::None;
}

// Converts the UTF-16 units after the marks into text: a unit the code page has no byte for
// (half a unit at the end included) leaves a place holder, whose place goes to unreadableAt, so
// the lines keep the form they have in the units.
void ConvertUtf16(const char* bytes, size_t length, EPByteOrder order, std::string& text, std::vector<size_t>& unreadableAt)
{
    size_t pos = 0;
    while (pos + 1 < length && UnitAt(bytes, pos, order) == kUtf16Mark)
        pos += 2;
    text.reserve((length - pos + 1) / 2);
    for (; pos < length; pos += 2) {
        const int byte = pos + 1 < length ? CodePointToCp1251(UnitAt(bytes, pos, order)) : -1;
        if (byte < 0)
            unreadableAt.push_back(text.size());
        text.push_back(byte < 0 ? kUnreadable : static_cast<char>(byte));
    }
}

bool IsControl(unsigned char c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') || c == 0x7F;
}

// Whether a byte costs its line: a zero byte, and in a settings or data file any control
// character.
bool IsStray(unsigned char c, EPTextSource source)
{
    return source == EPTextSource::File ? IsControl(c) : source == EPTextSource::ScriptFile && c == '\0';
}

// One line of a text, up to its line end (or the text's end).
struct SPLine {
    size_t end;
    bool   stray = false;                        // holds a byte that costs it
    bool   blank = true;                         // nothing but blanks
};

SPLine ScanLine(std::string_view text, size_t start, EPTextSource source)
{
    SPLine line{start};
    for (; line.end < text.size() && text[line.end] != '\r' && text[line.end] != '\n'; ++line.end) {
        const unsigned char c = static_cast<unsigned char>(text[line.end]);
        line.stray = line.stray || IsStray(c, source);
        line.blank = line.blank && IsBlank(char(c));
    }
    return line;
}

// The text with some of its lines emptied, made from the first line emptied on.
class CPLineKeeper {
public:
    explicit CPLineKeeper(std::string_view text) : m_text(text) {}

    // The line [start, end) and its line end, emptied or as it stands.
    void Add(size_t start, size_t end, size_t endLength, bool empty)
    {
        if (empty && !m_emptied) {
            m_kept.assign(m_text.substr(0, start));
            m_emptied = true;
        }
        if (!m_emptied)
            return;
        const std::string_view lineEnd = m_text.substr(end, endLength);
        if (!empty)
            m_kept.append(m_text.substr(start, end - start));
        else if (lineEnd == "\n" && !m_kept.empty() && m_kept.back() == '\r')
            m_kept.push_back(' ');               // else CR and LF would read as one line end
        m_kept.append(lineEnd);
    }
    bool HasEmptied() const { return m_emptied; }
    std::string& Kept() { return m_kept; }

private:
    std::string_view m_text;
    std::string      m_kept;
    bool             m_emptied = false;
};

// Lists the unreadable and the stray lines of text, empties those that cost their line, and
// judges whether a file holds a good line. True when lines were emptied (kept holds the text).
bool SortLines(std::string_view text, EPTextSource source, const std::vector<size_t>& unreadableAt, SPDecodedText& decoded,
               CPLineKeeper& keeper)
{
    auto nextUnreadable = unreadableAt.begin();
    bool good = false;
    for (size_t start = 0, number = 1;; ++number) {
        const SPLine line = ScanLine(text, start, source);
        const size_t end = line.end, endLength = LineEndLength(text.data(), text.size(), end);
        bool unreadable = false;
        for (; nextUnreadable != unreadableAt.end() && *nextUnreadable < end; ++nextUnreadable)
            unreadable = true;
        if (unreadable)
            decoded.unreadableLines.push_back(int(number));
        if (line.stray)
            decoded.strayLines.push_back(int(number));
        const bool empty = unreadable || (line.stray && source == EPTextSource::File);
        keeper.Add(start, end, endLength, empty);
        good = good || (!empty && !line.blank);
        if (!endLength)
            break;
        start = end + endLength;
    }
    decoded.notText = source == EPTextSource::File && !decoded.strayLines.empty() && !good;
    return keeper.HasEmptied();
}

void LogLost(const std::vector<int>& lines, const char* format, const std::string& name)
{
    for (size_t i = 0; i < lines.size() && i < kNamedLostLines; ++i)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, format, name.c_str(), lines[i]);
    if (lines.size() > kNamedLostLines)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, "%s: %zu more lines skipped for the same reason", name.c_str(),
                        lines.size() - kNamedLostLines);
}

} // namespace

SPDecodedText DecodeText(const char* bytes, size_t length, EPTextSource source)
{
    SPDecodedText decoded;
    std::vector<size_t> unreadableAt;
    const EPByteOrder order = ByteOrderOf(bytes, length, source);
    if (order != EPByteOrder::None) {
        decoded.utf16 = decoded.changed = true;
        ConvertUtf16(bytes, length, order, decoded.text, unreadableAt);
    }
    if (source == EPTextSource::Memory && unreadableAt.empty())
        return decoded;                          // nothing for the lines to lose
    const std::string_view whole = decoded.View(bytes, length);
    const std::string_view text = source == EPTextSource::File ? whole.substr(0, whole.find(kEndMark)) : whole;
    CPLineKeeper keeper(text);
    if (SortLines(text, source, unreadableAt, decoded, keeper))
        decoded.text = std::move(keeper.Kept());
    else if (text.size() != whole.size())
        decoded.text = std::string(text);
    decoded.changed = decoded.changed || keeper.HasEmptied() || text.size() != whole.size();
    return decoded;
}

void LogLostLines(const SPDecodedText& decoded, const std::string& name)
{
    LogLost(decoded.unreadableLines, kUnreadableLineFormat, name);
    LogLost(decoded.strayLines, kStrayByteLineFormat, name);
}
