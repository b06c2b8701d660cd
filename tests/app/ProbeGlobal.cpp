/*
 * Looks up the script named "probe" through the script manager and reads one global from its Lua
 * state, answering "" when there is no manager, script or state.
 */
#include "ProbeGlobal.h"

#include "script/PLuaScript.h"
#include "script/PScriptManager.h"

extern "C" {
#include <lua.h>
}

std::string ProbeGlobal(const char* name)
{
    CPScriptManager* scripts = GetScriptManager();
    const CPPtr<CPLuaScript> probe = scripts ? scripts->GetScript("probe") : CPPtr<CPLuaScript>();
    lua_State* L = probe ? probe->GetState() : nullptr;
    if (!L)
        return std::string();
    lua_getglobal(L, name);
    const std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    // Pops the pushed global so the probe's Lua stack is as it was before.
    lua_pop(L, 1);
    return text;
}
