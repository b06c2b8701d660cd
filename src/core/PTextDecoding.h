// PTextDecoding.h - how the bytes of a text become the game's text: the one reading that every
// reader of text shares (the settings files, the data tables, the script list, the scripts and
// the code scripts load), and the messages they all give when a line or a file is refused.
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
// A settings or data file (EPTextSource::File) loses only what is damaged in it, as a crash or
// an old editor leaves it: the first DOS end mark (0x1A) ends the text, and a line that holds a
// zero byte or a control character other than tab, vertical tab and form feed comes back empty
// the same way, listed as a stray line. Such a file is not text (binary junk) only when no line
// of it is good: it has stray lines and every other line is empty, blank or unreadable. A
// script's file stands as it is (a script never runs with a line of it changed); its lines with
// a zero byte are listed, for the script list to refuse it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where a text comes from, which decides how far its bytes are guessed at.
enum class EPTextSource {
    File,                                        // a settings or data file: UTF-16 with or without
                                                 // a mark; stray lines emptied, cut at an end mark
    ScriptFile,                                  // a script's file: UTF-16 with or without a mark;
                                                 // otherwise as it stands, zero-byte lines listed
    Memory,                                      // text a script built: UTF-16 by its mark only
};

struct SPDecodedText {
    bool             utf16 = false;              // read as UTF-16
    bool             changed = false;            // text holds what to read (converted, cut or
                                                 // lines emptied); otherwise the bytes stand
    bool             notText = false;            // a File none of whose lines is good
    std::string      text;                       // what to read, when changed
    std::vector<int> unreadableLines;            // UTF-16 lines the page cannot hold, emptied
    std::vector<int> strayLines;                 // File: lines emptied for a zero byte or a control
                                                 // character; ScriptFile: lines with a zero byte
                                                 // (numbered from 1, ascending, both lists)

    // The text to read: the changed one, or the given bytes as they stand.
    std::string_view View(const char* bytes, size_t length) const
    {
        return changed ? std::string_view(text) : std::string_view(bytes, length);
    }
};

// Reads length bytes at bytes (null only with length 0) as described above.
SPDecodedText DecodeText(const char* bytes, size_t length, EPTextSource source);

// Logs, as errors, the lines of the file name that decoded lost: one line each for the first
// kNamedLostLines of each kind, then one line that counts the rest (a file of junk is not to
// flood the log).
constexpr size_t kNamedLostLines = 16;
void LogLostLines(const SPDecodedText& decoded, const std::string& name);

// The messages every reader gives, printf formats that Lua's lua_pushfstring takes as well:
// a line that cannot be read, a line of a file emptied for a stray byte, and a line of a script
// holding a zero byte (the text's name, the line's number); a file that is not text (its name).
extern const char kUnreadableLineFormat[];
extern const char kStrayByteLineFormat[];
extern const char kZeroByteScriptLineFormat[];
extern const char kNotTextFormat[];
