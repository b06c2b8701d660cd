// PSparks.h - sparks (keyword "sparks"): at its launch a cone of particles is thrown around the
// launch direction and falls under gravity; nothing stays alive, the first update answers false
// and the object goes back to its pool in that frame.
//
// Each particle: lifetime U(1.0, 1.4) x lifetime, azimuth (Rand() mod 360) degrees, polar angle
// U(0, 1) x cone angle, speed U(1.0, 1.4) x speed (drawn in that order); the velocity is turned
// from +Z onto the normalised launch direction; acceleration (0, 0, -9), start size = size.
//
// Parameters (eight): particle type, count, size, speed, cone angle (degrees), fade (non-zero
// integer = on), lifetime, sound.
#pragma once
#include "world/shots/PShot.h"

#include <string>
#include <vector>

class CPSparks : public CPShot {
public:
    static constexpr int   kParamCount = 8;
    static constexpr float kGravity = -9.0f;

    explicit CPSparks(const std::string& prototypeName) : CPShot(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    bool Update() override { return false; }
    bool Init(const std::vector<std::string>& params) override;
    // The base launch (sound), then the burst. A count of 0 or less emits nothing.
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    int   GetCount() const { return m_count; }
    float GetConeAngle() const { return m_coneAngle; }

private:
    std::string m_particleType;
    int         m_count = 0;
    float       m_size = 0.0f;
    float       m_speed = 0.0f;
    float       m_coneAngle = 0.0f;              // degrees
    bool        m_fade = false;
    float       m_lifetime = 0.0f;
};
