// PPlayer.h - the player's armed jeep: a scene node named "PLAYER" with its body, controller,
// weapons, mines, engine and health.
//
// (The start-up shape only: the level and the weapons refer to it; its record and its frame step
// come with the car's own part of the game.)
#pragma once
#include "scene/PGameObject.h"

class CPPlayer : public CPGameObject {
public:
    CPPlayer() : CPGameObject("PLAYER") {}
};
