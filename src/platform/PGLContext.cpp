/*
 * Creates an OpenGL context on the SDL window behind an application window and presents black
 * frames on it. The context is deleted with the object.
 */
#include "platform/PGLContext.h"

#include "core/PLog.h"
#include "platform/IPAppWindow.h"

#include <SDL.h>
#include <SDL_opengl.h>

std::unique_ptr<CPGLContext> CPGLContext::Create(IPAppWindow* window)
{
    SDL_Window* native = window ? static_cast<SDL_Window*>(window->GetNativeHandle()) : nullptr;
    if (!native) {
        GetLog().Printf(0, "GL: no window to draw in");
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(native);
    if (!context) {
        GetLog().Printf(0, "GL: cannot create a context: %s", SDL_GetError());
        return nullptr;
    }
    // The window is not owned here. It must outlive this object, since ClearAndPresent swaps it.
    return std::unique_ptr<CPGLContext>(new CPGLContext(native, context));
}

CPGLContext::~CPGLContext()
{
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

void CPGLContext::ClearAndPresent()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
}
