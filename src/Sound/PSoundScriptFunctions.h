// PSoundScriptFunctions.h - the sound subsystem's functions of the global-object table.
//
// PlayMusic (name): loads the track "Data\Music\<name>" into the music player with looping on;
// it starts at the player's next frame. A name that is absent or not text (nor a number) is
// ignored. No result.
#pragma once
#include "script/PScriptFunctions.h"

// Null-terminated; the application assembles it into the global-object table.
extern const SPLuaFunction g_soundScriptFunctions[];
