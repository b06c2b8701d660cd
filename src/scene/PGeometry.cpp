#include "scene/PGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

struct SPPoint2 {
    float u, v;
};

// Chooses the two axes that keep the triangle's area best: the pair across the largest
// component of the normal, ties going to (x, y), then (x, z).
SPPoint2 Project(const D3DXVECTOR3& p, const D3DXVECTOR3& normal)
{
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    if (nz >= nx && nz >= ny)
        return {p.x, p.y};
    if (ny >= nz && ny >= nx)
        return {p.x, p.z};
    return {p.y, p.z};
}

// Whether the edge e -> f passes at or above the point: the point's u lies between the ends'
// (both included) and the edge's v at that u is at least the point's. An edge whose ends
// share their u never counts.
bool EdgeAbove(SPPoint2 point, SPPoint2 e, SPPoint2 f)
{
    if (e.u == f.u)
        return false;
    if (point.u < std::min(e.u, f.u) || point.u > std::max(e.u, f.u))
        return false;
    const float v = e.v + (f.v - e.v) / (f.u - e.u) * (point.u - e.u);
    return v >= point.v;
}

} // namespace

float RayPlaneDistance(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXPLANE& plane)
{
    const float s = D3DXPlaneDotNormal(&plane, &direction);
    if (s >= 0.0f)
        return -1.0f;
    return -D3DXPlaneDotCoord(&plane, &origin) / s;
}

bool PointInTriangle(const D3DXVECTOR3& point, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                     const D3DXVECTOR3& c)
{
    const D3DXVECTOR3 ab = a - b, cb = c - b;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &ab, &cb);
    const SPPoint2 p = Project(point, normal), pa = Project(a, normal), pb = Project(b, normal),
                   pc = Project(c, normal);
    const int above = EdgeAbove(p, pa, pb) + EdgeAbove(p, pb, pc) + EdgeAbove(p, pc, pa);
    return above == 1;
}

float Fabs(float value) { return std::fabs(value); }

double SafeAcos(float value) { return std::acos(std::clamp(static_cast<double>(value), -1.0, 1.0)); }

double SafeAsin(float value) { return std::asin(std::clamp(static_cast<double>(value), -1.0, 1.0)); }
