/*
 * Keeps a perspective camera's matrices and frustum planes in step with its parameters. Update
 * rebuilds only what the dirty flags mark, then the combined matrix and its inverse. Through
 * UpdatePlanes it derives six planes from the clip-space corners mapped back into world space.
 * IsVisible and ToScreenFraction read these results, so they reflect new parameters only after
 * Update.
 */
#include "Render/cameras/PPerspectiveCamera.h"

#include "core/PConfig.h"

#include <cmath>

namespace {

// The plane through a, b and c: normal (b - a) x (c - a), d = -(normal . a).
D3DXPLANE PlaneThrough(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c)
{
    const D3DXVECTOR3 ab = b - a;
    const D3DXVECTOR3 ac = c - a;
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &ab, &ac);
    return D3DXPLANE(n.x, n.y, n.z, -D3DXVec3Dot(&n, &a));
}

} // namespace

void CPPerspectiveCamera::Update()
{
    // The flags are captured before being cleared below, so the combined matrix is rebuilt
    // whenever either flag was set.
    const bool changed = m_viewChanged || m_projectionChanged;
    if (m_viewChanged) {
        D3DXMatrixLookAtLH(&m_view, &m_eye, &m_target, &m_up);
        D3DXMatrixInverse(&m_inverseView, nullptr, &m_view);
        m_viewChanged = false;
    }
    if (m_projectionChanged) {
        // The aspect ratio is read only when the projection is marked changed, so a new screen
        // size takes effect only then.
        const float aspect = float(g_screenWidth) / float(g_screenHeight);
        D3DXMatrixPerspectiveFovLH(&m_projection, m_fov, aspect, m_near, m_far);
        m_projectionChanged = false;
    }
    if (!changed)
        return;
    D3DXMatrixMultiply(&m_viewProjection, &m_view, &m_projection);
    D3DXMatrixInverse(&m_inverseViewProjection, nullptr, &m_viewProjection);
    UpdatePlanes();
}

void CPPerspectiveCamera::UpdatePlanes()
{
    // The corners of clip space, c0..c7: x and y in {-1, 1}, z in {0, 1}, x fastest.
    D3DXVECTOR3 c[8];
    for (int i = 0; i < 8; ++i) {
        // For example, i = 5 gives (1, -1, 1): right, bottom, far.
        const D3DXVECTOR3 clip((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : 0.0f);
        D3DXVec3TransformCoord(&c[i], &clip, &m_inverseViewProjection);
    }
    // The corner order fixes each normal's direction; swapping two corners would turn a plane's
    // normal outwards.
    m_planes[kNear] = PlaneThrough(c[0], c[1], c[2]);
    m_planes[kFar] = PlaneThrough(c[6], c[7], c[5]);
    m_planes[kLeft] = PlaneThrough(c[2], c[6], c[4]);
    m_planes[kRight] = PlaneThrough(c[7], c[3], c[5]);
    m_planes[kTop] = PlaneThrough(c[2], c[3], c[6]);
    m_planes[kBottom] = PlaneThrough(c[1], c[0], c[4]);
}

bool CPPerspectiveCamera::IsVisible(const D3DXVECTOR3& a, const D3DXVECTOR3& b) const
{
    for (const D3DXPLANE& plane : m_planes) {
        bool allOutside = true;
        // A box is culled only when all eight of its corners lie on or behind one plane.
        for (int i = 0; i < 8 && allOutside; ++i) {
            const D3DXVECTOR3 corner((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
            allOutside = D3DXPlaneDotCoord(&plane, &corner) <= 0.0f;
        }
        if (allOutside)
            return false;
    }
    return true;
}

bool CPPerspectiveCamera::ToScreenFraction(const D3DXVECTOR3& point, D3DXVECTOR2& at) const
{
    const D3DXVECTOR4 p(point.x, point.y, point.z, 1.0f);
    D3DXVECTOR4 clip;
    D3DXVec4Transform(&clip, &p, &m_viewProjection);
    // A w of zero or below means the point is at or behind the eye's plane; the negated test also
    // rejects NaN.
    if (!(clip.w > 0.0f))
        return false;
    // Maps x from -1..1 to 0..1 and flips y so that 0 is the top; x/w = 0 gives 0.5.
    at = D3DXVECTOR2(0.5f * (clip.x / clip.w + 1.0f), 0.5f * (1.0f - clip.y / clip.w));
    return std::isfinite(at.x) && std::isfinite(at.y);
}
