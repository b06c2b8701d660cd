// PRocket.h - the ballistic rocket (keyword "rocket"): flies a parabola from height 0 below its
// launch point at the elevation the launch direction's z gives (in radians), tests each frame's
// stretch of its curve (plus the look-ahead) against the level by side (a player's rocket
// CrossSegment, an enemy's CrossRay without the enemies, so it flies through them), leaves a
// trail, and ends in its explosion on a hit or when it comes back down to height 0.
//
// Curve at flight time t: X = S + vh t D, Z = vz t - 4.9 t^2, with S the launch point, D the
// horizontal unit heading, vh = speed cos(elevation), vz = speed sin(elevation). A launch without
// a horizontal heading flies along (0, -1, 0). Without a current level it finishes at once.
#pragma once
#include "world/shots/PRocketBase.h"

class CPLevel;

class CPRocket : public CPRocketBase {
public:
    static constexpr float kHalfGravity = 4.9f;

    explicit CPRocket(const std::string& prototypeName) : CPRocketBase(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    // One frame; false when it hit something, came down or has no level.
    bool Update() override;
    // Resets the flight, reads the elevation from the direction's z and the heading from its
    // x and y, then the base launch (the node faces the heading).
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    // The curve's point at flight time t.
    Vec3 CurvePoint(float t) const;
    float GetVerticalSpeed() const { return m_verticalSpeed; }
    float GetHorizontalSpeed() const { return m_horizontalSpeed; }

private:
    float m_verticalSpeed = 0.0f;
    float m_horizontalSpeed = 0.0f;
};
