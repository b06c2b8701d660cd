// The two game tables of script functions: missions, the car, the shop, the interface, options,
// saves and the score table.
#include "script/PScriptFunctions.h"

const SPLuaFunction g_gameFunctions[] = {
    {nullptr, nullptr},
};

const SPLuaFunction g_gameFunctions2[] = {
    {nullptr, nullptr},
};
