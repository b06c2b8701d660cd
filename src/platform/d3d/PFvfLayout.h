// PFvfLayout.h - where each component of a flexible-vertex-format vertex lies.
#pragma once
#include "platform/d3d/PD3D9Types.h"

struct SPFvfLayout {
    static constexpr int kAbsent = -1;

    // Fills the layout of a format made of XYZ or XYZRHW, NORMAL, PSIZE, DIFFUSE, SPECULAR and up
    // to two 2-D texture-coordinate sets. False for anything else (blend weights, other
    // coordinate sizes, more sets).
    static bool Describe(DWORD fvf, SPFvfLayout& layout);

    bool rhw = false;                            // pre-transformed: x, y in pixels, z, 1/w
    UINT stride = 0;                             // bytes of one vertex
    int  normal = kAbsent;                       // byte offsets, or kAbsent
    int  diffuse = kAbsent;
    int  specular = kAbsent;
    int  texCoord[2] = {kAbsent, kAbsent};
};
