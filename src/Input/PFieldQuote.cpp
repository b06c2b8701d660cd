#include "Input/PFieldQuote.h"

std::string QuoteField(const std::string& text, char delimiter)
{
    if (text.find(delimiter) == std::string::npos && text.find('"') == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}
