// SPVertex.h - the one vertex of meshes, batches, sprites, particles and interface quads.
//
// The layout the device reads with the flexible vertex format kVertexFvf (position, normal,
// diffuse, specular, two texture coordinate pairs): 48 bytes, little-endian. Indices that go
// with it are unsigned 16-bit (D3DFMT_INDEX16).
#pragma once
#include "platform/d3d/PD3D9Types.h"

#include <cstddef>
#include <cstdint>

constexpr DWORD kVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

struct SPVertex {
    float    x, y, z;                            // position
    float    nx, ny, nz;                         // normal
    D3DCOLOR diffuse;                            // 0xAARRGGBB
    D3DCOLOR specular;
    float    u, v;                               // first texture coordinates
    float    u2, v2;                             // second texture coordinates
};

// A vertex in the plane z = 0 with texture coordinates (u, v) and every other field zero: the
// corners of the interface's glyphs and element quads.
inline SPVertex FlatVertex(float x, float y, float u, float v)
{
    SPVertex vertex = {};
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

static_assert(kVertexFvf == 0x2D2, "the vertex format of every mesh");
static_assert(sizeof(SPVertex) == 48, "the device reads 48-byte vertices");
static_assert(offsetof(SPVertex, nx) == 12 && offsetof(SPVertex, diffuse) == 24 &&
                  offsetof(SPVertex, specular) == 28 && offsetof(SPVertex, u) == 32 &&
                  offsetof(SPVertex, u2) == 40,
              "the fields sit where the vertex format puts them");
