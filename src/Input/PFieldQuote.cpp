#include "Input/PFieldQuote.h"

#include "core/PUtilities.h"
#include "base/PStringUtils.h"

namespace {

bool HasCommentMarker(const std::string& text)
{
    return text.find("//") != std::string::npos || text.find("/*") != std::string::npos ||
           text.find("*/") != std::string::npos;
}

bool FormsMarker(char previous, char c)
{
    return (previous == '/' && (c == '/' || c == '*')) || (previous == '*' && c == '/');
}

// A first field that the reader would not give back as it stands at the start of a line: one
// beginning with "[" could read as a section, one beginning with a UTF-8 byte-order mark would
// lose it on the file's first line, and one beginning with a UTF-16 mark would make the whole
// file read as UTF-16.
bool CouldStartOtherwise(const std::string& field)
{
    return (!field.empty() && field[0] == '[') || ByteOrderMarkLength(field.data(), field.size()) > 0 ||
           Utf16MarkLength(field.data(), field.size()) > 0;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += "\"\"";
        else if (FormsMarker(quoted.back(), c))
            quoted += std::string("\"") + c + '"'; // out of the quotes for this one character
        else
            quoted += c;
    }
    return quoted + '"';
}

} // namespace

std::string QuoteField(const std::string& text, char delimiter)
{
    if (text.find(delimiter) == std::string::npos && text.find('"') == std::string::npos)
        return text;
    return Quoted(text);
}

std::string FormatFields(const std::vector<std::string>& fields, char delimiter)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string field;
        for (char c : fields[i])
            if (c != '\n' && c != '\r' && c != '\0')
                field += c;
        if (field != " ")
            TrimString(field);
        const bool quote = field.find(delimiter) != std::string::npos || field.find('"') != std::string::npos ||
                           HasCommentMarker(field) || field == " " || (i == 0 && CouldStartOtherwise(field));
        if (i > 0)
            line += delimiter;
        line += quote ? Quoted(field) : field;
    }
    return line;
}
