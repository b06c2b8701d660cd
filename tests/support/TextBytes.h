// TextBytes.h - texts as editors and damage leave them, byte by byte, for the tests of the text
// readers and the seeds of their fuzz targets.
#pragma once
#include <cstddef>
#include <string>

// The UTF-16 units of an ASCII text, no mark before them.
std::string Utf16Units(const std::string& ascii, bool bigEndian);
// The UTF-16 form of an ASCII text, its mark first (Windows Notepad's "Unicode").
std::string Utf16Text(const std::string& ascii, bool bigEndian);
// count bytes of the engine's generator from seed (it is reseeded), as a damaged file or one
// of another kind holds: binary junk.
std::string JunkBytes(size_t count, unsigned seed);
