// PStringUtils.h - small string helpers shared by every layer's loaders.
//
// "Blank" means space, tab, carriage return or line feed. Lower-casing changes only the letters
// A to Z, whatever the process locale: bytes of other letters (the Cyrillic letters of the
// game's code page included) stay as they are, so names compare the same everywhere.
#pragma once
#include <string>

bool IsBlank(char c);                            // space, tab, carriage return, line feed

// Removes blanks from the front, then from the back; answers s. Inner blanks stay.
std::string& TrimString(std::string& s);

// True when every character is a decimal digit, "." or "-" (the empty string included). Where
// the sign and the point stand is not checked: "1-.2" passes.
bool IsFloatString(const std::string& s);
// The same with digits and "-" only.
bool IsIntString(const std::string& s);

char ToLowerChar(char c);                        // 'A'..'Z' to 'a'..'z', every other byte as is
std::string& ToLowerString(std::string& s);      // in place; answers s
