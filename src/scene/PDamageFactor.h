// PDamageFactor.h - the player's damage multiplier.
//
// The player's "damage" equipment sets it; every hit that reaches an AI entity through a scene
// node is multiplied by it. 1.0 until equipment changes it.
#pragma once

inline float g_damageFactor = 1.0f;
