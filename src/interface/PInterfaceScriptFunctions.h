// PInterfaceScriptFunctions.h - the interface's script functions.
//
// Interfaces travel to the scripts as handles (light userdata); a null, stale or wrong handle
// makes a function do nothing. Window names compare exactly. Texts read loosely: a string, or a
// number as its text; anything else makes the function do nothing.
//
// Global-object table:
//   LockButton (interface, name): disables the window or button of that name; when it is the
//     element under the cursor it loses its hover look and stops being hot. No result.
//   UnlockButton (interface, name): enables it again. No result.
//
// First game table:
//   CreateInterface (name, layer): a new interface loaded from "Data\Interface\<name>1024.int"
//     for render layers from layer + 200 (layer truncated); it lives until the program ends.
//     Returns its handle.
//   ActivateInterface (interface): activates it at priority 450 (its cursor follows the mouse).
//   UpdateInterface (interface): hands its light to the renderer when it has one and queues it
//     for this frame's drawing; a screen that stays up needs a call every frame.
//   SetWindowVisible (interface, name, visible): shows or hides the window; a button also goes
//     back to normal. Drawn so at the next rebuild of the interface's buffers.
//   SetWindowPosition (interface, name, x, y): moves the window's top-left corner to (x, y)
//     pixels; drawn and hit there from the next rebuild.
//   SetWindowPositionShop (interface, name, x, y): the same at (x - 0.5, y - 0.5).
//   UpdateInterfaceBuffers (interface): rebuilds the quads of its visible windows now.
//   SetText (interface, item, text): lays the text out, unchanged, into the text item.
//
// Second game table:
//   SetCursor (interface, name): hides the current cursor item and shows the named one at the
//     cursor; a name it lacks leaves no cursor item showing. The name must be a string.
//   GetCursor (interface): the name last given to SetCursor (or the first cursor item's).
//   GetWindowPosition (interface, name): the window's x and y; 0, 0 when there is none.
//   InitGameInterface (interface): reads its argument only.
// DeactivateInterface is the scene's DeactivateObject under a second name.
#pragma once
#include "script/PScriptFunctions.h"

// Null-terminated; the application assembles them into the ordered tables.
extern const SPLuaFunction g_interfaceScriptFunctions[];
extern const SPLuaFunction g_interfaceGameFunctions[];
