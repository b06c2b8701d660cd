// PRenderScriptFunctions.h - the renderer's functions for scripts.
//
//   DumpObjects()                    the object census, then the render queue's node counters
//   LoadRenderObject(name, layer)    builds a model from its description; the script owns one
//                                    reference (given back with Release); a null light
//                                    userdata when nothing could be built
//   DrawDynamicObject(object)        the object's visible tree joins this frame's drawing
//   SetFade(level)                   1 shows the screen, 0 blacks it out
//   SetViewCamera(layer, eye x, y, z, target x, y, z [, field of view])
//                                    a perspective camera (z up, near 1, far 500, field of
//                                    view in radians, 1.0471976 by default) for that render
//                                    layer and the layers after it, published as the current
//                                    camera that sprites face
//
// First game table (options and the menus' camera):
//   SetDefaultCamera()               render layer 19 gets a new fixed camera: eye (0, 0, 120.5)
//                                    looking at the origin, up (0, -1, 0), field of view pi/18,
//                                    near 10, far 500
//   GetBrightness() / SetBrightness(v)  the "brightness" setting; values below 0.05 store 0.05.
//                                    Kept for "config.cfg" only: the picture does not change
//   GetCurrentResolution()           the "screenWidth" setting (pixels)
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_renderScriptFunctions[];   // ends with a null name
extern const SPLuaFunction g_renderGameFunctions[];     // ends with a null name
