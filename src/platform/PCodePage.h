// PCodePage.h - the game's single-byte code page (Windows-1251: ASCII plus Cyrillic), in which
// the bitmap fonts index their glyphs and typed characters reach the scripts.
#pragma once
#include <string>

// The code-page byte of a Unicode code point; -1 when the page has none.
int CodePointToCp1251(unsigned codePoint);
// Converts UTF-8 text, dropping characters the code page lacks and malformed sequences.
std::string Utf8ToCp1251(const std::string& utf8);
