#include "platform/PCloseSignals.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> g_closeSignalled{false};
std::atomic<int> g_signals{0};                   // close signals that came, all told
std::atomic<void (*)()> g_onSignal{nullptr};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_firstByWindow{false};        // the first close was the window's: its step is ended
sem_t g_firstSignal;                             // posted by the first one: the watchdog's start

// Writes text to standard error and ends the process, without allocating or taking a lock
// that the stuck thread may hold (the log's): async-signal-safe.
void SayAndEnd(const char* text)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    _exit(1);
}

void OnCloseSignal(int)
{
    if (g_signals.fetch_add(1) > 0)
        SayAndEnd("korsavia: a second close signal came while the game was closing: it ends now\n");
    g_closeSignalled.store(true);
    sem_post(&g_firstSignal);
}

// Waits for the first signal, ends the work that holds the frame, then gives the close
// kCloseWatchdogSeconds. onSignal runs here, not in the handler: the signal may have come to the
// thread that waits (a script's read of a pipe), whose handler, installed with SA_RESTART,
// resumes the wait; onSignal's own signal to it, from here, ends the wait.
void Watchdog()
{
    while (sem_wait(&g_firstSignal) != 0 && errno == EINTR) {
    }
    if (void (*onSignal)() = g_onSignal.load(); onSignal && !g_firstByWindow.load())
        onSignal();
    timespec rest{kCloseWatchdogSeconds, 0};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
    SayAndEnd("korsavia: the game did not close within 10 s of the close signal: it ends now\n");
}

} // namespace

void InstallCloseSignals(void (*onSignal)())
{
    static_assert(kCloseWatchdogSeconds == 10, "the watchdog's line names the seconds");
    g_onSignal.store(onSignal);
    static const bool started = [] {
        sem_init(&g_firstSignal, 0, 0);
        std::thread(Watchdog).detach();
        return true;
    }();
    (void)started;
    g_installed.store(true);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool TakeCloseSignal()
{
    return g_closeSignalled.exchange(false);
}

void StartCloseWatchdog()
{
    if (!g_installed.load() || g_signals.fetch_add(1) > 0)
        return;
    g_firstByWindow.store(true);
    sem_post(&g_firstSignal);
}
