// PEmp.h - the EMP blast (keyword "emp"): a model placed at a point that, at its launch, damages
// every object the level finds within its radius, (radius - distance) x damage factor and never
// below 0, each hit raising the "damage" event of the object's script (also at amount 0, for an
// object whose centre lies beyond the radius). It pushes nothing. It then plays its model's
// animation "exp" once at 1.5 times its speed and shines a point light of 20 x its colour
// (attenuation 0.5 a unit, range 30 x radius, half the launch direction beyond the blast point),
// undimmed, every frame until its lifetime has passed.
//
// Parameters (six): model (".rdf" added); damage factor; light colour r,g,b; radius; lifetime;
// sound. Without a level the launch skips the blast and the update finishes at once.
#pragma once
#include "platform/d3d/PD3D9.h"
#include "world/shots/PShot.h"

#include <string>
#include <vector>

class CPEmp : public CPShot {
public:
    static constexpr int   kParamCount = 6;
    static constexpr float kColourScale = 20.0f;
    static constexpr float kRangeScale = 30.0f;
    static constexpr float kAttenuation = 0.5f;
    static constexpr float kAnimationSpeed = 1.5f;
    static constexpr const char* kAnimation = "exp";

    explicit CPEmp(const std::string& prototypeName);

    CPPtr<CPShot> Clone() override;
    // Adds the light (fewer than 30 queued), advances the timer; true while it does not exceed
    // the lifetime. False at once without a level.
    bool Update() override;
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    float GetDamageFactor() const { return m_damageFactor; }
    float GetRadius() const { return m_radius; }
    float GetLifetime() const { return m_lifetime; }
    float GetTimer() const { return m_timer; }
    const D3DLIGHT9& GetLight() const { return m_light; }

private:
    void Blast(const Vec3& p);

    float     m_damageFactor = 0.0f;
    float     m_baseColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    D3DLIGHT9 m_light = {};
    float     m_timer = 0.0f;
    float     m_lifetime = 0.0f;
    float     m_radius = 0.0f;
};
