// PCarScriptFunctions.h - the player's car's functions of the second game table.
//
// Functions taking a car act only on the current level's player car: nil (or a null object)
// does nothing, any other object is logged and refused.
// PlayerShot (): sets the level's fire request (nothing without a level).
// GetPlayerDirection (): the level's heading wrapped into [0, 2 pi] (exactly 2 pi stays); 0
// without a level.
// GetMoveDirection (x, y): the heading h whose direction (sin h, -cos h) points along (x, y),
// both cut to integers, wrapped into [0, 2 pi].
// GetRotateDirection (a, b, x, y): the steering angle from the level's heading, read by the same
// quarter-turn rule as (sin h, -cos h), towards (x, y), and whether the direction lies behind
// (the angle then turns the car's back towards it); below 0.01 the angle is 0. a and b unused.
// GetPlayerHealth (): the car's health and its maximum; nothing without a car.
// GetPlayerSpeed (): the car's speed over the ground in the last frame (world units a second,
// CPPlayer::GetGroundSpeed); 0 without a car. The one measure the scripts take it by.
// DamagePlayer (car, amount): alive; true without a car. KillPlayer (car).
// SetCurrentWeapon (car, name): the car's node of that name (searched through its tree) becomes
// its weapon node, none when it has none; the name must be a string.
// SetPrevWeapon (car), SetNextWeapon (car): steps the weapon slot.
// SetShot (car, on): the fire trigger, on only with a slot selected and the weapon not
// recharging; with the flame thrower a burst comes at once.
// SetMineShot (car, on): the mine trigger, on only with a mine fitted and not recharging.
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_carScriptFunctions[];      // ends with a null name

// The angle rules of GetMoveDirection and GetRotateDirection, for the scripts' steering.
float WrapHeading(float angle);                          // into [0, 2 pi]
float MoveDirection(int x, int y);
float RotateDirection(float heading, int x, int y, bool& reversed);
