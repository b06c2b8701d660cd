/*
 * Test doubles for the platform: a clock that moves only when told, a window that posts scripted
 * events at given pump numbers, and a platform that installs itself while alive. It records window
 * requests, documents opened and sleeps, and hands out a window prepared beforehand.
 */
#include "support/FakePlatform.h"

#include "platform/PSdlWindow.h"

#include <SDL.h>

bool CPFakeClock::QueryPerformanceFrequency(int64_t* frequency)
{
    *frequency = m_hasCounter ? kFrequency : 0;
    return m_hasCounter;
}

bool CPFakeClock::QueryPerformanceCounter(int64_t* counter)
{
    *counter = m_counter;
    return m_hasCounter;
}

void CPFakeClock::AdvanceSeconds(double seconds)
{
    // The thread's processor time moves here but not in Wait, so a test can tell work apart from
    // waiting.
    Wait(seconds);
    m_threadMicroseconds += static_cast<int64_t>(seconds * 1e6 + 0.5);
}

void CPFakeClock::Wait(double seconds)
{
    // Each clock rounds on its own. Wait(0.0166) adds 16600 counter ticks but 17 ms (16.6 + 0.5 →
    // 17), so the two can drift apart over many calls.
    m_counter += static_cast<int64_t>(seconds * kFrequency + 0.5);
    m_milliseconds += static_cast<uint32_t>(seconds * 1000.0 + 0.5);
}

CPScriptedWindow::CPScriptedWindow(bool withSurface)
{
    if (withSurface && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        CPSdlWindow::RequestGLAttributes();
        m_native = SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // Quitting video here when the window fails keeps init and quit paired, because the
        // destructor quits only when a window exists.
        if (!m_native)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

CPScriptedWindow::~CPScriptedWindow()
{
    if (m_native) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_native));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void CPScriptedWindow::PumpEvents()
{
    // The counter is raised first so that the first pump is 1. That pump's scripted events are
    // posted before the hook runs.
    ++m_pumps;
    auto it = m_script.find(m_pumps);
    if (it != m_script.end())
        for (const SPWindowEvent& event : it->second)
            PostMessage(event);
    if (m_hook)
        m_hook(m_pumps);
}

void CPScriptedWindow::PeekEvents()
{
    ++m_looks;
    if (m_lookHook)
        m_lookHook(m_looks);
}

// Installs this platform and keeps the one it replaced, which the destructor puts back.
CPFakePlatform::CPFakePlatform() : m_previous(SetPlatform(this)) {}

CPFakePlatform::~CPFakePlatform()
{
    SetPlatform(m_previous);
}

CPScriptedWindow* CPFakePlatform::PrepareWindow(bool withSurface)
{
    m_nextWindow.reset(new CPScriptedWindow(withSurface));
    return m_nextWindow.get();
}

std::unique_ptr<IPAppWindow> CPFakePlatform::CreateAppWindow(bool windowed, int width, int height,
                                                             const char* title)
{
    // A null title is recorded as "".
    windowRequests.push_back({windowed, width, height, title ? title : ""});
    if (!m_nextWindow)
        m_nextWindow.reset(new CPScriptedWindow(false));
    // Moving out empties m_nextWindow, so a prepared window is handed out only once.
    return std::move(m_nextWindow);
}

void CPFakePlatform::OpenDocument(const std::string& directory, const std::string& file,
                                  const std::string& parameters)
{
    calls.push_back("open " + directory + "|" + file + "|" + parameters);
}

void CPFakePlatform::Sleep(unsigned milliseconds)
{
    calls.push_back("sleep " + std::to_string(milliseconds));
}

bool CPFakePlatform::GetDesktopSize(int& width, int& height)
{
    // On false, width and height are left as they were.
    if (desktopWidth <= 0 || desktopHeight <= 0)
        return false;
    width = desktopWidth;
    height = desktopHeight;
    return true;
}
