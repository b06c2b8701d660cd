/*
 * Creates the SDL window with the OpenGL attributes the renderer needs, and turns SDL's events
 * into the engine's window messages. PumpEvents drains SDL's queue. It hands each key and mouse
 * event first to one observer shared by every window in the process, then lets Translate post
 * Close, Char, Size and Activate messages. On X11, a lost display connection ends the process at
 * once rather than through exit().
 */
#include "platform/PSdlWindow.h"

#include "base/PLog.h"
#include "platform/PCodePage.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

CPSdlWindow::InputObserver& Observer()
{
    // A function-local static, built on first use. SetInputObserver replaces it for all windows.
    static CPSdlWindow::InputObserver observer;
    return observer;
}

bool IsInputEvent(Uint32 type)
{
    switch (type) {
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

// The control characters a key press types, which SDL's text input does not report.
int ControlCharacter(SDL_Keycode key)
{
    switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB:       return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:  return 13;
    case SDLK_ESCAPE:    return 27;
    default:             return -1;
    }
}

// Xlib's answer to a connection to the display that is lost (the X server ended, the session
// closed): it calls this, then exit(), whose handlers would still talk to the dead connection
// (destroying the window waits for its reply for good). The game ends here instead, saying why.
[[noreturn]] int OnDisplayLost(void*)
{
    // write and _exit are used instead of stdio and exit, so nothing buffered or registered runs.
    // The size minus one leaves out the terminating zero.
    const char text[] = "korsavia: the connection to the display is lost (its X server ended): the game ends\n";
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Window, "WINDOW: the connection to the display is lost (its X server ended): the game ends");
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, sizeof(text) - 1);
    _exit(1);
}

// On X11 (SDL loads Xlib itself, so the game links none): the lost display ends the game.
void EndOnDisplayLost()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    // RTLD_NOLOAD answers a handle only when the library is already loaded, so nothing is loaded
    // here when SDL did not load Xlib.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib)
        return;
    using IOErrorHandler = int (*)(void*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    if (auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler")))
        set(OnDisplayLost);
    dlclose(xlib);                               // SDL's own handle keeps it loaded
}

} // namespace

std::unique_ptr<CPSdlWindow> CPSdlWindow::Create(bool windowed, int width, int height, const char* title)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Window, "WINDOW: SDL video failed: %s", SDL_GetError());
        return nullptr;
    }
    // This runs after the video subsystem starts, since only then is the driver known. The
    // attributes must be requested before the window is created, because they apply to it.
    EndOnDisplayLost();
    RequestGLAttributes();

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (!windowed)
        flags |= SDL_WINDOW_FULLSCREEN;
    const int pos = windowed ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : 0;
    SDL_Window* window = SDL_CreateWindow(title, pos, pos, width, height, flags);
    if (!window) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Window, "WINDOW: cannot create %dx%d window: %s", width, height, SDL_GetError());
        // Balances the SDL_InitSubSystem above, as the destructor does for a window that was made.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_ShowCursor(SDL_DISABLE);                 // the game draws its own cursor
    SDL_StartTextInput();
    return std::unique_ptr<CPSdlWindow>(new CPSdlWindow(window, width, height));
}

void CPSdlWindow::RequestGLAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

CPSdlWindow::CPSdlWindow(SDL_Window* window, int width, int height)
    : m_window(window), m_width(width), m_height(height)
{
}

CPSdlWindow::~CPSdlWindow()
{
    SDL_StopTextInput();
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void CPSdlWindow::SetInputObserver(InputObserver observer)
{
    Observer() = std::move(observer);
}

void CPSdlWindow::PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Key and mouse events reach the observer, when one is set, before Translate. Every event
        // is translated.
        if (IsInputEvent(event.type) && Observer())
            Observer()(event);
        Translate(event);
    }
}

void CPSdlWindow::Translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        PostMessage({EPWindowMessage::Close, 0});
        break;
    case SDL_TEXTINPUT:
        // Each byte of the converted text becomes one Char message. It is cast through unsigned
        // char, so a byte such as 0xDF posts 223, not -33.
        for (char c : Utf8ToCp1251(event.text.text))
            PostMessage({EPWindowMessage::Char, static_cast<unsigned char>(c)});
        break;
    case SDL_KEYDOWN: {
        // Only Backspace, Tab, Return, keypad Enter and Escape post here. Printable keys arrive
        // through SDL_TEXTINPUT, so a letter is not posted twice.
        const int code = ControlCharacter(event.key.keysym.sym);
        if (code >= 0)
            PostMessage({EPWindowMessage::Char, code});
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:        PostMessage({EPWindowMessage::Close, 0}); break;
        case SDL_WINDOWEVENT_MINIMIZED:    PostMessage({EPWindowMessage::Size, kSizeMinimized}); break;
        case SDL_WINDOWEVENT_HIDDEN:       PostMessage({EPWindowMessage::Size, kSizeMaxHide}); break;
        case SDL_WINDOWEVENT_SHOWN:
        // Showing and restoring both post the restored size state.
        case SDL_WINDOWEVENT_RESTORED:     PostMessage({EPWindowMessage::Size, kSizeRestored}); break;
        case SDL_WINDOWEVENT_MAXIMIZED:    PostMessage({EPWindowMessage::Size, kSizeMaximized}); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: PostMessage({EPWindowMessage::Activate, kActivateActive}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:   PostMessage({EPWindowMessage::Activate, kActivateInactive}); break;
        default: break;
        }
        break;
    default:
        break;
    }
}
