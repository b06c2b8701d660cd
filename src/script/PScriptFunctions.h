// PScriptFunctions.h - the tables of C functions every script state receives as globals: the
// global-object table (the script host and the scene), then the two game tables. Each table is
// a run of {name, function} pairs ending at the first null name; no name occurs twice.
#pragma once

struct lua_State;
typedef int (*lua_CFunction)(lua_State*);

struct SPLuaFunction {
    const char*   name;
    lua_CFunction function;
};

extern const SPLuaFunction g_globalObjectFunctions[];
extern const SPLuaFunction g_gameFunctions[];
extern const SPLuaFunction g_gameFunctions2[];

// The three tables in registration order.
inline const SPLuaFunction* const* GetScriptFunctionTables()
{
    static const SPLuaFunction* const tables[] = {g_globalObjectFunctions, g_gameFunctions,
                                                  g_gameFunctions2, nullptr};
    return tables;
}
