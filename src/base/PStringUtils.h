// PStringUtils.h - small string helpers shared by every layer's loaders.
//
// "Blank" means space, tab, carriage return or line feed. Lower-casing changes only the letters
// A to Z, whatever the process locale: bytes of other letters (the Cyrillic letters of the
// game's code page included) stay as they are, so names compare the same everywhere.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

bool IsBlank(char c);                            // space, tab, carriage return, line feed

// Removes blanks from the front, then from the back; answers s. Inner blanks stay.
std::string& TrimString(std::string& s);

// True when every character is a decimal digit, "." or "-" (the empty string included). Where
// the sign and the point stand is not checked: "1-.2" passes.
bool IsFloatString(const std::string& s);
// The same with digits and "-" only.
bool IsIntString(const std::string& s);

// What reading the number at the start of a text found (see ReadInt32 and ReadFloat32).
struct SPNumberRead {
    bool found = false;                          // the text begins with a number (blanks aside)
    bool clamped = false;                        // it lay outside the type's range and was held
    bool whole = false;                          // nothing but blanks follows it
};
// The C library's reading of the decimal integer at the start of text (leading blanks, a sign,
// digits; value 0 when there is none), held to the 32-bit range instead of overflowing.
SPNumberRead ReadInt32(const std::string& text, int32_t& value);
// The same for the C library's floating-point reading, narrowed to float: beyond the float
// range the value is held at the largest float of that sign; a NaN counts as no number (0).
SPNumberRead ReadFloat32(const std::string& text, float& value);

char ToLowerChar(char c);                        // 'A'..'Z' to 'a'..'z', every other byte as is
std::string& ToLowerString(std::string& s);      // in place; answers s

// The UTF-8 byte-order mark, which some editors put at the start of a text file (Windows
// Notepad's "UTF-8" does). The game's text files never need it: every reader skips the marks at
// the very start of a file (nowhere else), and nothing the game writes begins with one.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// The bytes of the UTF-8 marks that begin the length bytes at text: every mark, repeated ones
// included, and one cut short to its first two bytes (EF BB), which no text of the game's code
// page begins with (there they are a small Cyrillic pe and a closing guillemet). 0 when there is
// none (a null text included); a lone EF is a letter of the code page and stays.
size_t ByteOrderMarkLength(const char* text, size_t length);
// 2 when the length bytes at text begin with a UTF-16 byte-order mark, FF FE (little-endian)
// or FE FF (big-endian), as a file saved as "Unicode" by Windows Notepad does; otherwise 0.
size_t Utf16MarkLength(const char* text, size_t length);
