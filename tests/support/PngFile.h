// PngFile.h - writes a picture to a PNG file, so a test's rendered frame can be looked at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// pixels: width x height values 0xAARRGGBB (alpha ignored), rows top first. false on failure.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);

// Where tests put the pictures they write: "<build>/test-pictures/<name>.png" (folder made).
std::string TestPicturePath(const std::string& name);
