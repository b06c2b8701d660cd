// PStreak.h - the moving streak the tracers and the gauss beam share: a head that the shot moves,
// a tail that follows it by a share of each step, their distances from the muzzle, and the
// camera-facing quad between them (CPStreakQuad). While fading, the tail closes in on the
// stopped head and the head's texture coordinate falls from 1 to 0 in proportion to what is left
// of the length the streak had when the fading began, so the texture is cut at the tail.
//
// The head point itself is the shot's (its start-position field); the streak keeps the tail
// point. Nothing here allocates after Create.
#pragma once
#include "Render/materials/PMaterial.h"
#include "Render/objects/PRenderObject.h"
#include "core/PPtr.h"
#include "platform/steer/Vec3.h"

class CPGameObject;

class CPStreak {
public:
    // A new quad for owner under material (the owner installs it as its drawable).
    void Create(CPGameObject* owner, CPPtr<CPMaterial> material, float halfWidth);
    // Takes over a quad copied with the owner (a clone's), with the prototype's half width.
    void Adopt(CPPtr<CPRenderObject> quad, float halfWidth);
    // A fresh streak at head: head distance 0, the tail at tailDistance along direction (a
    // negative distance lies behind the head), the whole texture shown.
    void Start(const Vec3& head, const Vec3& direction, float tailDistance);
    // The head by step plus beyond (beyond not counted in its distance), the tail by
    // share x step.
    void Advance(Vec3& head, const Vec3& direction, float step, float share, float beyond = 0.0f);
    // The length the texture is cut against from now on: head distance - tail distance.
    void BeginFade() { m_fadeLength = m_headDistance - m_tailDistance; }
    // One fading frame: the tail by step toward the stopped head, the quad rebuilt and the
    // texture cut; false when the tail has reached the head (it then stands on it).
    bool Fade(const Vec3& head, const Vec3& direction, float step);
    // The quad from the tail to head, facing the level's eye.
    void Rebuild(const Vec3& head);

    float GetHeadDistance() const { return m_headDistance; }
    float GetTailDistance() const { return m_tailDistance; }
    float GetFadeLength() const { return m_fadeLength; }
    float GetHalfWidth() const { return m_halfWidth; }
    const Vec3& GetTail() const { return m_tail; }
    const CPPtr<CPRenderObject>& GetQuad() const { return m_quad; }

private:
    float                 m_headDistance = 0.0f; // flown since launch
    float                 m_tailDistance = 0.0f; // the tail point's distance from the muzzle
    float                 m_fadeLength = 0.0f;   // head - tail when the fading began
    Vec3                  m_tail;
    float                 m_halfWidth = 0.0f;
    CPPtr<CPRenderObject> m_quad;                // also the owner's drawable
};
