// PInputScriptFunctions.h - the input task's functions of the first game table: the mouse
// setting and the key bindings of the options screen.
//
//   GetMouse () / SetMouse (v): the "mouse" setting; the cursor moves by the mouse's motion
//     x (v + 1) from the input task's next step.
//   SetAssignKey (): the next key released goes to the scripts of the category "interface" as
//     "key_assign" with its name, instead of acting.
//   SetAction (label, key name): the action labelled so takes the key; the action that held
//     it loses it. Texts holding a line break or a zero byte are refused (logged): they would
//     break "Actions.cfg".
//   SetActions (enabled): bound keys send "key_action" only while enabled; the frame delta of
//     this frame becomes 0.
//   SaveActions (): writes "Actions.cfg" and loads the bindings back from it.
//   PressKey (key name, down) / MoveMouse (dx, dy): a key pressed or let go, the mouse moved,
//     put where the system puts them (PSdlEventQueue.h), for scripts that play the game.
//   GetCursorPosition (): the cursor the player sees, in the window's pixels.
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_inputGameFunctions[];   // ends with a null name
