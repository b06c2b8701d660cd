/*
 * Provides the locale-independent string helpers the loaders share: blank trimming and
 * lower-casing limited to ASCII, and digit-set checks. Its number reads wrap strtoll and strtod,
 * record what they found in an SPNumberRead, and clamp the value into the 32-bit or float range.
 * The mark-length helpers only measure a prefix; callers skip that many bytes themselves.
 */
#include "base/PStringUtils.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// True when every character of s is a digit or one of extra.
bool HasOnlyDigitsAnd(const std::string& s, std::string_view extra)
{
    return std::all_of(s.begin(), s.end(), [extra](char c) {
        return (c >= '0' && c <= '9') || extra.find(c) != std::string_view::npos;
    });
}

// Whether only blanks (or nothing) follow end in text.
bool OnlyBlanksFrom(const char* end)
{
    // Vertical tab and form feed also count as trailing blanks here, although IsBlank excludes
    // them.
    while (*end && (IsBlank(*end) || *end == '\v' || *end == '\f'))
        ++end;
    return *end == '\0';
}

} // namespace

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string& TrimString(std::string& s)
{
    size_t first = 0;
    // Front first, then back: an all-blank string is emptied by the first loop, so the second
    // finds nothing.
    while (first < s.size() && IsBlank(s[first]))
        ++first;
    s.erase(0, first);
    size_t end = s.size();
    while (end > 0 && IsBlank(s[end - 1]))
        --end;
    s.erase(end);
    return s;
}

bool IsFloatString(const std::string& s) { return HasOnlyDigitsAnd(s, ".-"); }
bool IsIntString(const std::string& s) { return HasOnlyDigitsAnd(s, "-"); }

char ToLowerChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string& ToLowerString(std::string& s)
{
    for (char& c : s)
        c = ToLowerChar(c);
    return s;
}

SPNumberRead ReadInt32(const std::string& text, int32_t& value)
{
    SPNumberRead read;
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(start, &end, 10);
    read.found = end != start;
    read.whole = read.found && OnlyBlanksFrom(end);
    // Both tests are needed: strtoll sets ERANGE only beyond long long, while 3000000000 fits long
    // long but not int32_t and is held at 2147483647.
    read.clamped = errno == ERANGE || number < INT32_MIN || number > INT32_MAX;
    value = static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
    return read;
}

SPNumberRead ReadFloat32(const std::string& text, float& value)
{
    SPNumberRead read;
    const char* start = text.c_str();
    char* end = nullptr;
    const double number = std::strtod(start, &end);
    // "nan" parses, but it counts as no number, so value becomes 0 rather than a NaN.
    read.found = end != start && !std::isnan(number);
    read.whole = read.found && OnlyBlanksFrom(end);
    // An "inf" or an overflowing "1e400" has a magnitude above FLT_MAX, so it is flagged and held
    // at plus or minus FLT_MAX.
    read.clamped = read.found && std::fabs(number) > FLT_MAX;
    value = read.found ? static_cast<float>(std::clamp<double>(number, -FLT_MAX, FLT_MAX)) : 0.0f;
    return read;
}

size_t ByteOrderMarkLength(const char* text, size_t length)
{
    const std::string_view bytes = text ? std::string_view(text, length) : std::string_view();
    const std::string_view cutShort(kByteOrderMark, 2);
    size_t skipped = 0;
    // Each pass takes a full three-byte mark or its first two bytes: a full mark followed by a cut
    // one skips 3 + 2 = 5.
    while (bytes.substr(skipped, cutShort.size()) == cutShort)
        skipped += bytes.substr(skipped, sizeof(kByteOrderMark) - 1) == kByteOrderMark ? 3 : 2;
    return skipped;
}

size_t Utf16MarkLength(const char* text, size_t length)
{
    if (!text || length < 2)
        return 0;
    const std::string_view mark(text, 2);
    return mark == "\xFF\xFE" || mark == "\xFE\xFF" ? 2 : 0;
}
