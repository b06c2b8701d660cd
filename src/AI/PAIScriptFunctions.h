// PAIScriptFunctions.h - the enemies' functions of the first game table: AddEnemy, GetAICount
// and DumpAIInfo, each one call of the AI task (nothing, or a count of 0, without one).
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_aiScriptFunctions[];    // ends with a null name
