// PCodePage.h - the game's single-byte code page (Windows-1251: ASCII plus Cyrillic), in which
// the bitmap fonts index their glyphs and typed characters reach the scripts.
#pragma once
#include <cstddef>
#include <string>

// The code-page byte of a Unicode code point; -1 when the page has none.
int CodePointToCp1251(unsigned codePoint);
// Converts UTF-8 text, dropping characters the code page lacks and malformed sequences.
std::string Utf8ToCp1251(const std::string& utf8);
// Converts a UTF-16 text that begins with its byte-order mark (FF FE little-endian, FE FF
// big-endian; see Utf16MarkLength) to the code page, dropping every mark at its start (a
// repeated one too). False at the first character the page has no byte for (either half of a
// surrogate pair included) or at an odd last byte; out then holds the text before it.
bool Utf16ToCp1251(const char* text, size_t length, std::string& out);
