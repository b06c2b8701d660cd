// OffscreenGL.h - the pixel tests' OpenGL set-up: the device back-end switched to OpenGL, the
// screen sized, and a hidden SDL window of that size (Mesa off-screen without a display) for the
// kernel to hand to the renderer. A machine that cannot make one skips the test rather than
// failing it.
#pragma once
#include "platform/PSdlWindow.h"

#include <memory>

class CPRender;

class CPOffscreenGL {
public:
    // Switches to OpenGL at width x height (windowed) and opens the window (Window(), for the
    // kernel); false, with the test marked skipped, when no off-screen window can be made.
    bool Open(int width, int height, const char* title);
    // Closes the window and restores the recording back-end and the 640 x 480 screen; call once
    // the device made for the window is gone.
    void Close();

    CPSdlWindow* Window() const { return m_window.get(); }

private:
    std::unique_ptr<CPSdlWindow> m_window;
};

// Starts render on the OpenGL back-end; false, with the test marked skipped, when the machine
// offers no OpenGL 3.3 device.
bool StartGLRender(CPRender& render);
