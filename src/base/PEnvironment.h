// PEnvironment.h - the game's settings given by environment variables (KORSAVIA_...), read one
// way for every part that takes one.
//
// A value is read whole, blanks (space, tab, CR, LF) at either end dropped alike. A whole number
// is decimal digits with an optional sign; a number of seconds a decimal number, with a point
// and an exponent if wanted ("0.05", "5e-2"). An unset variable gives the default silently;
// anything else that is not a number of the kind asked within the range (empty, out of range,
// anything before or after the number, a hexadecimal or "1e3" for a whole number, "inf", "nan")
// is refused with an error line that names the variable and says the default stands.
#pragma once
#include "base/PLog.h"

#include <cstdint>

// The whole number from low to high that the variable name gives, or fallback. tag: the part
// that reads it, for the log line.
int64_t WholeNumberFromEnvironment(const char* name, int64_t fallback, int64_t low, int64_t high, EPLogTag tag);
// The seconds from low to high that the variable name gives, or fallback.
double SecondsFromEnvironment(const char* name, double fallback, double low, double high, EPLogTag tag);
