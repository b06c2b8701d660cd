#include "support/TextBytes.h"

#include "core/PRandom.h"

std::string Utf16Units(const std::string& ascii, bool bigEndian)
{
    std::string bytes;
    for (char c : ascii)
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}

std::string Utf16Text(const std::string& ascii, bool bigEndian)
{
    return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + Utf16Units(ascii, bigEndian);
}

std::string JunkBytes(size_t count, unsigned seed)
{
    SeedRand(seed);
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += char(Rand() & 0xFF);
    return bytes;
}
