// SPAIType.h - one enemy type: a line of "Data\ai.dat" with its attack file (docs/ai-data.md).
#pragma once
#include "AI/SPAIAttack.h"
#include "core/PHashMap.h"
#include "platform/steer/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>

// What an enemy copies of its type: everything but life, reference direction and sounds.
struct SPAITypeValues {
    float   despawnRange = 0.0f;                 // the file's value x 3
    float   fireRange = 0.0f;                    // x 1.5
    float   evadeRange = 0.0f;                   // x 1.2
    bool    canFire = false;
    bool    canMelee = false;
    bool    reserved = false;                    // always false
    std::string weapon;                          // shot prototype of the fire attack, or "explosion"
    int32_t meleeCount = 0;                      // melee animations: 1 or 2 (at least 1 when it can strike)
    float   height = 0.0f;                       // of the body's centre above the ground
    float   speed = 0.0f;                        // maximum speed and force of its steering
    float   uprightGain = 0.0f;                  // strength of the righting torque
    std::string bloodEffect;                     // effect prototype spawned at hits
    int32_t reward = 0;                          // money and score when it dies of damage
    SPAIAttack melee1;
    SPAIAttack melee2;
    SPAIAttack fire;
};

struct SPAIType : SPAITypeValues {
    float   life = 0.0f;                         // hit points before the difficulty coefficient
    Vec3    referenceDirection{0.0f, 1.0f, 0.0f}; // model forward, flat and of unit length
    // animation or strike name -> sound name; held by pointer so records can move.
    std::unique_ptr<CPHashMap<std::string>> sounds = std::make_unique<CPHashMap<std::string>>(100);
};

// Copies every pair of from into to (a key already in to gets from's value).
inline void CopySoundMap(const CPHashMap<std::string>& from, CPHashMap<std::string>& to)
{
    for (const auto& pair : from)
        to.Set(pair.first, pair.second);
}
