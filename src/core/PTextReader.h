// PTextReader.h - the line reader shared by every text data file.
//
// A UTF-8 byte-order mark at the very start of the text is skipped (kByteOrderMark); anywhere
// else those bytes are text. Lines end at a CR, an LF or the pair CR LF alike (files of any
// system read the same), at a zero byte or at the end of the text. A line that contains "//"
// anywhere is dropped whole (text before the marker included). "/*" opens a block that drops
// lines up to and including the next line that contains "*/"; a line holding both opens and
// closes on itself and is dropped. The "//" rule runs first, so a line with "//" and "*/"
// closes nothing. What remains is trimmed of blanks, and empty lines are skipped. A line of the
// form "[name]" is a section line: it comes back as name, with IsDataLine() 0.
//
// Note for data authors: "[]" is a section line with an empty name, and ReadLine then answers
// false as if the text had ended.
#pragma once
#include <cstddef>
#include <string>

// The length of the line end at text[pos] of a text of length bytes: 2 for CR LF, 1 for a CR or
// an LF alone, 0 when no line ends there (pos at or past the end included). Every text file the
// game reads ends its lines so ("config.cfg", which has its own reader, too).
size_t LineEndLength(const char* text, size_t length, size_t pos);

class CPTextReader {
public:
    // A view of length bytes at text, which the caller keeps alive while reading.
    CPTextReader(const char* text, int length);
    virtual ~CPTextReader() = default;

    // The next line that survives the comment rules, trimmed; false (line empty) when the text
    // is used up, or at a "[]" line.
    bool ReadLine(std::string& line);
    int  IsDataLine() const { return m_dataLine; } // 1 an ordinary line, 0 a section line
    int  GetLineCount() const { return m_lineCount; } // line ends passed so far
    int  GetLineNumber() const { return m_lineNumber; } // of the line answered last, from 1

private:
    void CollectLine();                          // the raw next line into m_line

    const char* m_text;
    int         m_length;
    int         m_position;                      // past the byte-order mark, if any
    std::string m_line;
    int         m_lineCount = 0;
    int         m_lineNumber = 0;                // where the line collected last began
    bool        m_inComment = false;             // inside a "/*" block
    int         m_dataLine = 1;
};
