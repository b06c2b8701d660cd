// PPhysicsScriptFunctions.h - the physics' functions of the second game table.
//
// IsRigid (object): true when the object has physic data with a rigid body.
// Jump (object, x, y, z): pushes the object's rigid body with the impulse 3 (x, y, z) through
// its centre; nothing for an object without one.
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_physicsScriptFunctions[];  // ends with a null name

constexpr float kJumpImpulseScale = 3.0f;
