// PRocketBase.h - what the two rockets share: one parameter list, the fields it fills, the trail
// of particles they leave and the report of a hit.
//
// The ballistic rocket (PRocket.h) and the guided one (PSRocket.h) both carry a model loaded
// from an ".rdf" description, fly on a flight time that runs at twice the frame time, emit a
// trail particle every trail interval of flight time, and end in an explosion spawned by name.
// A hit is reported to the script receiving the hit object's events as "shot" with the hit
// owner's and hit node's handles and the damage ("<owner>,<node>,<damage>"), the hit owner's AI
// entity is alerted, and the explosion (which does the damage) spawns where the query ended.
//
// Parameters (eleven): model (".rdf"), side ("enemy" or any other word), speed, damage,
// explosion (a weapons.dat name), trail particle type, trail size 1 (start size), trail size 3
// (life in seconds), trail interval (flight-time seconds; 0 or below: no trail), look-ahead
// (units added to each frame's query), sound.
//
// Nothing is allocated in flight: the trail's particle description is kept and only moved.
#pragma once
#include "Render/particles/SPParticle.h"
#include "scene/PLevelQuery.h"
#include "world/shots/PShot.h"

#include <string>
#include <vector>

class CPRocketBase : public CPShot {
public:
    static constexpr int   kParamCount = 11;
    static constexpr float kTimeRate = 2.0f;     // flight-time seconds per frame second
    static constexpr float kTrailSlack = 1e-4f;  // share of the interval forgiven to rounding

    explicit CPRocketBase(const std::string& prototypeName);

    // Loads the model (render layer 20) and makes this node a copy of it, reads the values,
    // then the sound.
    bool Init(const std::vector<std::string>& params) override;

    float GetSpeed() const { return m_speed; }
    float GetDamage() const { return m_damage; }
    bool  IsPlayerShot() const { return m_playerShot; }
    const std::string& GetExplosion() const { return m_explosion; }
    std::vector<std::string> ListSpawnedNames() const override { return {m_explosion}; }
    const std::string& GetTrailType() const { return m_trail.type; }
    float GetTrailInterval() const { return m_trailInterval; }
    float GetLookAhead() const { return m_lookAhead; }
    float GetFlightTime() const { return m_flightTime; }

protected:
    // The clone's share: the prototype's speed, damage, explosion, side, look-ahead and trail.
    void CopyRocketFields(CPRocketBase& clone) const;
    // The launch's share: flight time and last trail time 0, the damage replaced by a value of
    // 0 or more.
    void ResetFlight(float value);
    // The flight time of the next trail particle that is due (the last trail time, which then
    // moves on by one interval); false when none is due or the interval is 0 or below.
    bool NextTrailTime(float* time);
    // One trail particle at position.
    void EmitTrail(const Vec3& position);
    // Turns the node to face the direction (the shots' facing rule).
    void Face(const Vec3& direction);
    // The hit's report: "shot" to the hit owner's receiver (when it has one), its AI entity
    // alerted, the explosion spawned at the query's end point facing the direction field.
    void ReportHit(const SPLevelQuery& query);
    // The explosion spawned at position facing along direction, with the launch value.
    void Explode(const Vec3& position, const Vec3& direction);

    float          m_speed = 0.0f;               // units per second
    float          m_damage = 0.0f;              // sent with "shot"
    std::string    m_explosion;                  // weapons.dat name spawned at the end
    bool           m_playerShot = true;
    float          m_flightTime = 0.0f;          // t: runs at twice the frame time
    float          m_lookAhead = 0.0f;
    float          m_trailInterval = 0.0f;       // flight time between two trail particles
    float          m_lastTrailTime = 0.0f;       // tau: flight time of the last trail particle
    SPParticleDesc m_trail;                      // type, start size, life, fade; moved per particle
};
