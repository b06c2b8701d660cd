// PGauss.h - the gauss beam (keyword "gauss"): a straight beam whose head runs from the muzzle
// along the launch direction at a fixed speed and passes through whatever it meets. Each frame
// the head's step is tested against the level by side (CPShotHit); a hit damages the object
// (on either side, whatever it is), spawns the hit effect there facing the face hit, and the head
// goes on 0.01 beyond the hit point in the next frame, so one beam damages each object it
// crosses once, at most one hit a frame. The tail follows at one twentieth of the head's speed.
// The first frame without a hit that takes the head beyond 150 units stops it (the hit effect
// spawns there, facing up); the tail then catches up while the texture, kept at the scale it had
// when the head stopped, is cut off at the tail, and the beam vanishes.
//
// The beam is one camera-facing quad from tail to head (CPStreak), written in world space; the
// flight is the one it shares with the tracer (CPStreakShot).
//
// Parameters (nine): side ("enemy" or any other word), speed, damage, half width, texture,
// effect, material layer, hit effect (a weapons.dat name), sound.
//
// Without a current level the beam finishes at once. Nothing is allocated in flight.
#pragma once
#include "world/shots/PStreakShot.h"

#include <string>

class CPGauss : public CPStreakShot {
public:
    static constexpr int   kParamCount = 9;
    static constexpr float kRange = 150.0f;      // the head stops beyond this distance
    static constexpr float kTailShare = 0.05f;   // of the head's speed the tail follows
    static constexpr float kPastHit = 0.01f;     // the head stands this far beyond a hit

    explicit CPGauss(const std::string& prototypeName) : CPStreakShot(prototypeName, kTailShare, kRange) {}

    CPPtr<CPShot> Clone() override;

    // The beam's length when the head stopped, which scales the texture while fading.
    float GetTextureLength() const { return GetFadeLength(); }

private:
    void OnHit(CPLevel& level, const SPLevelQuery& query) override;
    void OnRangePassed() override;
};
