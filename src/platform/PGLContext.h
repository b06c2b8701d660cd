// PGLContext.h - an OpenGL context on the application window.
#pragma once
#include <memory>

class IPAppWindow;

class CPGLContext {
public:
    // Null (logged) when the window has no native surface or GL cannot start on it.
    static std::unique_ptr<CPGLContext> Create(IPAppWindow* window);
    ~CPGLContext();

    void ClearAndPresent();                      // a black frame

private:
    CPGLContext(void* window, void* context) : m_window(window), m_context(context) {}
    void* m_window;                              // SDL_Window*
    void* m_context;                             // SDL_GLContext
};
