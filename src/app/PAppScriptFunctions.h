// PAppScriptFunctions.h - the program's own script functions: screenshots of the back buffer
// and the start-up clock; and the figures the program logs about itself.
//
// SaveScreenshot(name) -> true/false: the last frame drawn, as "Screenshots\<name>.png" in the
// game folder (the folder is made when missing; ".png" is added when the name lacks it). The
// name is a plain file name: letters, digits, "_", "-" and "." only, no folder, not starting
// with "."; anything else is refused with a log line, so a script never writes outside that
// folder. False also on a device that cannot be read back (the recording device of the tests).
//
// ClockMark(name): logs "clock: <name> <a> ms from start, <b> ms since the last mark" with the
// program's own clock: a from the program's start (the process's static start-up), b from the
// mark before (the first mark: from the kernel's start). A mark as the player clicks "go" and
// one as the level shows thus give how long the level took to load and start.
#pragma once
#include "script/PScriptFunctions.h"

#include <cstdint>
#include <string>
#include <vector>

extern const SPLuaFunction g_appScriptFunctions[];      // ends with a null name

// The first mark's "since the last mark" counts from now (call once the kernel exists).
void StartProgramClock();

// The process's peak resident size in KiB so far (0 when unknown), logged by the exit census.
long PeakResidentKiB();

// pixels: width x height 0xAARRGGBB (alpha ignored), rows top first -> the bytes of an RGB PNG.
// False for a wrong size or an encoder failure.
bool EncodePng(const std::vector<uint32_t>& pixels, int width, int height, std::vector<uint8_t>& png);
