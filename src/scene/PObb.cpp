/*
 * Places an oriented box in the world and tests segments against it. Update raises tiny
 * half-sizes, then builds the eight world corners, then the six face planes and the world extent
 * from those corners, so planes and extent always match the corners of the same call.
 * IntersectSegment and its helpers read only those stored planes and corners, so they reflect the
 * last Update, not later matrix or size changes.
 */
#include "scene/PObb.h"

#include "scene/PGeometry.h"

#include <algorithm>

namespace {

// Signs of each corner's offset from the centre along x, y, z.
constexpr float kCornerSigns[CPObb::kCornerCount][3] = {
    {-1, -1, -1}, {+1, -1, -1}, {+1, +1, -1}, {-1, +1, -1},
    {-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1},
};

// Each face: the corners its plane is built from (normal = (first - base) x (second - base))
// and the two triangles that cover it.
struct SPFace {
    int base, first, second;
    int triangles[2][3];
};

// Worked example for -z with an identity matrix: base 0, first 2 and second 1 give (2hx, 2hy, 0) x
// (2hx, 0, 0) = (0, 0, -4·hx·hy), an outward normal of length 4·hx·hy.
constexpr SPFace kFaces[CPObb::kPlaneCount] = {
    {0, 2, 1, {{0, 1, 2}, {0, 2, 3}}},  // -z
    {1, 6, 5, {{1, 5, 6}, {1, 2, 6}}},  // +x
    {2, 7, 6, {{2, 6, 7}, {2, 7, 3}}},  // +y
    {3, 4, 7, {{3, 4, 7}, {3, 4, 0}}},  // -x
    {0, 5, 4, {{0, 4, 5}, {0, 5, 1}}},  // -y
    {5, 7, 4, {{4, 5, 6}, {4, 6, 7}}},  // +z
};

D3DXVECTOR3 Xyz(const D3DXVECTOR4& v) { return D3DXVECTOR3(v.x, v.y, v.z); }

} // namespace

CPObb::CPObb(const D3DXVECTOR4& centre, const D3DXVECTOR4& halfSize)
    : m_centre(centre), m_halfSize(halfSize)
{
}

void CPObb::Update()
{
    m_halfSize.x = std::max(m_halfSize.x, kMinHalfSize);
    m_halfSize.y = std::max(m_halfSize.y, kMinHalfSize);
    m_halfSize.z = std::max(m_halfSize.z, kMinHalfSize);
    // Planes and extent read m_corners, so the corners must be rebuilt first.
    UpdateCorners();
    UpdatePlanes();
    UpdateExtent();
}

void CPObb::UpdateCorners()
{
    for (int i = 0; i < kCornerCount; ++i) {
        const D3DXVECTOR4 local(m_centre.x + kCornerSigns[i][0] * m_halfSize.x,
                                m_centre.y + kCornerSigns[i][1] * m_halfSize.y,
                                m_centre.z + kCornerSigns[i][2] * m_halfSize.z, 1.0f);
        // w = 1 makes the world matrix's translation apply to each corner.
        D3DXVec4Transform(&m_corners[i], &local, &m_world);
    }
}

void CPObb::UpdatePlanes()
{
    for (int i = 0; i < kPlaneCount; ++i) {
        const D3DXVECTOR3 base = Xyz(m_corners[kFaces[i].base]);
        const D3DXVECTOR3 toFirst = Xyz(m_corners[kFaces[i].first]) - base;
        const D3DXVECTOR3 toSecond = Xyz(m_corners[kFaces[i].second]) - base;
        D3DXVECTOR3 normal;
        D3DXVec3Cross(&normal, &toFirst, &toSecond);
        // d = -normal·base puts the base corner on the plane.
        m_planes[i] = D3DXPLANE(normal.x, normal.y, normal.z, -D3DXVec3Dot(&normal, &base));
    }
}

void CPObb::UpdateExtent()
{
    D3DXVECTOR3 lo = Xyz(m_corners[0]), hi = lo;
    for (int i = 1; i < kCornerCount; ++i) {
        const D3DXVECTOR3 corner = Xyz(m_corners[i]);
        D3DXVec3Minimize(&lo, &lo, &corner);
        D3DXVec3Maximize(&hi, &hi, &corner);
    }
    m_worldMin = lo;
    m_worldMax = hi;
}

bool CPObb::StartsInFrontOfAllPlanes(const Vec3& start) const
{
    const D3DXVECTOR3 s = start;
    // A point exactly on a plane, or a NaN result, fails the > 0 test and stops the loop.
    for (const D3DXPLANE& plane : m_planes)
        if (!(D3DXPlaneDotCoord(&plane, &s) > 0.0f))
            return false;
    return true;
}

bool CPObb::FaceContains(int face, const D3DXVECTOR3& point) const
{
    for (const auto& t : kFaces[face].triangles)
        if (PointInTriangle(point, Xyz(m_corners[t[0]]), Xyz(m_corners[t[1]]), Xyz(m_corners[t[2]])))
            return true;
    return false;
}

bool CPObb::IntersectSegment(const Vec3& start, const Vec3& direction, float& length, D3DXPLANE& plane) const
{
    if (StartsInFrontOfAllPlanes(start)) {
        length = 0.0f;
        return true;
    }
    const D3DXVECTOR3 s = start, v = direction;
    bool hit = false;
    for (int i = 0; i < kPlaneCount; ++i) {
        const float t = RayPlaneDistance(s, v, m_planes[i]);
        // length shrinks with each hit, so a later face wins only when strictly nearer; t >= 0
        // drops the -1 of a face seen from behind and hits behind the start.
        if (t < length && t >= 0.0f && FaceContains(i, s + v * t)) {
            plane = m_planes[i];
            length = t;
            hit = true;
        }
    }
    return hit;
}
