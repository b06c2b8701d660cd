// PGib1.h - a flying piece that leaves ground spots (keyword "gib1"): thrown like "gib" (PGib.h),
// but raised at its launch so that its box's bottom is not below z = 0, and instead of a trail
// child it lays one spot of its spot type every spot interval while its node is not below z = 0
// (frame Rand() mod frame count, size U(1, 1.2) x spot size, life U(1, 1.2) x spot lifetime).
// A frame count below 1 counts as 1. A model without physics data skips the physics steps.
// Unlike a "gib", a clone's body is not made a rigid particle: the piece turns as it flies.
//
// Parameters (eight, no sound): model (".rdf" as written), spare value, spot type, spot size,
// spot lifetime, spot interval, spot frame count, lifetime.
#pragma once
#include "world/debris/PFlyingPiece.h"

#include <string>
#include <vector>

class CPGib1 : public CPFlyingPiece {
public:
    static constexpr int   kParamCount = 8;
    static constexpr float kLift = 0.01f;        // above the ground when raised

    explicit CPGib1(const std::string& prototypeName) : CPFlyingPiece(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    bool Update() override;                      // the lifetime, then the spots
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;     // the piece's launch, and the spot timer to 0

    int GetFrameCount() const { return m_frameCount; }

private:
    Vec3 StartPosition(const Vec3& position) const override;   // raised above z = 0

    float       m_spare = 0.0f;
    float       m_spotLifetime = 0.0f;
    float       m_spotSize = 0.0f;
    float       m_spotInterval = 0.0f;
    int         m_frameCount = 1;
    std::string m_spotType;
    float       m_spotTimer = 0.0f;
};
