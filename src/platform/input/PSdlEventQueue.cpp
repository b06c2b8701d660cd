/*
 * Builds SDL key and motion events and pushes them onto SDL's queue, first checking that SDL's
 * event subsystem is running. Each function answers true only when SDL_PushEvent reports that the
 * event was added.
 */
#include "platform/input/PSdlEventQueue.h"

#include "platform/input/PSdlScanCodes.h"

#include <SDL.h>

bool PushSdlKey(BYTE dik, bool down)
{
    const int code = DikToSdlScancode(dik);
    if (code == SDL_SCANCODE_UNKNOWN || !SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.timestamp = SDL_GetTicks();
    event.key.keysym.scancode = static_cast<SDL_Scancode>(code);
    event.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(code));
    // SDL_PushEvent answers 1 when the event is added, 0 when a filter drops it and a negative
    // value on error.
    return SDL_PushEvent(&event) == 1;
}

bool PushSdlMouseMotion(int dx, int dy)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = SDL_GetTicks();
    // Only the relative fields are set; the absolute x and y stay zero from the value
    // initialisation.
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return SDL_PushEvent(&event) == 1;
}
