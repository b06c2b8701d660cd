// PPlayerCar.h - the player's car as the physics world sees it (for ramming damage).
//
// The level backs it with its player object; with no source set, or between levels, there is
// no car and nothing is rammed.
#pragma once
#include "core/PPtr.h"
#include "scene/PGameObject.h"

#include <functional>

using PlayerCarSource = std::function<CPPtr<CPGameObject>()>;

// Replaces the source (an empty one: no car).
void SetPlayerCarSource(PlayerCarSource source);
// The car, or null.
CPPtr<CPGameObject> GetPlayerCar();
