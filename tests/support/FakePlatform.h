// FakePlatform.h - the platform double: a scripted window, a settable clock and a recorder in
// place of the shell's "open". Installed while it lives.
#pragma once
#include "platform/IPPlatform.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A clock whose readings the test sets; with the counter switched off only the millisecond
// clock answers. The local time stands at 14:07 on 13/12/2026 until set. The thread's processor
// time moves with AdvanceSeconds (the thread works) and stands through Wait.
class CPFakeClock : public IPClock {
public:
    bool QueryPerformanceFrequency(int64_t* frequency) override;
    bool QueryPerformanceCounter(int64_t* counter) override;
    uint32_t TimeGetTime() override { return m_milliseconds; }
    double ThreadSeconds() override { return double(m_threadMicroseconds) / 1e6; }
    SPLocalTime GetLocalTime() override { return m_localTime; }
    void SetLocalTime(const SPLocalTime& time) { m_localTime = time; }

    void SetHasCounter(bool has) { m_hasCounter = has; }
    void AdvanceSeconds(double seconds);          // moves every clock
    void Wait(double seconds);                    // moves the real time only

    static constexpr int64_t kFrequency = 1000000;

private:
    bool     m_hasCounter = true;
    int64_t  m_counter = 5000000;
    uint32_t m_milliseconds = 5000;
    int64_t  m_threadMicroseconds = 2000000;
    SPLocalTime m_localTime = {2026, 12, 13, 14, 7, 0};
};

// A window whose messages come from a script: events posted at given pump numbers (the first
// pump is 1), and optional hooks run at every pump and at every look between pumps
// (LookForClose, the first look is 1). With a surface it also opens a hidden real SDL window so
// a renderer can draw.
class CPScriptedWindow : public IPAppWindow {
public:
    using PumpHook = std::function<void(int pump)>;

    explicit CPScriptedWindow(bool withSurface);
    ~CPScriptedWindow() override;

    void* GetNativeHandle() const override { return m_native; }
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }

    void At(int pump, SPWindowEvent event) { m_script[pump].push_back(event); }
    void OnPump(PumpHook hook) { m_hook = std::move(hook); }
    void OnLook(PumpHook hook) { m_lookHook = std::move(hook); }
    int  PumpCount() const { return m_pumps; }

protected:
    void PumpEvents() override;
    void PeekEvents() override;

private:
    void* m_native = nullptr;                    // SDL_Window* or null
    int   m_pumps = 0;
    std::map<int, std::vector<SPWindowEvent>> m_script;
    PumpHook m_hook;
    int      m_looks = 0;
    PumpHook m_lookHook;
};

class CPFakePlatform : public IPPlatform {
public:
    CPFakePlatform();                            // installs itself
    ~CPFakePlatform() override;                  // restores the previous platform

    std::unique_ptr<IPAppWindow> CreateAppWindow(bool windowed, int width, int height,
                                                 const char* title) override;
    IPClock& GetClock() override { return m_clock; }
    void OpenDocument(const std::string& directory, const std::string& file,
                      const std::string& parameters) override;
    void Sleep(unsigned milliseconds) override;
    // The desktop's size as set in desktopWidth and desktopHeight; false while they are 0.
    bool GetDesktopSize(int& width, int& height) override;

    CPFakeClock& Clock() { return m_clock; }
    // The next window CreateAppWindow hands out (taken once); without one it makes a plain
    // scripted window without surface.
    CPScriptedWindow* PrepareWindow(bool withSurface);

    struct SPWindowRequest { bool windowed; int width; int height; std::string title; };
    std::vector<SPWindowRequest> windowRequests;
    std::vector<std::string>     calls;          // "open <dir>|<file>|<params>", "sleep <ms>"
    int desktopWidth = 0, desktopHeight = 0;

private:
    CPFakeClock                       m_clock;
    std::unique_ptr<CPScriptedWindow> m_nextWindow;
    IPPlatform*                       m_previous;
};
