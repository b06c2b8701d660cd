// PScriptHostFunctions.h - the script host's functions of the global-object table.
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_scriptHostFunctions[];     // ends with a null name
