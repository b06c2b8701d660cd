/*
 * The desktop platform: windows come from SDL, and clocks from the steady clock and per-thread
 * processor time. Documents open through xdg-open, spawned as a child process whose pid is kept
 * until ReapChildren collects it, and the desktop size comes from SDL's first display.
 */
#include "platform/PDesktopPlatform.h"

#include "base/PLog.h"
#include "platform/PPathResolver.h"
#include "platform/PSdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

class CPSteadyClock : public IPClock {
public:
    // Nanosecond ticks: with a frequency of 1e9, GetClockSeconds divides the counter down to
    // seconds, so its millisecond fallback is not taken with this clock.
    bool QueryPerformanceFrequency(int64_t* frequency) override
    {
        *frequency = 1000000000;
        return true;
    }
    bool QueryPerformanceCounter(int64_t* counter) override
    {
        *counter = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch()).count();
        return true;
    }
    uint32_t TimeGetTime() override
    {
        // Truncation to 32 bits makes the count wrap about every 49.7 days.
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch()).count());
    }
    double ThreadSeconds() override
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }
    SPLocalTime GetLocalTime() override
    {
        const std::time_t now = std::time(nullptr);
        std::tm parts{};
        SPLocalTime local;
        // If the conversion fails, the defaults, midnight on 1 January 1970, are answered.
        if (!localtime_r(&now, &parts))
            return local;
        // struct tm counts years from 1900 and months from 0.
        local.year = parts.tm_year + 1900;
        local.month = parts.tm_mon + 1;
        local.day = parts.tm_mday;
        local.hour = parts.tm_hour;
        local.minute = parts.tm_min;
        local.second = parts.tm_sec;
        return local;
    }
};

} // namespace

std::unique_ptr<IPAppWindow> CPDesktopPlatform::CreateAppWindow(bool windowed, int width, int height,
                                                                const char* title)
{
    return CPSdlWindow::Create(windowed, width, height, title);
}

IPClock& CPDesktopPlatform::GetClock()
{
    static CPSteadyClock clock;
    return clock;
}

void CPDesktopPlatform::OpenDocument(const std::string& directory, const std::string& file,
                                     const std::string& parameters)
{
    const std::string name = directory.empty() ? file : directory + "\\" + file;
    std::string path;
    // The backslash-joined name is rejected, with a log line, when the file is empty, is refused
    // by IsAcceptableGamePath, or cannot be resolved to an existing path.
    if (file.empty() || !IsAcceptableGamePath(file) || !ResolveExistingPath(name, path)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::OpenDocument, "OpenDocument: [%s] not found, skipped", name.c_str());
        return;
    }
    if (HasLinkOnPath(path)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::OpenDocument, "OpenDocument: [%s] is reached through a link, skipped", path.c_str());
        return;
    }
    struct stat info;
    // Only a regular file reaches the opener: directories and other kinds of entry are refused
    // here, after the link check.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::OpenDocument, "OpenDocument: [%s] is not a file, skipped", path.c_str());
        return;
    }
    if (!parameters.empty())
        GetLog().Printf(EPLogLevel::Error, EPLogTag::OpenDocument, "OpenDocument: [%s] parameters \"%s\" ignored", path.c_str(), parameters.c_str());
    char opener[] = "xdg-open";
    std::string target = "./" + path;            // never taken for an option of xdg-open
    char* argv[] = {opener, &target[0], nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH for the opener. No shell runs, so the path reaches it as one
    // argument whatever characters it holds.
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::OpenDocument, "OpenDocument: [%s] cannot start xdg-open", path.c_str());
    else
        m_children.push_back(pid);
}

void CPDesktopPlatform::ReapChildren()
{
    // waitpid with WNOHANG answers 0 while a child still runs, which keeps it in the list. It
    // answers the pid once the child is reaped, or -1 on error, and either drops it.
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                    [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; }),
                     m_children.end());
}

void CPDesktopPlatform::Sleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool CPDesktopPlatform::GetDesktopSize(int& width, int& height)
{
    // Starts SDL's video subsystem when nothing has started it yet, then reads display 0 and
    // refuses a non-positive size.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        return false;
    width = mode.w;
    height = mode.h;
    return true;
}
