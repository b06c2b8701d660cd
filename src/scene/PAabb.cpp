/*
 * Builds and queries an axis-aligned box. Every setter fills minimum and maximum, either directly
 * or by widening them per component through Grow, and UpdateCentre derives centre and half-size
 * from those two. The segment test reads centre and half-size, so it sees the box as of the last
 * UpdateCentre. The distance and sphere tests read minimum and maximum directly.
 */
#include "scene/PAabb.h"

#include "platform/math/PD3DXMath.h"
#include "scene/PObb.h"
#include "scene/PLevelShadow.h"

#include <cmath>

namespace {

// Whether the projections of the box and of the segment onto one axis are apart: the centre
// offset's component exceeds the sum of both half-extents.
bool Separated(float offset, float segmentExtent, float boxExtent)
{
    // The comparison is strict, so projections that merely touch are not apart.
    return std::fabs(offset) > segmentExtent + boxExtent;
}

} // namespace

void CPAabb::SetFromObb(const CPObb& box)
{
    m_min = box.GetWorldMin();
    m_max = box.GetWorldMax();
}

void CPAabb::SetFromBoxes(const std::vector<CPObb>& boxes)
{
    if (boxes.empty()) {
        m_min = Vec3(kEmptyExtent, kEmptyExtent, kEmptyExtent);
        // The inverted box loses every per-component comparison in Grow, so the first box grown in
        // replaces both ends.
        m_max = -m_min;
        return;
    }
    // The first box sets the extent outright; the rest widen it.
    SetFromObb(boxes.front());
    for (size_t i = 1; i < boxes.size(); ++i)
        Grow(boxes[i].GetWorldMin(), boxes[i].GetWorldMax());
    UpdateCentre();
}

void CPAabb::Set(const Vec3& minimum, const Vec3& maximum)
{
    m_min = minimum;
    m_max = maximum;
    UpdateCentre();
}

void CPAabb::Merge(const CPAabb& other)
{
    Include(other);
    UpdateCentre();
}

void CPAabb::Include(const CPAabb& other)
{
    Grow(other.m_min, other.m_max);
}

void CPAabb::Grow(const Vec3& minimum, const Vec3& maximum)
{
    D3DXVECTOR3 lo = m_min, hi = m_max;
    const D3DXVECTOR3 otherLo = minimum, otherHi = maximum;
    // D3DXVec3Minimize and Maximize work per component, so each axis widens on its own.
    m_min = *D3DXVec3Minimize(&lo, &lo, &otherLo);
    m_max = *D3DXVec3Maximize(&hi, &hi, &otherHi);
}

void CPAabb::UpdateCentre()
{
    m_centre = (m_min + m_max) * 0.5f;
    m_halfSize = (m_max - m_min) * 0.5f;
}

void CPAabb::ExtendByShadow()
{
    const Vec3 lo = m_min, hi = m_max;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the high end of x, y and z: i = 5 (binary 101) gives (hi.x,
        // lo.y, hi.z).
        const D3DXVECTOR3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        D3DXVECTOR3 shadow;
        D3DXVec3TransformCoord(&shadow, &corner, &g_levelShadowMatrix);
        // A skipped corner leaves the box as it was rather than letting an infinity or NaN into
        // it.
        if (IsFinite(shadow))
            Grow(shadow, shadow);
    }
}

bool CPAabb::IntersectsSegment(const Vec3& start, const Vec3& direction, float length) const
{
    const float h = length * 0.5f;
    const Vec3 middle = start + direction * h;
    // Example: box centre 0, half-size 1; start (3,0,0), direction (1,0,0), length 2 give h = 1,
    // middle (4,0,0) and d.x = -4. Since 4 > 1 + 1, the segment misses.
    const Vec3 d = m_centre - middle;
    const Vec3& e = m_halfSize;
    const Vec3 v = direction;
    const Vec3 a(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
    if (Separated(d.x, a.x * h, e.x) || Separated(d.y, a.y * h, e.y) || Separated(d.z, a.z * h, e.z))
        return false;
    // The cross products of the segment with the three box axes.
    if (Separated(d.y * v.z - d.z * v.y, 0.0f, e.y * a.z + e.z * a.y))
        return false;
    // The segment is perpendicular to its own cross axes, so its extent there is 0.
    if (Separated(d.z * v.x - d.x * v.z, 0.0f, e.x * a.z + e.z * a.x))
        return false;
    return !Separated(d.x * v.y - d.y * v.x, 0.0f, e.x * a.y + e.y * a.x);
}

bool CPAabb::IntersectsSphere(const Vec3& point, float radius) const
{
    return DistanceSquared(point) <= radius * radius;
}

float CPAabb::DistanceSquared(const Vec3& point) const
{
    float distanceSq = 0.0f;
    const float p[3] = {point.x, point.y, point.z};
    const float lo[3] = {m_min.x, m_min.y, m_min.z};
    const float hi[3] = {m_max.x, m_max.y, m_max.z};
    for (int axis = 0; axis < 3; ++axis) {
        // Example: lo 0, hi 2, p 5 gives outside 3, which adds 9.
        const float outside = p[axis] < lo[axis] ? lo[axis] - p[axis] : p[axis] > hi[axis] ? p[axis] - hi[axis] : 0.0f;
        distanceSq += outside * outside;
    }
    return distanceSq;
}
