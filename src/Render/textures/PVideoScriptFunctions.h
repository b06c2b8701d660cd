// PVideoScriptFunctions.h - the video player's functions of the game's script tables.
//
// PlayVideo (file name relative to "Data\Video"): prepares the video in the player (a failure
// is logged and otherwise ignored), sets the player's priority to 400 and adds it to the kernel,
// which starts it; a video already playing is replaced and starts from its beginning. A name
// that is absent or not text (nor a number) is ignored. No result.
// StopVideo (no arguments): stops the player; no "video_end" is sent. No result.
#pragma once
#include "script/PScriptFunctions.h"

// Null-terminated; the application assembles it into the game's tables.
extern const SPLuaFunction g_videoScriptFunctions[];
