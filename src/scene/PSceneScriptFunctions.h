// PSceneScriptFunctions.h - the scene's functions of the global-object table.
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_sceneScriptFunctions[];    // ends with a null name
