// PTrasser.h - the tracer (keyword "trasser"): a fast bullet drawn as a textured streak that
// always faces the camera. Each frame its head advances speed x dt along the launch direction
// and that step is tested against the level by side (CPShotHit). A hit pushes the body struck,
// damages it (a player's tracer whatever it hits, an enemy's only the player's car), spawns the
// hit effect by name where the streak ends, facing the face hit, and the streak fades; so it does
// once the head has flown past the range.
//
// The streak runs from the tail point to the head; it starts k x half width long behind the
// muzzle (k = 32 for the player's tracers, 8 for the enemies'), grows by 1 % of each step while
// flying, and while fading the tail closes in at 0.99 x speed as the head's texture coordinate
// runs from 1 to 0. The tail measure starts at -k x half width (the tail point's own distance),
// so a streak stopped in its first frame still fades over the following frames. The flight is
// the one it shares with the gauss beam (CPStreakShot).
//
// Parameters (eleven): side ("enemy" or any other word), speed, damage, half width, texture,
// effect, material layer, hit effect (a weapons.dat name), impulse, range (below 0: 150), sound.
//
// Without a current level the tracer finishes at once. Nothing is allocated in flight: the
// quad's four world vertices are rewritten in place.
#pragma once
#include "world/shots/PStreakShot.h"

#include <string>
#include <vector>

class CPTrasser : public CPStreakShot {
public:
    static constexpr int   kParamCount = 11;
    static constexpr float kPlayerTail = 32.0f;  // start length of the streak, in half widths
    static constexpr float kEnemyTail = 8.0f;
    static constexpr float kTailShare = 0.99f;   // of each step the tail follows
    static constexpr float kImpulseScale = 3.0f; // push = 3 x impulse x direction
    static constexpr float kDefaultRange = 150.0f;

    explicit CPTrasser(const std::string& prototypeName)
        : CPStreakShot(prototypeName, kTailShare, kDefaultRange)
    {
    }

    CPPtr<CPShot> Clone() override;
    // Reads the eleven parameters, makes the quad under the material of layer, effect and
    // texture, then the sound.
    bool Init(const std::vector<std::string>& params) override;

    float GetImpulse() const { return m_impulse; }

private:
    float GetLaunchTail() const override;        // k x half width behind the head
    void  OnHit(CPLevel& level, const SPLevelQuery& query) override;

    float m_impulse = 0.0f;
};
