/*
 * Supplies the text comparisons every dator shares, both made against ToString() exactly, and the
 * log line for text holding no number.
 */
#include "core/PDator.h"

#include "base/PLog.h"

bool CPDator::Equals(const std::string& text) const { return ToString() == text; }
bool CPDator::NotEquals(const std::string& text) const { return !Equals(text); }

void CPDator::LogNotANumber(const std::string& text) const
{
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Config, "Config: \"%s\" is not a number; the value stays %s", text.c_str(), ToString().c_str());
}
