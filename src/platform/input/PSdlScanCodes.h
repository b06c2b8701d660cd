// PSdlScanCodes.h - SDL2 scan codes to DirectInput scan codes.
//
// Both name physical key positions, so the table holds whatever layout the player uses. It
// keeps apart what the game tells apart: the numeric pad from the arrows and the editing block
// (numeric pad 8 is 0x48, the up arrow 0xC8), and the left modifiers from the right ones
// (left control 0x1D, right control 0x9D). Keys DirectInput knows beyond 0xD3 (the system,
// media and browser keys) get their DirectInput codes too; the key-name table calls those
// "undefined".
#pragma once
#include "base/PWinTypes.h"

// The DirectInput code of an SDL scan code (SDL_Scancode); 0 for a key DirectInput does not
// have and for values outside SDL's range.
BYTE SdlScancodeToDik(int sdlScancode);

// The first SDL scan code of the table that gives the DirectInput code (the main keyboard's
// key before another that shares the code); 0 (SDL_SCANCODE_UNKNOWN) for a code no key gives.
int DikToSdlScancode(BYTE dik);
