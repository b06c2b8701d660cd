// IPPlatform.h - the operating-system services of the shell, behind one seam so tests can run
// the whole start-up and shut-down with a scripted window, a settable clock and a recorder in
// place of the shell's "open".
#pragma once
#include "platform/IPAppWindow.h"
#include "platform/IPClock.h"

#include <memory>
#include <string>

class IPPlatform {
public:
    virtual ~IPPlatform() = default;

    // The application window: windowed (framed, resizable) or full screen, of the given size,
    // shown at once. Null when it cannot be created.
    virtual std::unique_ptr<IPAppWindow> CreateAppWindow(bool windowed, int width, int height,
                                                         const char* title) = 0;
    virtual IPClock& GetClock() = 0;
    // Opens the file (a document, with the desktop's handler) from the directory; never runs a
    // shell. A missing file is logged and skipped.
    virtual void OpenDocument(const std::string& directory, const std::string& file,
                              const std::string& parameters) = 0;
    virtual void Sleep(unsigned milliseconds) = 0;
    // The size of the desktop the window opens on, in pixels; false when it is not known.
    virtual bool GetDesktopSize(int& width, int& height) { return false; }
    // Collects the programs OpenDocument started that have ended, without waiting for the others
    // (the kernel calls it every pass), so none lingers as a zombie.
    virtual void ReapChildren() {}
};

// The platform in use: the desktop one unless a test installed another.
IPPlatform& GetPlatform();
// Installs a platform (null restores the desktop); answers the previous override or null.
IPPlatform* SetPlatform(IPPlatform* platform);
// The platform's clock in seconds: its high-resolution counter, or the millisecond clock (which
// wraps after 49 days) where there is none. For measuring spans of real time, not a time of day.
double GetClockSeconds();
// The processor time the calling thread has run, in seconds (the platform clock's ThreadSeconds).
double GetThreadClockSeconds();
