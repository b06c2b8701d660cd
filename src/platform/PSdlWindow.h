// PSdlWindow.h - the application window on SDL2.
//
// Window events become the shell's window messages: close, minimise and restore as size
// messages, focus as activation, typed text as characters of the game's code page (with the
// control characters Backspace, Tab, Enter and Escape that SDL's text input leaves out).
// Keyboard and mouse events go straight to the input observer, every pump.
#pragma once
#include "platform/IPAppWindow.h"

#include <functional>
#include <memory>

struct SDL_Window;
union SDL_Event;

class CPSdlWindow : public IPAppWindow {
public:
    using InputObserver = std::function<void(const SDL_Event&)>;

    // Null when SDL's video or the window cannot be created (logged).
    static std::unique_ptr<CPSdlWindow> Create(bool windowed, int width, int height, const char* title);
    ~CPSdlWindow() override;

    void* GetNativeHandle() const override { return m_window; }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }

    // Asks SDL for the GL context every window of the game draws with: OpenGL 3.3 core, double
    // buffered, depth 24, stencil 8. Call before creating a window.
    static void RequestGLAttributes();

    // The input layer's hook for keyboard, mouse button, motion and wheel events.
    static void SetInputObserver(InputObserver observer);

protected:
    void PumpEvents() override;
    void PeekEvents() override { PumpEvents(); }

private:
    CPSdlWindow(SDL_Window* window, int width, int height);
    void Translate(const SDL_Event& event);

    SDL_Window* m_window;
    int         m_width;
    int         m_height;
};
