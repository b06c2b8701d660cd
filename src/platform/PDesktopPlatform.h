// PDesktopPlatform.h - the real platform: an SDL2 window, the steady clock, and documents
// opened with the desktop's handler through posix_spawnp (an argument vector, never a shell),
// whose processes are collected once they end (ReapChildren).
#pragma once
#include "platform/IPPlatform.h"

#include <sys/types.h>
#include <vector>

class CPDesktopPlatform : public IPPlatform {
public:
    std::unique_ptr<IPAppWindow> CreateAppWindow(bool windowed, int width, int height,
                                                 const char* title) override;
    IPClock& GetClock() override;
    void OpenDocument(const std::string& directory, const std::string& file,
                      const std::string& parameters) override;
    void Sleep(unsigned milliseconds) override;
    bool GetDesktopSize(int& width, int& height) override;   // the first display's current mode
    void ReapChildren() override;                // waitpid without waiting, for each opener started

private:
    std::vector<pid_t> m_children;               // openers started and not yet collected
};
