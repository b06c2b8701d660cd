// PDesktopPlatform.h - the real platform: an SDL2 window, the steady clock, and documents
// opened with the desktop's handler through posix_spawnp (an argument vector, never a shell).
#pragma once
#include "platform/IPPlatform.h"

class CPDesktopPlatform : public IPPlatform {
public:
    std::unique_ptr<IPAppWindow> CreateAppWindow(bool windowed, int width, int height,
                                                 const char* title) override;
    IPClock& GetClock() override;
    void OpenDocument(const std::string& directory, const std::string& file,
                      const std::string& parameters) override;
    void Sleep(unsigned milliseconds) override;
    bool GetDesktopSize(int& width, int& height) override;   // the first display's current mode
};
