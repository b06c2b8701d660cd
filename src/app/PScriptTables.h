// PScriptTables.h - the four ordered tables of script functions, assembled from what each
// subsystem exports.
//
// The order is the scripts' contract: the global-object table first, then the two game tables,
// then the table of what this game adds beyond them (positions for steering and aiming, the
// car's health, screenshots, the start-up clock), each in the order written in PScriptTables.cpp. A slot may register a function under another
// name than the one its subsystem exports (the game tables' aliases). A slot whose function no
// subsystem exports yet is left out.
#pragma once
#include "script/PScriptFunctions.h"

#include <string>
#include <vector>

// The four tables in registration order.
std::vector<SPLuaFunctionTable> BuildScriptFunctionTables();

// Exported functions that no slot places (empty when the tables are complete).
std::vector<std::string> FindUnplacedScriptFunctions();
