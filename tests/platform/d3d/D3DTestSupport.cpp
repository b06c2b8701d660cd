/*
 * Helpers shared by the graphics tests: an identity matrix, a white directional light, windowed
 * presentation settings, and a device maker that chooses the back-end before creating the device.
 * CPD3DTest fixtures call UseRecordingDevice or UseGLDevice in SetUp, and TearDown releases the
 * device and resets the back-end so the next test starts fresh.
 */
#include "D3DTestSupport.h"

#include "platform/d3d/PRecordingDevice.h"

#include <cstring>

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m;
    std::memset(&m, 0, sizeof(m));
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

void UseWhiteLightAlongZ(IDirect3DDevice9* device)
{
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
}

D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof(pp));
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return pp;
}

IDirect3DDevice9* CreateTestDevice(EPD3DBackend backend, UINT width, UINT height)
{
    // Set first, so the device created below belongs to this back-end.
    CPD3DBackend::SetType(backend);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d)
        return nullptr;
    D3DPRESENT_PARAMETERS pp = WindowedParameters(width, height);
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
    // Only the device is kept; the factory is released at once, and the device comes back null if
    // creation failed.
    d3d->Release();
    return device;
}

void CPD3DTest::TearDown()
{
    if (device)
        device->Release();
    device = nullptr;
    recorder = nullptr;
    // Puts the back-end settings back so no test inherits another's choices.
    CPD3DBackend::Reset();
}

void CPD3DTest::UseRecordingDevice()
{
    device = CreateTestDevice(EPD3DBackend::Recording, 640, 480);
    ASSERT_NE(device, nullptr);
    // The same object seen as the recording class, valid only because the back-end chosen was
    // Recording.
    recorder = static_cast<CPRecordingDevice*>(device);
}

void CPD3DTest::UseGLDevice(UINT width, UINT height)
{
    device = CreateTestDevice(EPD3DBackend::OpenGL, width, height);
    if (!device)
        GTEST_SKIP() << "no OpenGL 3.3 context on this machine (Mesa off-screen missing)";
}
