// SPScreenVertex.h - the vertex of screen-space quads (the fade quad, the bloom's quads).
//
// Pre-transformed: x and y are pixels of the render target, z and rhw are 1; read with the
// flexible vertex format kScreenFvf (position with reciprocal w, diffuse colour, one texture
// coordinate pair): 28 bytes. The quads are drawn from memory as two-triangle strips.
#pragma once
#include "platform/d3d/PD3D9Types.h"

constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct SPScreenVertex {
    float    x, y, z, rhw;
    D3DCOLOR colour;
    float    u, v;
};

static_assert(kScreenFvf == 0x144, "the vertex format of screen quads");
static_assert(sizeof(SPScreenVertex) == 28, "the screen vertex is 28 bytes");
