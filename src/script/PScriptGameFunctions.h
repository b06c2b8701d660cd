// PScriptGameFunctions.h - the script host's functions of the first game table.
//
//   GetChar (code): a one-character string of the code's low eight bits (code truncated);
//     code 0 (or 256, ...) gives the empty string.
//   StopScript (script): the script (a handle, e.g. its "globalObject") is stopped and removed
//     by the kernel at its next turn. Anything that is not a script is logged and ignored.
//   SaveLog (text): the text (or a number's text) as a log line of level 0, written as it is;
//     dropped once the script has spent its allowance of log lines (PScriptFileCap.h).
//   Execute (folder, file, parameters): the desktop opens the game file (OpenDocument); never a
//     shell. Each argument must be a string (an argument error otherwise).
// GetInt is the global-object table's ToInt under a second name.
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_scriptGameFunctions[];   // ends with a null name
