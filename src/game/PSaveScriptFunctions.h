// PSaveScriptFunctions.h - the save games' functions of the first game table (PSaveGame.h).
//
// SaveGame (file name): writes "DATA\Saves\<name>". LoadGame (file name): reads it back into the
// game data. Both take a loose text; a name that is no bare file name is refused (logged).
// GetSaves (): 13 and {title of slot 1, ..., title of slot 13}, "" for a slot that cannot load.
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_saveScriptFunctions[];     // ends with a null name
