/*
 * Checks how CPTokenizer splits a line into fields. Split drains NextToken into a vector. After
 * the last field it requires the output string to be cleared. The table covers quotes on and off,
 * empty fields, trimming and delimiters of more than one character.
 */
#include "core/PTokenizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::string> Split(const std::string& line, const std::string& delimiter, bool quotes)
{
    CPTokenizer tokenizer(line, delimiter, quotes);
    std::vector<std::string> tokens;
    std::string token;
    while (tokenizer.NextToken(token))
        tokens.push_back(token);
    // The final false call of NextToken must leave token empty rather than still holding the last
    // field.
    EXPECT_TRUE(token.empty());
    return tokens;
}

using Tokens = std::vector<std::string>;

TEST(Tokenizer, DelimitersQuotesAndEmptyFields)
{
    // A delimiter string is matched whole, left to right: in "a:::b" the first two colons split
    // and the third stays in ":b". Inside quotes a doubled quote gives one quote character, and an
    // unclosed quote runs to the end of the line.
    const struct { const char* line; const char* delimiter; bool quotes; Tokens tokens; } cases[] = {
        {"a;;b", ";", true, {"a", "", "b"}},
        {"a;b;", ";", true, {"a", "b"}},                           // no empty last field
        {";a", ";", true, {"", "a"}},
        {"  x ; y  ", ";", true, {"x", "y"}},                      // line and fields trimmed
        {"x \"a b\" c", " ", true, {"x", "a b", "c"}},
        {"\"say \"\"hi\"\"\";next", ";", true, {"say \"hi\"", "next"}},
        {"\"a;b\";c", ";", true, {"a;b", "c"}},                    // quoted delimiters stay
        {"\"a;b\";c", ";", false, {"\"a", "b\"", "c"}},            // quotes off: plain text
        {"ab\"\"cd", ";", true, {"abcd"}},                         // an empty quoted run
        {"\"open to the end", " ", true, {"open to the end"}},
        {"a::b:c", "::", true, {"a", "b:c"}},                      // a delimiter string
        {"a:b::c", "::", true, {"a:b", "c"}},
        {"a:::b", "::", true, {"a", ":b"}},
        {"a:x:b", "::", true, {"a:x:b"}},                          // a broken match is text
        {"x\ty", "\t", true, {"x", "y"}},
        {"a  b", " ", true, {"a", "", "b"}},
        {"a, ,b", ",", true, {"a", " ", "b"}},                     // one space is kept as is
        {"a,\" \",b", ",", true, {"a", " ", "b"}},
        {"a,\"  \",b", ",", true, {"a", "", "b"}},
        {"a;b", "", true, {"a;b"}},                                // no delimiter: one field
        {"", ";", true, {}},
        {"   ", ";", true, {}},
    };
    // The message brackets the line and the delimiter so that edge spaces and an empty delimiter
    // show.
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.line, c.delimiter, c.quotes), c.tokens)
            << "line [" << c.line << "] delimiter [" << c.delimiter << "]";
}

} // namespace
