// IPAIEntity.h - what a scene node knows of the enemy that controls it: the entity takes the
// node's hits and the reports of the node's animations. The AI's entity implements it.
#pragma once
#include "core/IPMMObject.h"
#include "platform/steer/Vec3.h"

class IPAIEntity : public IPMMObject {
public:
    // A hit: lowers life, shows the hit and handles death. The flags: no hit effect, oil only
    // (also set when the hit sends no "damage" event), weak hits only.
    virtual void OnDamage(const Vec3& hitPoint, const Vec3& direction, float amount, bool noEffect,
                          bool oilOnly, bool weakOnly) = 0;
    virtual void OnAnimationEnd() = 0;           // the node's animation stopped
    virtual void OnAttackFrame(float value) = 0; // first report frame passed; value unused
    virtual void OnAttackFrame2(float value) = 0; // second report frame passed; value unused

    // Dying of damage bursts the body into gibs; false after construction.
    void SetGibOnDeath(bool gib) { m_gibOnDeath = gib; }
    bool IsGibOnDeath() const { return m_gibOnDeath; }

private:
    bool m_gibOnDeath = false;
};
