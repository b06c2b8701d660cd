// PTokenizer.h - splits one line of a text data file into fields.
//
// The delimiter is a string ("," or ";" or " " and the like) matched as a whole; a character
// that breaks a partial match goes into the field with the matched part, and does not begin a
// new match. With quotes on, double quotes group characters (delimiters included) and never
// enter a field; a doubled double quote inside a quoted run gives one double quote. The line
// is trimmed first; each field is trimmed too, except a field that is exactly one space.
// Examples: "a;;b" with ";" gives a, "" and b; "a;b;" gives a and b, with no empty last field.
#pragma once
#include <string>
#include <vector>

class CPTokenizer {
public:
    CPTokenizer(const std::string& line, const std::string& delimiter, bool quotes);
    virtual ~CPTokenizer() = default;

    // The next field (possibly empty); false when the line is used up.
    bool NextToken(std::string& token);
    // Every field of line at once, double quotes honoured.
    static std::vector<std::string> Split(const std::string& line, const std::string& delimiter);

private:
    std::string m_line;                          // trimmed
    std::string m_delimiter;
    int         m_position = 0;
    bool        m_quotes;
};
