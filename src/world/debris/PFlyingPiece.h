// PFlyingPiece.h - what the two flying pieces ("gib", PGib.h; "gib1", PGib1.h) share: the launch
// that places the piece, wakes it and throws it, and the lifetime after which it leaves the
// physics world. A model without physics data skips the physics steps and only lives out its time.
#pragma once
#include "core/PFrameOrder.h"
#include "world/shots/PShot.h"

#include <string>

class CPFlyingPiece : public CPShot {
public:
    static constexpr float kImpulseScale = 3.0f;
    static constexpr int   kPriority = frame_order::kDebris;

    // Timer to 0; CPShot::Launch without owner; the node placed at StartPosition and woken at
    // kPriority; then thrown by kImpulseScale x the direction at the launch position (not the
    // start position). Owner and extra are not used; a null position or direction reads as zero.
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;
    // False (the piece deactivated, its body removed) once the timer has passed the lifetime;
    // otherwise the timer moves on by the frame delta.
    bool Update() override;
    std::string GetType() const override { return "gib"; }

    float GetLifetime() const { return m_lifetime; }
    float GetTimer() const { return m_timer; }

protected:
    explicit CPFlyingPiece(const std::string& prototypeName) : CPShot(prototypeName) {}

    // Where the node starts for a launch at position: there, unless the kind raises it.
    virtual Vec3 StartPosition(const Vec3& position) const { return position; }
    // The clone's part of Clone: the lifetime and the timer.
    void CopyLifeTo(CPFlyingPiece& clone) const;

    float m_lifetime = 0.0f;                     // seconds, from the kind's parameters

private:
    float m_timer = 0.0f;                        // seconds since the launch
};
