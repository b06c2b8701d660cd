// PBlood.h - splashes (keywords "blood", "oil" and "alien", which differ only by their lines): at
// the launch short trails of ground spots are laid along the launch direction, each turned about
// the vertical axis by up to half the spread either way; nothing stays alive, the first update
// answers false and the object goes back to its pool in that frame.
//
// A trail: size s = U(minimum, maximum), length T = U(0, 2.5); spots every U(0, 1) x maximum
// size along the turned direction, the first one step away from the launch point, each a spot of
// the spot type with frame Rand() mod 4, a random turn, start size (a + T) x s / (2 T), life
// U(20, 25), fading. A maximum size of 0 or less (no spacing) lays no trail (logged at load); one
// launch lays at most kMaxBurst spots.
//
// Parameters (six, no sound): spot type, second name (kept), trail count, minimum size, maximum
// size, spread (degrees).
#pragma once
#include "world/shots/PShot.h"

#include <string>
#include <vector>

class CPBlood : public CPShot {
public:
    static constexpr int   kParamCount = 6;
    static constexpr float kMaxTrail = 2.5f;
    static constexpr float kFall = -9.0f;

    explicit CPBlood(const std::string& prototypeName) : CPShot(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    bool Update() override { return false; }
    // Reads the six parameters; no sound. false (logged) for a trail count above kMaxBurst.
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    int GetTrailCount() const { return m_trailCount; }
    const std::string& GetSpotType() const { return m_spotType; }

private:
    std::string m_spotType;
    std::string m_secondName;
    int         m_trailCount = 0;
    float       m_minSize = 0.0f;
    float       m_maxSize = 0.0f;
    float       m_spread = 0.0f;                 // degrees
};
