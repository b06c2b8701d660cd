// PSRocket.cpp - the guided rocket.
#include "world/shots/PSRocket.h"

#include "core/PGlobalTimer.h"
#include "platform/math/PD3DXMath.h"
#include "scene/PGeometry.h"
#include "world/level/PLevel.h"
#include "world/shots/PShotHit.h"

#include <algorithm>
#include <cmath>

namespace {

// v turned about the z axis by angle (row vectors, as the scene turns).
Vec3 TurnAboutZ(const Vec3& v, float angle)
{
    // The rotation matrix is applied as a row vector, so a positive angle turns +X toward +Y:
    // (1,0,0) at 45 degrees gives (0.707,0.707,0).
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, angle);
    const D3DXVECTOR3 in = v;
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &in, &turn);
    return Vec3(out.x, out.y, out.z);
}

} // namespace

CPPtr<CPShot> CPSRocket::Clone()
{
    CPPtr<CPSRocket> shot = CloneAs<CPSRocket>();
    CopyRocketFields(*shot);
    return shot;
}

void CPSRocket::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                       const void*)
{
    // Flight state is reset before the base launch sets the position and direction. The direction
    // is normalized only afterward, because the base may store it as given.
    ResetFlight(value);
    m_flightDistance = 0.0f;
    // A launched rocket never keeps a target from an earlier flight.
    m_target.Reset();
    CPShot::Launch(position, direction, value, owner, nullptr);
    m_direction = m_direction.normalize();
    SetPosition(m_startPosition);                // the first trail starts at the muzzle
    UpdateMatrices();
}

void CPSRocket::ChooseTarget(CPLevel& level)
{
    const Vec3& head = m_startPosition;
    const Vec3 a = TurnAboutZ(m_direction, radians::kPi / 4);
    const Vec3 c = TurnAboutZ(m_direction, -radians::kPi / 4);
    const float line1[3] = {a.y, -a.x, a.x * head.y - a.y * head.x};
    const float line2[3] = {c.y, -c.x, c.x * head.y - c.y * head.x};

    CPGameObject* best = nullptr;
    float bestDistance2 = kSearchRange2;
    for (const CPPtr<CPGameObject>& candidate : level.GetEnemyObjects()) {
        const Vec3& position = candidate->GetPosition();
        if (!(line1[0] * position.x + line1[1] * position.y + line1[2] > 0.0f &&
              line2[0] * position.x + line2[1] * position.y + line2[2] < 0.0f))
            continue;                            // outside the wedge
        // The current target is kept only while it is inside the wedge. If it leaves, and no other
        // candidate lies within the search range, m_target becomes empty.
        if (candidate == m_target)
            return;                              // the current target is kept
        CPShotHit::Push(candidate.Get(), Vec3(0.0f, 0.0f, kLift), position);
        // Squared distances avoid a square root. The nearest candidate under kSearchRange2 wins.
        const float distance2 = (position - head).lengthSquared();
        if (distance2 < bestDistance2) {
            bestDistance2 = distance2;
            best = candidate.Get();
        }
    }
    m_target = best;
}

void CPSRocket::Steer()
{
    // The target direction is measured from the rocket's current position on every frame.
    const Vec3 toward = (m_target->GetPosition() - m_startPosition).normalize();
    const float angle = float(SafeAcos(toward.dot(m_direction)));
    const D3DXVECTOR3 axis = toward.cross(m_direction);
    // The turn toward the target is capped at kTurnRate x frame time and never passes it. With the
    // target 90 degrees off and a cap of 0.1 rad, the heading turns 0.1 rad.
    const float turn = std::min(angle, kTurnRate * g_frameDelta);
    D3DXMATRIX rotation;
    D3DXMatrixRotationAxis(&rotation, &axis, -turn);
    const D3DXVECTOR3 in = m_direction;
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &in, &rotation);
    m_direction = Vec3(out.x, out.y, out.z).normalize();
}

bool CPSRocket::Update()
{
    CPLevel* level = CPLevel::GetInstance();
    if (!level)
        return false;
    // Only player rockets search; an enemy rocket keeps whatever target it already has.
    if (m_playerShot)
        ChooseTarget(*level);                    // an enemy's rocket has no use for the wedge
    if (m_target)
        Steer();
    Face(m_direction);

    SPLevelQuery query;
    query.start = m_startPosition;
    query.direction = m_direction;
    // The look-ahead lets the crossing see a little past this frame's travel.
    query.length = m_speed * g_frameDelta + m_lookAhead;
    const float startTime = m_lastTrailTime;
    m_flightTime += kTimeRate * g_frameDelta;
    const bool hit = CPShotHit::Cross(*level, query, m_playerShot, true);
    // The step is whatever length the crossing leaves, less the look-ahead, so the rocket moves
    // only this frame's share.
    const float step = query.length - m_lookAhead;
    const Vec3 from = GetPosition();

    m_startPosition += m_direction * step;
    if (!hit && GetPrototypeName() != kTrailless) {
        float time = 0.0f;
        while (NextTrailTime(&time)) {
            // Each trail point is placed by its time within the frame. With a start time of 1.0, a
            // flight time of 1.2 and a trail time of 1.1, the share is 0.5, halfway from the old
            // position to the new one.
            const float share = 1.0f - (m_flightTime - time) / (m_flightTime - startTime);
            EmitTrail(from + (m_startPosition - from) * share);
        }
    }
    SetPosition(m_startPosition);
    m_flightDistance += step;
    // Past kMaxFlight the rocket explodes where it is, and this check comes before the hit report.
    if (m_flightDistance > kMaxFlight) {
        m_target.Reset();
        Explode(m_startPosition, m_direction);
        return false;
    }
    if (hit) {
        ReportHit(query);
        m_target.Reset();
    }
    UpdateMatrices();
    // A hit ends the rocket; otherwise it flies on.
    return !hit;
}
