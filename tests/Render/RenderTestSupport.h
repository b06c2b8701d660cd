// RenderTestSupport.h - the renderer on the recording device, in a temporary game folder.
//
// The fixture makes the kernel with a window double, the material manager (and with it the
// texture and effect managers) and a not yet started renderer, with a 640 x 480 x 16 windowed
// configuration. The tear-down destroys them in the shell's order and restores the back-end.
#pragma once
#include "support/GameSourceFile.h"
#include "Render/PRender.h"
#include "core/PKernel.h"
#include "platform/IPAppWindow.h"
#include "platform/PSdlWindow.h"
#include "platform/d3d/PD3DBackend.h"
#include "platform/d3d/PRecordingDevice.h"
#include "support/HandleWindow.h"
#include "support/LogCapture.h"
#include "support/OffscreenGL.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CPMaterialManager;

// A point light of that range (the rest zero).
D3DLIGHT9 PointLight(float range = 0.0f);
// An uncompressed 24-bit TGA image of one grey shade.
std::string MakeTga(int width, int height, unsigned char shade = 128);

class CPRenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the renderer; the device it made is Recorder().
    bool StartRender();
    CPRecordingDevice* Recorder() const;
    const std::vector<std::string>& Calls() const { return Recorder()->GetCallLog(); }
    void ClearCalls() const { Recorder()->ClearCallLog(); }
    // Number of log entries equal to call (e.g. "Present()").
    int CountCalls(const std::string& call) const;
    // Copies the demo effects and error texture of the game folder into the test's folder.
    void InstallDemoData() const;
    // Releases what the test holds in ptr and runs the kernel's sweep.
    template <class T> static void Drop(CPPtr<T>& ptr)
    {
        ptr.Reset();
        IPMMObject::DeleteReleasedObjects();
    }

    CPTempDir          game;
    CPLogCapture       log;
    CPHandleWindow     window;
    CPKernel*          kernel = nullptr;
    CPMaterialManager* materials = nullptr;
    CPPtr<CPRender>    render;
};

// The same on OpenGL: an off-screen SDL window of the size the test asks for, which the kernel
// hands to the renderer. The tear-down lets the device go before its window.
class CPGLRenderTest : public CPRenderTest {
protected:
    void TearDown() override;

    // Switches to the OpenGL back-end with a window and screen of that size; false (the test
    // skipped) when the machine has no off-screen window.
    bool OpenWindow(int width, int height, const char* title);
    // Starts the renderer on OpenGL; false (the test skipped) when the machine has no device.
    bool StartGLRender() { return ::StartGLRender(*render); }

    CPOffscreenGL gl;
};
