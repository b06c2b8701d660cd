#include "base/PStringUtils.h"

#include <algorithm>
#include <string_view>

namespace {

// True when every character of s is a digit or one of extra.
bool HasOnlyDigitsAnd(const std::string& s, std::string_view extra)
{
    return std::all_of(s.begin(), s.end(), [extra](char c) {
        return (c >= '0' && c <= '9') || extra.find(c) != std::string_view::npos;
    });
}

} // namespace

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string& TrimString(std::string& s)
{
    size_t first = 0;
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
