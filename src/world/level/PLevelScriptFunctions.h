// PLevelScriptFunctions.h - the level's functions of the game tables: the level's life, the
// chase camera, the car's throttle and aim, rays, shots by name, the checkpoints, and the
// positions scripts steer and aim by (the shown checkpoint, the nearest enemy, a picked enemy,
// a point on screen).
//
// Each is one call of the current level (CPLevel::GetInstance) or the weapons system. InitLevel
// answers whether the level loaded (false: its file could not be read, or memory ran out and
// there is no level) and StartLevel whether it started, so a script never shows a level that
// is not there. Without a level the level, camera and checkpoint functions do nothing
// (StartLevel, answering false, and StopLevel say so in the log), GetPlayerPosition answers
// 0, 0, CrossPlayerRay false and the unit direction, CrossInterfaceRay false, a null object and
// 0, 0, 0, the positions nil.
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_levelScriptFunctions[];    // ends with a null name
