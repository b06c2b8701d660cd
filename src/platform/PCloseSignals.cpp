#include "platform/PCloseSignals.h"

#include <SDL.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> g_closeSignalled{false};
std::atomic<void (*)()> g_onSignal{nullptr};

void OnCloseSignal(int)
{
    g_closeSignalled.store(true);
    if (void (*onSignal)() = g_onSignal.load())
        onSignal();
}

} // namespace

void InstallCloseSignals(void (*onSignal)())
{
    g_onSignal.store(onSignal);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TakeCloseSignal()
{
    return g_closeSignalled.exchange(false);
}
