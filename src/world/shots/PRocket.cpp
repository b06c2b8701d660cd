// PRocket.cpp - the ballistic rocket.
#include "world/shots/PRocket.h"

#include "core/PGlobalTimer.h"
#include "world/level/PLevel.h"
#include "world/shots/PShotHit.h"

#include <algorithm>
#include <cmath>

CPPtr<CPShot> CPRocket::Clone()
{
    CPPtr<CPRocket> shot = CloneAs<CPRocket>();
    CopyRocketFields(*shot);
    return shot;
}

void CPRocket::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                      const void*)
{
    ResetFlight(value);
    const Vec3 v = direction ? *direction : Vec3();
    // The direction's z is the elevation in radians, so speed 10 at 0.5236 gives vz = 5 and vh ≈
    // 8.66.
    m_verticalSpeed = m_speed * std::sin(v.z);
    m_horizontalSpeed = m_speed * std::cos(v.z);
    const float across = std::sqrt(v.x * v.x + v.y * v.y);
    // A direction (3, 4, z) flattens to (0.6, 0.8, 0); one with no horizontal part falls back to
    // (0, -1, 0).
    const Vec3 heading = across > 0.0f ? Vec3(v.x / across, v.y / across, 0.0f) : Vec3(0.0f, -1.0f, 0.0f);
    CPShot::Launch(position, &heading, value, owner, nullptr);
}

Vec3 CPRocket::CurvePoint(float t) const
{
    const float along = m_horizontalSpeed * t;
    // Height starts at 0, not at the launch point's z.
    return Vec3(m_startPosition.x + along * m_direction.x, m_startPosition.y + along * m_direction.y,
                m_verticalSpeed * t - kHalfGravity * t * t);
}

bool CPRocket::Update()
{
    CPLevel* level = CPLevel::GetInstance();
    if (!level)
        return false;
    const Vec3 from = CurvePoint(m_flightTime);
    m_flightTime += kTimeRate * g_frameDelta;
    Vec3 to = CurvePoint(m_flightTime);
    // The unclamped height decides the landing, while the clamped point keeps the query and the
    // node from going below 0.
    const float height = to.z;
    to.z = std::max(0.0f, to.z);

    const Vec3 path = to - from;
    SPLevelQuery query;
    query.start = from;
    query.direction = path.normalize();
    // The look-ahead lengthens the test past this frame's stretch.
    query.length = path.length() + m_lookAhead;
    if (CPShotHit::Cross(*level, query, m_playerShot, false)) {
        ReportHit(query);
        return false;
    }

    Face(query.direction);
    float time = 0.0f;
    // Every particle due this frame is laid at its own point on the curve, not at the rocket's new
    // position.
    while (NextTrailTime(&time))
        EmitTrail(CurvePoint(time));
    SetPosition(to);
    UpdateMatrices();
    if (height <= 0.0f) {
        Explode(to, m_direction);
        return false;
    }
    return true;
}
