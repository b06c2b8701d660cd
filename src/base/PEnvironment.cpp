#include "base/PEnvironment.h"

#include "base/PStringUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most a sign before them, so strtoll takes all of it and nothing else.
bool ReadWholeNumber(const std::string& text, long long& value)
{
    const size_t first = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (first == text.size())
        return false;
    for (size_t i = first; i < text.size(); ++i)
        if (!IsDigit(text[i]))
            return false;
    errno = 0;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0;
}

// Digits, points, signs and exponent letters only (no blank, no hexadecimal, no "inf" or "nan"
// for strtod to take), which strtod must take to the end as one number.
bool ReadDecimalNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!IsDigit(c) && c != '.' && c != '+' && c != '-' && c != 'e' && c != 'E')
            return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

std::string Text(long long value) { return std::to_string(value); }

std::string Text(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Reads the variable name with read, its blanks at both ends dropped: fallback when it is unset,
// and, logged, when read refuses the text or the value lies outside low..high. kind: what read
// takes, for the log line.
template <typename T>
T FromEnvironment(const char* name, T fallback, T low, T high, EPLogTag tag, bool (*read)(const std::string&, T&),
                  const char* kind)
{
    std::string text;
    if (!TextFromEnvironment(name, text))
        return fallback;
    T value{};
    if (read(text, value) && value >= low && value <= high)
        return value;
    const char* raw = std::getenv(name);
    GetLog().Printf(EPLogLevel::Error, tag, "%s is \"%s\", not %s from %s to %s: the default %s stands", name, raw, kind,
                    Text(low).c_str(), Text(high).c_str(), Text(fallback).c_str());
    return fallback;
}

} // namespace

bool TextFromEnvironment(const char* name, std::string& text)
{
    const char* raw = std::getenv(name);
    if (!raw)
        return false;
    text = raw;
    TrimString(text);
    return true;
}

bool FileFromEnvironment(const char* name, std::string& file)
{
    if (TextFromEnvironment(name, file) && !file.empty())
        return true;
    file.clear();
    return false;
}

void SayUnopenedFile(const char* name, const std::string& path, int error, const char* consequence)
{
    std::fprintf(stderr, "%s is \"%s\", which cannot be opened: %s; %s\n", name, path.c_str(), std::strerror(error),
                 consequence);
}

int64_t WholeNumberFromEnvironment(const char* name, int64_t fallback, int64_t low, int64_t high, EPLogTag tag)
{
    return FromEnvironment<long long>(name, fallback, low, high, tag, ReadWholeNumber, "a whole number");
}

double SecondsFromEnvironment(const char* name, double fallback, double low, double high, EPLogTag tag)
{
    return FromEnvironment<double>(name, fallback, low, high, tag, ReadDecimalNumber, "a number of seconds");
}
