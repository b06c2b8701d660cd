// SPAIAttack.h - one attack of an enemy type: a melee strike or the fire attack, from the type's
// attack file (docs/ai-data.md).
#pragma once
#include "platform/steer/Vec3.h"

#include <cstdint>

struct SPAIAttack {
    int32_t firstFrame = -1;                     // animation frame of the first report; -1 none
    int32_t secondFrame = -1;                    // of the second report; -1 none
    Vec3    firstPoint;                          // weapon point / muzzle, in the model's frame
    Vec3    secondPoint;
    Vec3    pushDirection;                       // impulse on the player's car (melee), model frame
    float   pushStrength = 0.0f;
    float   damage = 0.0f;                       // melee only: a shot carries its own
};
