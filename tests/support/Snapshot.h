// Snapshot.h - a frame read back from the device, written as a PNG to look at: only when the
// environment variable KORSAVIA_SNAPSHOT_DIR names a folder (tests never need it).
#pragma once
#include "platform/d3d/PD3D9Types.h"

#include <string>
#include <vector>

// pixels: width x height 0xAARRGGBB values, top row first. Writes <folder>/<name>.png; a failed
// write fails the running test.
void SaveSnapshot(const std::vector<DWORD>& pixels, int width, int height, const std::string& name);
