// PGameInterfaceScriptFunctions.h - the script functions that join the interfaces with the
// game's data, the level and the car.
//
// First game table:
//   SetTextString (interface, item, key): lays the string table's text of the key out into the
//     text item. The key is looked up first, so an absent key joins the table (empty) even
//     when the item does not exist.
//   GetString (key): the string table's text of the key; "" (and the key joins the table)
//     when absent.
//   GetActionNames (): count, {key names}, {labels} of the bindings in action order, in their
//     display forms ("undefined", "Space" and "Enter" show the string table's "undefined",
//     "space" and "enter").
// Second game table:
//   UpdateScore (interface, score): the text item "score" shows the score as "%05d".
//   UpdateTime (interface): with a level, the text item "time" shows the time left as
//     "mm:ss" ("00:00" once it has run out); then the quads are rebuilt.
//   EngineState (interface, on): shows or hides the window named after the fitted engine.
//   UpdateGameInterface (interface): the head-up display (game/PGameInterface.h).
// Beyond the tables:
//   GetCheckpointArrow (): the checkpoint arrow's turn as last shown, nil while it is not lit.
// A null, stale or wrong interface makes each do nothing.
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_gameInterfaceScriptFunctions[];   // ends with a null name
