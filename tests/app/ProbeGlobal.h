// ProbeGlobal.h - reads the probe script (ProbeGame.h) of a program running in this process.
#pragma once

#include <string>

// The text of the probe's global of that name (a number as its digits); "" while no probe runs
// or the global holds no text.
std::string ProbeGlobal(const char* name);
