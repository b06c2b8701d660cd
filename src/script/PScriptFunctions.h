// PScriptFunctions.h - the tables of C functions every script state receives as globals.
//
// Each subsystem exports its own functions as a table of {name, function} pairs ending at the
// first null name (for example g_scriptHostFunctions, g_sceneScriptFunctions). The application
// assembles the four ordered tables the scripts see (the global-object table, the two game
// tables, then the functions this game adds beyond them) and installs them here once, before
// the first script loads; every state made afterwards registers them in order.
#pragma once
#include <vector>

struct lua_State;
typedef int (*lua_CFunction)(lua_State*);

// How a function's time counts in the calling script's step (PScriptBudget.h).
enum class EPCallTime : unsigned char {
    Own,                                         // its processor time is the step's
    Loading,                                     // loads a level, a screen or a save or writes a
                                                 // file: counted by number, not by time
};

struct SPLuaFunction {
    const char*   name;
    lua_CFunction function;
    EPCallTime    time = EPCallTime::Own;
};

using SPLuaFunctionTable = std::vector<SPLuaFunction>;   // no null entry

// Replaces the installed tables; states made before keep what they registered.
void SetScriptFunctionTables(std::vector<SPLuaFunctionTable> tables);
// The installed tables in registration order; empty until installed.
const std::vector<SPLuaFunctionTable>& GetScriptFunctionTables();
