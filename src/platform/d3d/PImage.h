// PImage.h - a decoded image: 0xAARRGGBB texels, top row first.
#pragma once
#include "platform/d3d/PD3D9Types.h"

#include <vector>

constexpr UINT kMaxImageSize = 8192;             // widest and highest image accepted

struct SPImage {
    UINT               width = 0;
    UINT               height = 0;
    std::vector<DWORD> pixels;                   // width * height
    bool               hasAlpha = false;         // some texel is not opaque, or the file has alpha
};
