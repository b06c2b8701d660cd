// ArenaFixture.h - the demo's fights as a player meets them: level 1 loaded by the level code,
// the real jeep from "jeep.rdf" parked on open ground, the demo's weapons, and the enemies
// spawned through the AI task as a mission spawns them. Every hit on the car is recorded (a
// recorder stands in as the car's hit listener), and a run measures the hits, the damage, how
// far the parked car was moved and how low it went, at the fixed frame delta.
#pragma once
#include "CreatureRunFixture.h"

#include "physics/PhysicsFixture.h"

#include <string>

class ArenaFixture : public CreatureRunFixture {
protected:
    static constexpr float kRunSeconds = 20.0f;
    static constexpr float kSpawnDistance = 14.0f;   // inside every shooter's fire range
    static constexpr int   kSides = 4;

    struct SPArenaRun {
        int   hits = 0;          // hits on the car
        float damage = 0.0f;     // their sum
        float push = 0.0f;       // the farthest the car's centre moved on the ground
        float lowest = 0.0f;     // the car's lowest height above where it was parked
    };

    void SetUp() override;
    void TearDown() override;

    // Passes of the fixed frame, the animations' clock advanced with them.
    void Steps(int count);
    // The car parked still at the arena's spot, facing east.
    void Park();
    // One enemy of the type spawned kSpawnDistance from the parked car on the side (0 east,
    // 1 south, 2 west, 3 north), fought for kRunSeconds; the enemy is removed afterwards.
    SPArenaRun Fight(const std::string& type, int side);
    // The car armed with the weapon key (its first slot) firing at one enemy of the type from
    // kSpawnDistance: the game seconds until the enemy dies, or -1 when it lives after 30 s.
    float TimeToKill(const std::string& type, const std::string& weapon);
    // The enemies, their shots and effects gone, the car still again.
    void ClearArena();

    CPLevel*                    level = nullptr;
    CPPtr<CPPlayer>             car;
    CPPtr<RecordingEntity>      carHits;
    Vec3                        spot;
};
