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
// so a streak stopped in its first frame still fades over the following frames.
//
// Parameters (eleven): side ("enemy" or any other word), speed, damage, half width, texture,
// effect, material layer, hit effect (a weapons.dat name), impulse, range (below 0: 150), sound.
//
// Without a current level the tracer finishes at once. Nothing is allocated in flight: the
// quad's four world vertices are rewritten in place.
#pragma once
#include "Render/PRenderObject.h"
#include "world/PShot.h"
#include "world/PStreak.h"

#include <string>
#include <vector>

class CPLevel;

class CPTrasser : public CPShot {
public:
    static constexpr int   kParamCount = 11;
    static constexpr float kPlayerTail = 32.0f;  // start length of the streak, in half widths
    static constexpr float kEnemyTail = 8.0f;
    static constexpr float kTailShare = 0.99f;   // of each step the tail follows
    static constexpr float kImpulseScale = 3.0f; // push = 3 x impulse x direction
    static constexpr float kDefaultRange = 150.0f;
    enum EPState { kFlying = 0, kFading = 1 };

    explicit CPTrasser(const std::string& prototypeName) : CPShot(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    // One frame; false once the streak has faded out (or without a level).
    bool Update() override;
    // Reads the eleven parameters, makes the quad under the material of layer, effect and
    // texture, then the sound.
    bool Init(const std::vector<std::string>& params) override;
    // A fresh streak in state flying: head at position, tail k x half width behind it; a value
    // of 0 or more replaces the damage (for this and later launches).
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    float GetSpeed() const { return m_speed; }
    float GetDamage() const { return m_damage; }
    float GetRange() const { return m_range; }
    float GetHalfWidth() const { return m_streak.GetHalfWidth(); }
    float GetImpulse() const { return m_impulse; }
    bool  IsPlayerShot() const { return m_playerShot; }
    int   GetState() const { return m_state; }
    float GetHeadDistance() const { return m_streak.GetHeadDistance(); }
    float GetTailDistance() const { return m_streak.GetTailDistance(); }
    float GetFadeLength() const { return m_streak.GetFadeLength(); }
    const Vec3& GetHead() const { return m_startPosition; }
    const Vec3& GetTail() const { return m_streak.GetTail(); }
    const std::string& GetHitEffect() const { return m_hitEffect; }
    const CPPtr<CPRenderObject>& GetQuad() const { return m_streak.GetQuad(); }

private:
    bool Fly(CPLevel& level);

    float                 m_speed = 0.0f;        // units per second
    float                 m_damage = 0.0f;
    std::string           m_hitEffect;           // weapons.dat name spawned at a hit
    std::string           m_texture;
    std::string           m_effect;
    bool                  m_playerShot = true;
    int                   m_layer = 0;
    int                   m_state = kFlying;
    float                 m_impulse = 0.0f;
    float                 m_range = kDefaultRange;
    CPStreak              m_streak;              // head distances, tail, half width, quad
};
