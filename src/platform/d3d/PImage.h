// PImage.h - a decoded image: 0xAARRGGBB texels, top row first.
#pragma once
#include "platform/d3d/PD3D9Types.h"

#include <cstdint>
#include <vector>

// The largest image decoded, some three times the largest the game ships (the title font's
// page, 1568 x 820: 1,285,760 pixels, the widest side 1568; the video's pictures are 320 x 240).
// 4 Mi texels are 16 MB decoded and some 45 MB in the game once made a texture with its levels.
constexpr UINT     kMaxImageSide = 4096;         // widest and highest image accepted
constexpr uint64_t kMaxImagePixels = 4u << 20;   // and the most texels

struct SPImage {
    UINT               width = 0;
    UINT               height = 0;
    std::vector<DWORD> pixels;                   // width * height
    bool               hasAlpha = false;         // some texel is not opaque, or the file has alpha
};
