// SPMesh.h - a static mesh: its own managed vertex and index buffers and copies of their data.
//
// Made once per name by CPRender::CreateMesh and owned by the renderer's mesh table; drawn per
// instance. The managed buffers survive a device reset untouched.
#pragma once
#include "Render/SPVertex.h"
#include "platform/d3d/PD3D9.h"

#include <cstdint>
#include <vector>

struct SPMesh {
    SPMesh() = default;
    ~SPMesh();                                   // releases both buffers
    SPMesh(const SPMesh&) = delete;
    SPMesh& operator=(const SPMesh&) = delete;

    IDirect3DVertexBuffer9* vertexBuffer = nullptr; // one reference; managed, write-only, kVertexFvf
    IDirect3DIndexBuffer9*  indexBuffer = nullptr;  // one reference; managed, write-only, 16-bit
    int32_t                 vertexCount = 0;
    int32_t                 triangleCount = 0;      // index count / 3, truncated
    std::vector<SPVertex>   vertices;               // copy of what the buffer holds
    std::vector<uint16_t>   indices;
};
