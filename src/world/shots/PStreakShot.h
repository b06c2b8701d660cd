// PStreakShot.h - what the tracer (CPTrasser) and the gauss beam (CPGauss) share: a head that
// runs from the muzzle along the launch direction at a fixed speed, a tail that follows it by a
// fixed share of each step, and the camera-facing quad between them (CPStreak).
//
// Each flying frame the head's step is tested against the level by side (CPShotHit). Without a
// hit the head and tail advance, and the first frame that takes the head beyond the range begins
// the fading (OnRangePassed then runs); a hit is the kind's own (OnHit). While fading the tail
// closes in at the same share of the speed until it reaches the head and the shot finishes.
//
// Parameters 1 to 8 are the same for both kinds: side ("enemy" or any other word), speed,
// damage, half width, texture, effect, material layer, hit effect (a weapons.dat name); a kind
// reads its own after them, the base reads the last one (the sound).
//
// Without a current level the shot finishes at once. Nothing is allocated in flight.
#pragma once
#include "Render/objects/PRenderObject.h"
#include "world/shots/PShot.h"
#include "world/shots/PStreak.h"

#include <string>
#include <vector>

class CPLevel;
struct SPLevelQuery;

class CPStreakShot : public CPShot {
public:
    enum EPState { kFlying = 0, kFading = 1 };

    // One frame; false once the tail has caught up with the head (or without a level).
    bool Update() override;
    // Reads parameters 1 to 8, makes the quad under the material of layer, effect and texture,
    // then the sound (CPShot::Init).
    bool Init(const std::vector<std::string>& params) override;
    // A fresh streak in state flying: head at position, tail at GetLaunchTail() from it; a value
    // of 0 or more replaces the damage (for this and later launches).
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    float GetSpeed() const { return m_speed; }
    float GetDamage() const { return m_damage; }
    float GetRange() const { return m_range; }
    float GetHalfWidth() const { return m_streak.GetHalfWidth(); }
    bool  IsPlayerShot() const { return m_playerShot; }
    int   GetState() const { return m_state; }
    float GetHeadDistance() const { return m_streak.GetHeadDistance(); }
    float GetTailDistance() const { return m_streak.GetTailDistance(); }
    // The streak's length when the fading began, which scales the texture while fading.
    float GetFadeLength() const { return m_streak.GetFadeLength(); }
    const Vec3& GetHead() const { return m_startPosition; }
    const Vec3& GetTail() const { return m_streak.GetTail(); }
    const std::string& GetHitEffect() const { return m_hitEffect; }
    std::vector<std::string> ListSpawnedNames() const override { return {m_hitEffect}; }
    const CPPtr<CPRenderObject>& GetQuad() const { return m_streak.GetQuad(); }

protected:
    // tailShare: of each step (and of the speed while fading) the tail follows; range: the head
    // stops on the first frame without a hit that takes it beyond this distance.
    CPStreakShot(const std::string& prototypeName, float tailShare, float range)
        : CPShot(prototypeName), m_range(range), m_tailShare(tailShare)
    {
    }

    // The fields every launch starts from, copied to a clone made by CloneAs; the clone takes
    // over its own copy of the quad.
    void CopyStreakTo(CPStreakShot& shot) const;
    // The tail's distance from the head at the launch (negative: behind it).
    virtual float GetLaunchTail() const { return 0.0f; }
    // The kind's answer to a hit found by this frame's step (query holds the hit).
    virtual void OnHit(CPLevel& level, const SPLevelQuery& query) = 0;
    // Runs once the head has flown beyond the range and the fading has begun.
    virtual void OnRangePassed() {}
    // The hit effect, spawned by name at the head facing facing.
    void SpawnHitEffect(const Vec3& facing);

    float    m_speed = 0.0f;                     // head, units per second
    float    m_damage = 0.0f;
    bool     m_playerShot = true;
    int      m_state = kFlying;
    float    m_range;                            // the head stops beyond this distance
    CPStreak m_streak;                           // head distances, tail, half width, quad

private:
    bool Fly(CPLevel& level);

    float       m_tailShare;
    std::string m_hitEffect;                     // weapons.dat name spawned at a hit
    std::string m_texture;
    std::string m_effect;
    int         m_layer = 0;
};
