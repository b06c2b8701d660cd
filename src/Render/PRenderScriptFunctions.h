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
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_renderScriptFunctions[];   // ends with a null name
