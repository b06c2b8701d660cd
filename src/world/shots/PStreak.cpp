// PStreak.cpp - the moving streak of tracers and beams.
#include "world/shots/PStreak.h"

#include "world/shots/PStreakQuad.h"

#include <algorithm>

// Moves a streak's distances and tail point. Start resets them, Advance grows the streak while
// flying, and Fade closes the tail in and cuts the texture against the length that BeginFade
// fixed. Each quad call is skipped when there is no quad.
void CPStreak::Create(CPGameObject* owner, CPPtr<CPMaterial> material, float halfWidth)
{
    m_quad = CPStreakQuad::Create(owner, material);
    m_halfWidth = halfWidth;
}

void CPStreak::Adopt(CPPtr<CPRenderObject> quad, float halfWidth)
{
    m_quad = quad;
    m_halfWidth = halfWidth;
}

void CPStreak::Start(const Vec3& head, const Vec3& direction, float tailDistance)
{
    m_headDistance = 0.0f;
    m_tailDistance = tailDistance;
    m_tail = head + direction * tailDistance;
    if (m_quad)
        CPStreakQuad::SetHeadU(*m_quad, 1.0f);
}

void CPStreak::Advance(Vec3& head, const Vec3& direction, float step, float share, float beyond)
{
    m_headDistance += step;
    // With share 0.99 and step 10, the head gains 10 and the tail 9.9, so the streak grows by 0.1.
    m_tailDistance += share * step;
    head += direction * (step + beyond);
    m_tail += direction * (share * step);
}

bool CPStreak::Fade(const Vec3& head, const Vec3& direction, float step)
{
    m_tailDistance += step;
    // A streak that never had a length has nothing to show.
    const float left = m_fadeLength > 0.0f ? (m_headDistance - m_tailDistance) / m_fadeLength : 0.0f;
    bool alive = true;
    if (m_tailDistance >= m_headDistance) {
        alive = false;
        m_tailDistance = m_headDistance;
    }
    m_tail += direction * step;
    Rebuild(head);
    if (m_quad)
        CPStreakQuad::SetHeadU(*m_quad, std::clamp(left, 0.0f, 1.0f));
    return alive;
}

void CPStreak::Rebuild(const Vec3& head)
{
    if (m_quad)
        CPStreakQuad::Place(*m_quad, m_tail, head, CPStreakQuad::LevelEye(head), m_halfWidth);
}
