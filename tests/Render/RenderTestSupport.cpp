/*
 * Helpers for the render fixtures: a point light, a small TGA image, and the CPRenderTest set-up
 * and tear-down that put the renderer on the recording back-end with a 640 x 480 x 16 windowed
 * configuration. SetUp picks the back-end and the screen globals before the kernel, material
 * manager and renderer are made. TearDown stops a running renderer, drops it and sweeps released
 * objects before the kernel goes, then resets the back-end and the same globals so each test
 * starts alike. CPGLRenderTest adds an off-screen GL window and closes it only after the base
 * tear-down has let the device go.
 */
#include "RenderTestSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"

#include <algorithm>
#include <fstream>
#include <sstream>

D3DLIGHT9 PointLight(float range)
{
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_POINT;
    light.Range = range;
    return light;
}

std::string MakeTga(int width, int height, unsigned char shade)
{
    // An 18-byte header, all zero but the image type, the little-endian width and height and the
    // bit depth, followed by width * height * 3 bytes of the one shade; for MakeTga(2, 2) that is
    // 18 + 12 = 30 bytes, and a width of 300 is stored as the bytes 0x2C then 0x01.
    std::string image(18, '\0');
    image[2] = 2;                                // uncompressed true colour
    image[12] = char(width & 0xFF);
    image[13] = char(width >> 8);
    image[14] = char(height & 0xFF);
    image[15] = char(height >> 8);
    image[16] = 24;
    image.append(size_t(width) * height * 3, char(shade));
    return image;
}

void CPRenderTest::SetUp()
{
    // The back-end type is set first so the renderer made below and started later builds a
    // recording device.
    CPD3DBackend::SetType(EPD3DBackend::Recording);
    g_screenWidth = 640;
    g_screenHeight = 480;
    g_screenBPP = 16;
    g_fullScreen = 0;
    g_frameCounter = 0;
    kernel = new CPKernel;
    kernel->SetWindow(&window);
    materials = new CPMaterialManager;
    render = new CPRender;
}

void CPRenderTest::TearDown()
{
    // A fixture whose test never started the renderer, or failed to, still tears down; Stop runs
    // only on a running one.
    if (render && render->IsRunning())
        render->Stop();
    Drop(render);
    delete materials;
    IPMMObject::DeleteReleasedObjects();
    delete kernel;
    CPD3DBackend::Reset();
    g_screenWidth = 640;
    g_screenHeight = 480;
    g_screenBPP = 16;
    g_fullScreen = 0;
    g_frameCounter = 0;
}

bool CPRenderTest::StartRender() { return render->Start(); }

CPRecordingDevice* CPRenderTest::Recorder() const { return static_cast<CPRecordingDevice*>(render->GetDevice()); }

int CPRenderTest::CountCalls(const std::string& call) const
{
    return int(std::count(Calls().begin(), Calls().end(), call));
}

void CPRenderTest::InstallDemoData() const
{
    for (const char* file : {"Data/Effects/_default.fx", "Data/Effects/error.fx", "Data/Effects/shad.fx",
                             "Data/Textures/error.tga"})
        game.Write(file, ReadGameFile(file));
}

bool CPGLRenderTest::OpenWindow(int width, int height, const char* title)
{
    if (!gl.Open(width, height, title))
        return false;
    kernel->SetWindow(gl.Window());
    return true;
}

void CPGLRenderTest::TearDown()
{
    CPRenderTest::TearDown();
    gl.Close();
}
