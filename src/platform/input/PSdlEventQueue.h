// PSdlEventQueue.h - key presses and mouse motion put on SDL's event queue, as the system puts
// them there: the window drains them at the next pass of the main loop and they reach the game
// the way a person's keys and mouse do (the input back-end, the devices, the input task).
// Scripts that play the program headless use them (PInputScriptFunctions.h).
#pragma once
#include "base/PWinTypes.h"

// Queues a press (down) or release of the key with the DirectInput scan code; false when no
// SDL key gives that code or SDL's events are not running.
bool PushSdlKey(BYTE dik, bool down);

// Queues a relative mouse motion of (dx, dy) counts; false when SDL's events are not running.
bool PushSdlMouseMotion(int dx, int dy);
