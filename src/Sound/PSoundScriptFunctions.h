// PSoundScriptFunctions.h - the sound subsystem's functions of the global-object table.
//
// PlayMusic (name): loads the track "Data\Music\<name>" into the music player with looping on;
// it starts at the player's next frame. A name that is absent or not text (nor a number) is
// ignored. No result.
//
// First game table (sounds, music and their volumes):
//   PlaySpecialSound (name) / PlaySpecialSound3D (name, x, y, z): plays the sound of that name
//     in "Data\Sounds\Sounds.dat" once from its start (a playing one restarts), the 3-D one
//     placed at (x, y, z) standing still. A name the table lacks plays nothing. A name that is
//     not text raises an argument error.
//   StopSounds (): stops and rewinds every cached sound, then stops every live sound.
//   PlayMusicNoLoop (name): "Data\Music\<name>" plays once from now.
//   GetMusicName (): the name last given to the music player.
//   GetSoundVolume / SetSoundVolume (v), GetMusicVolume / SetMusicVolume (v): the
//     "soundVolume" and "musicVolume" settings; setting applies to the live sounds / the music.
#pragma once
#include "script/PScriptFunctions.h"

// Null-terminated; the application assembles it into the global-object table.
extern const SPLuaFunction g_soundScriptFunctions[];
extern const SPLuaFunction g_soundGameFunctions[];
