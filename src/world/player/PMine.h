// PMine.h - a mine (keyword "mine") that the player's car drops behind itself: a physics body
// that falls and rolls, casts a shadow and goes off as soon as an enemy (an object with an AI
// entity) is within its trigger radius; the car and other objects never set it off. A mine
// nobody triggers disappears when its lifetime has run out, exploding only as a timer mine.
// Every end takes the body out of play and out of the physics world.
//
// The model is the prototype name with ".rdf" (with a physics block); the trigger radius comes
// from the mine table record of the same name (Data\m_info.dat). A prototype without a record
// gets radius 0 (logged at load): it never goes off and only expires. A model without physic
// data skips the body steps and lies where it was dropped.
//
// Parameters (four): explosion prototype name; lifetime (seconds); "timer" for a timer mine, any
// other word for an ordinary one; sound (read but never played: the launch plays nothing).
#pragma once
#include "gamedata/SPPartInfo.h"
#include "world/shots/PShot.h"

#include <string>
#include <vector>

class CPMine : public CPShot {
public:
    static constexpr int   kParamCount = 4;
    static constexpr float kThrowScale = 3.0f;   // impulse = this x the drop direction
    static constexpr float kTriggerUpward = 5.0f;
    static constexpr const char* kTimerWord = "timer";

    explicit CPMine(const std::string& prototypeName) : CPShot(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    // The lifetime (a timer mine explodes pointing up), then the shadow and the trigger test;
    // false when the mine has gone off or expired.
    bool Update() override;
    bool Init(const std::vector<std::string>& params) override;
    // Drops the mine at the position, upright, with its body in the physics world and an impulse
    // of 3 x direction at the drop point. No base launch: no sound, the launch value stays.
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    const SPMineInfo& GetMineInfo() const { return m_mine; }
    float GetTriggerRadius() const { return m_mine.triggerRadius; }
    const std::string& GetExplosionName() const { return m_explosion; }
    std::vector<std::string> ListSpawnedNames() const override { return {m_explosion}; }
    float GetLifetime() const { return m_lifetime; }
    float GetElapsed() const { return m_elapsed; }
    bool  IsTimerMine() const { return m_timer; }

private:
    bool Finish(const char* explosionOrNull, float upward);
    bool EnemyNear();

    SPMineInfo  m_mine;                          // radius 0 without a record
    std::string m_explosion;
    float       m_lifetime = 0.0f;
    float       m_elapsed = 0.0f;
    bool        m_timer = false;
};
