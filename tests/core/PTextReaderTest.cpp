/*
 * Checks CPTextReader against whole inputs and against its counters. ReadAll reads each case's
 * text to the end through ReadLine and compares the lines it gets. It brackets section lines so
 * they can be told apart from data. The second test follows GetLineCount and GetLineNumber past
 * skipped comments, blank lines, a block comment, an unterminated last line and CR line ends. It
 * also gives the reader a null buffer.
 */
#include "core/PTextReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every line ReadLine gives, a section line marked with "[]" around it.
std::vector<std::string> ReadAll(const std::string& text)
{
    // The reader gets a pointer and a length rather than a terminated string, so embedded zero
    // bytes reach it.
    CPTextReader reader(text.data(), static_cast<int>(text.size()));
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line))
        lines.push_back(reader.IsDataLine() ? line : "[" + line + "]");
    return lines;
}

using Lines = std::vector<std::string>;

TEST(TextReader, CommentsBlocksSectionsAndBlanks)
{
    // The text is a std::string so that the zero-byte case keeps its "\0" through the explicit
    // length of 5.
    const struct { const char* what; std::string text; Lines lines; } cases[] = {
        {"trimmed, blank lines skipped", "  a b \r\n\r\n\t\nc", {"a b", "c"}},
        {"a line with // is dropped whole", "x\na b // note\n// c\ny", {"x", "y"}},
        {"a block on one line opens nothing", "x\n/* note */\ny", {"x", "y"}},
        {"text before /* drops the block through */", "x\nkeep /* open\nhidden\nend */ too\ny", {"x", "y"}},
        {"// empties the line before */ is seen", "/*\nz\n// */\nstill hidden\n*/\ny", {"y"}},
        {"sections lose their brackets", "[sounds]\nboom.wav\n[ x ]", {"[sounds]", "boom.wav", "[ x ]"}},
        {"one bracket is data", "[\n]\n[a", {"[", "]", "[a"}},
        {"a zero byte ends a line", std::string("a\0b\nc", 5), {"a", "b", "c"}},
        {"an empty section ends the reading", "a\n[]\nb", {"a"}},
        {"no final line feed", "a\nlast", {"a", "last"}},
        {"CR, LF and CR LF each end one line", "a\rb\r\nc\nd\r\r\ne\r", {"a", "b", "c", "d", "e"}},
        {"// on a CR-ended line drops that line only", "x\r// note\ry\r", {"x", "y"}},
        {"a section after a CR", "a\r[s]\rb", {"a", "[s]", "b"}},
        {"nothing at all", "", {}},
        {"a byte-order mark at the very start is skipped", "\xEF\xBB\xBF" "a\nb", {"a", "b"}},
        {"a mark alone is no line", "\xEF\xBB\xBF", {}},
        {"a section right after the mark", "\xEF\xBB\xBF" "[s]\nx", {"[s]", "x"}},
        {"a mark later in the text is text", "a\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}},
        {"two marks are both skipped", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", {"a"}},
        {"a mark cut short is skipped", "\xEF\xBB" "a\nb", {"a", "b"}},
        {"a cut-short mark before a whole one", "\xEF\xBB\xEF\xBB\xBF" "a", {"a"}},
        {"a lone EF is a letter of the code page", "\xEF" "a", {"\xEF" "a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAll(c.text), c.lines) << c.what;
}

TEST(TextReader, CountsLineEndsAndSurvivesNoText)
{
    const std::string text = "a\n\n// x\nb\n";
    CPTextReader reader(text.data(), static_cast<int>(text.size()));
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    // When "a" comes back only its own line end has been consumed, so both the count and the
    // number are 1.
    EXPECT_EQ(reader.GetLineCount(), 1);
    EXPECT_EQ(reader.GetLineNumber(), 1);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "b");
    // Reading "b" also consumes the blank line, the comment line and b's own line feed: ends 2, 3
    // and 4.
    EXPECT_EQ(reader.GetLineCount(), 4);
    EXPECT_EQ(reader.GetLineNumber(), 4);        // the comment and the blank line are skipped
    EXPECT_FALSE(reader.ReadLine(line));

    const std::string unterminated = "a\n/*\n*/\nlast";
    CPTextReader last(unterminated.data(), static_cast<int>(unterminated.size()));
    ASSERT_TRUE(last.ReadLine(line));
    ASSERT_TRUE(last.ReadLine(line));
    EXPECT_EQ(line, "last");
    // Without a final line feed "last" still gets number 4, after a's line and the two
    // block-comment lines.
    EXPECT_EQ(last.GetLineNumber(), 4);

    const std::string carriageReturns = "a\r\r// x\rb\r\n";  // counted as the line feeds above
    CPTextReader old(carriageReturns.data(), static_cast<int>(carriageReturns.size()));
    ASSERT_TRUE(old.ReadLine(line));
    ASSERT_TRUE(old.ReadLine(line));
    EXPECT_EQ(line, "b");
    EXPECT_EQ(old.GetLineNumber(), 4);
    // Each lone CR counts once and the CR LF after "b" counts once, so the totals match the
    // line-feed case: 4 and 4.
    EXPECT_EQ(old.GetLineCount(), 4);

    CPTextReader none(nullptr, 10);
    // A null buffer with a nonzero size gives no line and leaves the output string empty.
    EXPECT_FALSE(none.ReadLine(line));
    EXPECT_TRUE(line.empty());
}

} // namespace
