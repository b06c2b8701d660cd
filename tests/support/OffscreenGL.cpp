/*
 * Points the D3D backend at OpenGL and the screen-size globals at the given size, then creates an
 * off-screen SDL window. Close undoes this and restores 640 x 480. When no window or no OpenGL 3.3
 * device is available, the current test is skipped.
 */
#include "support/OffscreenGL.h"

#include "Render/PRender.h"
#include "core/PConfig.h"
#include "platform/d3d/PD3DBackend.h"

#include <gtest/gtest.h>

bool CPOffscreenGL::Open(int width, int height, const char* title)
{
    CPD3DBackend::SetType(EPD3DBackend::OpenGL);
    g_screenWidth = width;
    g_screenHeight = height;
    g_fullScreen = 0;
    m_window = CPSdlWindow::Create(true, width, height, title);
    if (!m_window) {
        // GTEST_SKIP returns from the function that holds it, so it sits in a lambda, and the
        // false return tells the caller to stop.
        [] { GTEST_SKIP() << "no off-screen SDL window on this machine"; }();
        return false;
    }
    return true;
}

void CPOffscreenGL::Close()
{
    m_window.reset();
    CPD3DBackend::Reset();
    g_screenWidth = 640;
    g_screenHeight = 480;
}

bool StartGLRender(CPRender& render)
{
    if (render.Start())
        return true;
    [] { GTEST_SKIP() << "no OpenGL 3.3 device on this machine"; }();
    return false;
}
