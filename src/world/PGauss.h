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
// The beam is one camera-facing quad from tail to head (CPStreak), written in world space.
//
// Parameters (nine): side ("enemy" or any other word), speed, damage, half width, texture,
// effect, material layer, hit effect (a weapons.dat name), sound.
//
// Without a current level the beam finishes at once. Nothing is allocated in flight.
#pragma once
#include "Render/PRenderObject.h"
#include "world/PShot.h"
#include "world/PStreak.h"

#include <string>
#include <vector>

class CPLevel;

class CPGauss : public CPShot {
public:
    static constexpr int   kParamCount = 9;
    static constexpr float kRange = 150.0f;      // the head stops beyond this distance
    static constexpr float kTailShare = 0.05f;   // of the head's speed the tail follows
    static constexpr float kPastHit = 0.01f;     // the head stands this far beyond a hit
    enum EPState { kFlying = 0, kFading = 1 };

    explicit CPGauss(const std::string& prototypeName) : CPShot(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    // One frame; false once the tail has caught up with the head (or without a level).
    bool Update() override;
    bool Init(const std::vector<std::string>& params) override;
    // A fresh beam in state flying, head and tail at position; a value of 0 or more replaces the
    // damage (for this and later launches).
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    float GetSpeed() const { return m_speed; }
    float GetDamage() const { return m_damage; }
    float GetHalfWidth() const { return m_streak.GetHalfWidth(); }
    bool  IsPlayerShot() const { return m_playerShot; }
    int   GetState() const { return m_state; }
    float GetHeadDistance() const { return m_streak.GetHeadDistance(); }
    float GetTailDistance() const { return m_streak.GetTailDistance(); }
    // The beam's length when the head stopped, which scales the texture while fading.
    float GetTextureLength() const { return m_streak.GetFadeLength(); }
    const Vec3& GetHead() const { return m_startPosition; }
    const Vec3& GetTail() const { return m_streak.GetTail(); }
    const std::string& GetHitEffect() const { return m_hitEffect; }
    const CPPtr<CPRenderObject>& GetQuad() const { return m_streak.GetQuad(); }

private:
    bool Fly(CPLevel& level);

    float                 m_speed = 0.0f;        // head, units per second
    float                 m_damage = 0.0f;       // to each object crossed
    std::string           m_hitEffect;
    std::string           m_texture;
    std::string           m_effect;
    bool                  m_playerShot = true;
    int                   m_layer = 0;
    int                   m_state = kFlying;
    CPStreak              m_streak;              // head distances, tail, half width, quad
};
