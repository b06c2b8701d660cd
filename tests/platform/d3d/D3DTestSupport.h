// D3DTestSupport.h - devices, vertices and matrices shared by the graphics-layer tests.
#pragma once
#include "platform/d3d/PD3D9.h"
#include "platform/d3d/PD3DBackend.h"

#include <gtest/gtest.h>

// The engine's mesh vertex (FVF 0x2D2, 48 bytes) and the screen vertex (FVF 0x144, 28 bytes).
struct SPTestVertex {
    float    x, y, z, nx, ny, nz;
    D3DCOLOR diffuse, specular;
    float    u, v, u2, v2;
};
static_assert(sizeof(SPTestVertex) == 48, "the mesh vertex is 48 bytes");
constexpr DWORD kMeshFvf = 0x2D2;

struct SPTestScreenVertex {
    float    x, y, z, rhw;
    D3DCOLOR diffuse;
    float    u, v;
};
static_assert(sizeof(SPTestScreenVertex) == 28, "the screen vertex is 28 bytes");
constexpr DWORD kScreenFvf = 0x144;

D3DMATRIX IdentityMatrix();
// Light 0 on: white, directional, shining along +z (onto triangles that face -z).
void UseWhiteLightAlongZ(IDirect3DDevice9* device);
D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height);

// Makes a windowed device of the back-end; null when it cannot (the GL tests then skip).
IDirect3DDevice9* CreateTestDevice(EPD3DBackend backend, UINT width, UINT height);

class CPRecordingDevice;

// Restores the back-end settings after every test of a fixture that derives from it.
class CPD3DTest : public ::testing::Test {
protected:
    void TearDown() override;                    // releases the device, resets the back-end

    // A recording device of 640x480 (the test fails without one).
    void UseRecordingDevice();
    // An OpenGL device of the size; the test is skipped when no context can be made.
    void UseGLDevice(UINT width, UINT height);

    IDirect3DDevice9*  device = nullptr;
    CPRecordingDevice* recorder = nullptr;       // the same device, when it records
};
