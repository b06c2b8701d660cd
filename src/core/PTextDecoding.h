// PTextDecoding.h - how the bytes of a text become the game's text: the one reading that every
// reader of text shares (the settings files, the data tables, the script list, the scripts and
// the code scripts load), and the messages they all give when it fails.
//
// The game's text is bytes of its code page (Windows-1251), and most files are read as they
// stand. A text saved as UTF-16 comes back in the code page, as the same text saved in the code
// page would:
//   - by its byte-order mark (FF FE little-endian, FE FF big-endian, as Windows Notepad's
//     "Unicode" writes it); every mark at its start is dropped, a repeated one too;
//   - for a file, also without a mark where its form is plain: zero bytes on one side of the
//     byte pairs only, in at least one pair in four (the high bytes of the Latin characters,
//     line ends and blanks that every text of the game is full of), none on the other side.
// A line of UTF-16 text that holds a character the code page lacks (half a character at the end
// of the text included) cannot be read: it comes back empty, its line end kept so the lines
// after it keep their numbers, and its number is listed. Lines end at CR, LF or CRLF, as the
// text readers count them.
//
// A file that is neither is judged: it is not text when it holds a zero byte, or when more than
// one of its characters, and more than one in sixteen, are control characters other than tab,
// line feed, vertical tab, form feed and carriage return (binary junk, which no reader should
// take for settings). The judgement holds for UTF-16 files too, on the text they give.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where a text comes from, which decides how far its bytes are guessed at.
enum class EPTextSource {
    File,                                        // a whole file: UTF-16 with or without a mark; judged
    Memory,                                      // text a script built: UTF-16 by its mark only
};

struct SPDecodedText {
    bool             utf16 = false;              // read as UTF-16: text holds it in the code page
    bool             notText = false;            // a file judged not text (binary junk)
    std::string      text;                       // the converted text (UTF-16 only)
    std::vector<int> unreadableLines;            // numbered from 1, ascending (UTF-16 only)

    // The text to read: the converted one, or the given bytes as they stand.
    std::string_view View(const char* bytes, size_t length) const
    {
        return utf16 ? std::string_view(text) : std::string_view(bytes, length);
    }
};

// Reads length bytes at bytes (null only with length 0) as described above.
SPDecodedText DecodeText(const char* bytes, size_t length, EPTextSource source);

// The messages every reader gives, printf formats that Lua's lua_pushfstring takes as well:
// a line that cannot be read (the text's name, the line's number), and a file that is not text
// (its name).
extern const char kUnreadableLineFormat[];
extern const char kNotTextFormat[];
