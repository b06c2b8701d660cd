// PEnvironment.h - the game's settings given by environment variables (KORSAVIA_...), read one
// way for every part that takes one.
//
// A value is read whole, blanks (space, tab, CR, LF) at either end dropped alike. A whole number
// is decimal digits with an optional sign; a number of seconds a decimal number, with a point
// and an exponent if wanted ("0.05", "5e-2"). An unset variable gives the default silently;
// anything else that is not a number of the kind asked within the range (empty, out of range,
// anything before or after the number, a hexadecimal or "1e3" for a whole number, "inf", "nan")
// is refused with an error line that names the variable and says the default stands.
//
// A variable that names a file to write (KORSAVIA_LOG, KORSAVIA_FRAME_STATS) is read the same
// way, blanks at either end dropped; unset or blank it asks for nothing, silently. A file it
// names that cannot be opened is said on standard error, since the log may be what could not be
// opened.
#pragma once
#include "base/PLog.h"

#include <cstdint>
#include <string>

// The whole number from low to high that the variable name gives, or fallback. tag: the part
// that reads it, for the log line.
int64_t WholeNumberFromEnvironment(const char* name, int64_t fallback, int64_t low, int64_t high, EPLogTag tag);
// The seconds from low to high that the variable name gives, or fallback.
double SecondsFromEnvironment(const char* name, double fallback, double low, double high, EPLogTag tag);

// The text of the variable name, its blanks at both ends dropped; false when it is unset.
bool TextFromEnvironment(const char* name, std::string& text);
// The file the variable name asks for (a path, or a word its reader takes, such as "-"), its
// blanks at both ends dropped; false (file empty) when it is unset or blank: nothing is asked
// for.
bool FileFromEnvironment(const char* name, std::string& file);
// One line on standard error: the variable name gives path, which cannot be opened for the
// reason error (an errno value), and what follows (consequence).
void SayUnopenedFile(const char* name, const std::string& path, int error, const char* consequence);
