/*
 * Converts UTF-8 text to a single-byte code page. DecodeUtf8 reads one code point per call,
 * CodePointToCp1251 maps it through an arithmetic range or a 64-entry table, and Utf8ToCp1251
 * keeps only what maps.
 */
#include "platform/PCodePage.h"

namespace {

// Code points of the bytes 0x80..0xBF of the page (0 where the byte is unused).
const unsigned short kHighBytes[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457};

// Decodes one UTF-8 sequence at text[pos]; advances pos; answers the code point or -1.
long DecodeUtf8(const std::string& text, size_t& pos)
{
    const unsigned char lead = static_cast<unsigned char>(text[pos++]);
    int extra = 0;
    unsigned long cp = 0;
    if (lead < 0x80) return lead;
    // The lead byte's high bits give the count of continuation bytes, and its low bits start the
    // code point. A stray continuation byte or a longer lead answers -1.
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; }
    else return -1;
    for (int i = 0; i < extra; ++i) {
        // A sequence cut short or broken leaves pos at the offending byte, so the next call starts
        // there instead of skipping it.
        if (pos >= text.size()) return -1;
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
        ++pos;
    }
    return static_cast<long>(cp);
}

} // namespace

int CodePointToCp1251(unsigned codePoint)
{
    if (codePoint < 0x80)
        return static_cast<int>(codePoint);
    // Contiguous range: 0x0410 maps to 0xC0 and 0x044F to 0xFF. Other code points are matched by
    // table index, index i giving byte 0x80 + i. A 0 entry never matches, because code point 0
    // returns earlier.
    if (codePoint >= 0x0410 && codePoint <= 0x044F)
        return static_cast<int>(0xC0 + (codePoint - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (kHighBytes[i] == codePoint)
            return 0x80 + i;
    return -1;
}

std::string Utf8ToCp1251(const std::string& utf8)
{
    std::string out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const long cp = DecodeUtf8(utf8, pos);
        const int byte = cp < 0 ? -1 : CodePointToCp1251(static_cast<unsigned>(cp));
        if (byte >= 0)
            out.push_back(static_cast<char>(byte));
    }
    return out;
}
