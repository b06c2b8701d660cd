/*
 * Hands out the fields of one trimmed line one at a time, matching a multi-character delimiter as
 * a whole. m_position carries the scan across NextToken calls, and Split drains a quoting
 * tokenizer.
 */
#include "core/PTokenizer.h"

#include "core/PUtilities.h"

CPTokenizer::CPTokenizer(const std::string& line, const std::string& delimiter, bool quotes)
    : m_line(line), m_delimiter(delimiter), m_quotes(quotes)
{
    TrimString(m_line);
}

bool CPTokenizer::NextToken(std::string& token)
{
    token.clear();
    const int length = static_cast<int>(m_line.size());
    // Only a used-up line ends the fields, so "a;" stops after "a" and gives no empty last field.
    if (m_position >= length)
        return false;
    bool quoted = false;
    size_t matched = 0;                           // delimiter characters matched so far
    std::string pending;                          // those characters, until the match completes
    while (m_position < length) {
        const char c = m_line[m_position++];
        if (m_quotes && c == '"') {
            // A second quote right after a quote inside a quoted run adds one quote and keeps the
            // run open.
            if (quoted && m_position < length && m_line[m_position] == '"') {
                token += '"';
                ++m_position;
            } else {
                quoted = !quoted;
            }
        } else if (quoted) {
            token += c;
        } else if (matched < m_delimiter.size() && c == m_delimiter[matched]) {
            if (++matched == m_delimiter.size())
                break;
            pending += c;
        } else {
            // A broken match puts its characters back into the field: with ";;" as the delimiter,
            // the line "a;b" is one field, "a;b".
            token += pending;
            pending.clear();
            matched = 0;
            token += c;
        }
    }
    // A field of exactly one space survives, so a quoted " " stays a space.
    if (token != " ")
        TrimString(token);
    return true;
}

std::vector<std::string> CPTokenizer::Split(const std::string& line, const std::string& delimiter)
{
    std::vector<std::string> fields;
    CPTokenizer tokens(line, delimiter, true);
    std::string field;
    while (tokens.NextToken(field))
        fields.push_back(field);
    return fields;
}
