// PSimpleShot.h - the simple shot (keyword "simple"): a model set down by name that turns to
// face its launch direction, plays its sound and stays, drawn every frame, until the level
// stops (the weapons system's ClearShots). It never moves and never finishes, so every spawn
// clones a new instance.
//
// Parameters (six): model (".rdf" description), side ("enemy" or any other word), speed, damage,
// name, sound. Only the model has an effect; the others are kept and copied to clones.
#pragma once
#include "world/shots/PShot.h"

#include <string>
#include <vector>

class CPSimple : public CPShot {
public:
    static constexpr int kParamCount = 6;

    explicit CPSimple(const std::string& prototypeName) : CPShot(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    // Always true. Rebuilds the node's matrices when the launch turned it, so the model shows
    // the facing; the launch position is not applied.
    bool Update() override;
    // Loads the model (render layer 20) and makes this node a copy of it, then reads the other
    // parameters and the sound. A model that cannot be loaded leaves the node as it was.
    bool Init(const std::vector<std::string>& params) override;
    // The base launch with an empty owner and no extra.
    virtual void Launch3(const Vec3* position, const Vec3* direction, float value);

    float GetSpeed() const { return m_speed; }
    float GetDamage() const { return m_damage; }
    const std::string& GetShotName() const { return m_shotName; }
    bool  IsPlayerShot() const { return m_playerShot; }

private:
    float       m_speed = 0.0f;                  // parameter 3
    float       m_damage = 0.0f;                 // parameter 4
    std::string m_shotName;                      // parameter 5
    bool        m_playerShot = false;            // parameter 2 is not "enemy"
};
