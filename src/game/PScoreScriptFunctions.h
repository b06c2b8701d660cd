// PScoreScriptFunctions.h - the score table's functions of the second game table.
//
// AddScore (score): the place 0 to 11 made for the score, or -1 (CPGameData::GetScorePosition).
// GetScore (): the score counter. IsInTable (score): true when above the last line.
// SetScoreLine (name, score, line): writes the line ("noname" becomes the string-table text of
// "noname") and saves the table; a line outside 0 to 11 is ignored (logged); a name that is no
// string raises the Lua argument error.
// GetScoreLine (line): name and score; "" and 0 for a line outside 0 to 11 (logged).
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_scoreScriptFunctions[];    // ends with a null name
