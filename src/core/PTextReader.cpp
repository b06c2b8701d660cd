/*
 * Turns a text into filtered lines: CollectLine takes the raw bytes up to a line end or a zero
 * byte, and ReadLine applies the comment rules, trimming and section brackets on top of it. The
 * block-comment flag lives in the reader, so one reader must take a text from start to end.
 */
#include "core/PTextReader.h"

#include "core/PUtilities.h"
#include "base/PStringUtils.h"

namespace {

bool Contains(const std::string& line, const char* marker) { return line.find(marker) != std::string::npos; }

} // namespace

size_t LineEndLength(const char* text, size_t length, size_t pos)
{
    if (pos >= length || (text[pos] != '\r' && text[pos] != '\n'))
        return 0;
    // A CR counts as a pair only when an LF follows it inside the text: "\r\n" gives 2, and a CR
    // as the last byte gives 1.
    return text[pos] == '\r' && pos + 1 < length && text[pos + 1] == '\n' ? 2 : 1;
}

CPTextReader::CPTextReader(const char* text, int length)
    : m_text(text), m_length(text && length > 0 ? length : 0),
      m_position(int(ByteOrderMarkLength(text, size_t(m_length))))
{
}

void CPTextReader::CollectLine()
{
    m_line.clear();
    m_lineNumber = m_lineCount + 1;
    while (m_position < m_length) {
        const size_t lineEnd = LineEndLength(m_text, size_t(m_length), size_t(m_position));
        if (lineEnd) {
            m_position += int(lineEnd);
            ++m_lineCount;
            return;
        }
        const char c = m_text[m_position++];
        if (c == '\0')
            return;
        m_line += c;
    }
}

bool CPTextReader::ReadLine(std::string& line)
{
    do {
        CollectLine();
        if (Contains(m_line, "//"))
            m_line.clear();
        if (Contains(m_line, "/*"))
            m_inComment = true;
        if (Contains(m_line, "*/")) {
            m_inComment = false;
            m_line.clear();
        }
        if (m_inComment)
            m_line.clear();
        TrimString(m_line);
    } while (m_line.empty() && m_position < m_length);

    m_dataLine = 1;
    if (m_line.size() >= 2 && m_line.front() == '[' && m_line.back() == ']') {
        m_line = m_line.substr(1, m_line.size() - 2);
        m_dataLine = 0;
    }
    line = m_line;
    return !line.empty();
}
