// PPerspectiveCamera.h - a camera computed from an eye, a target, an up vector, a vertical
// field of view and two clip distances, with the frustum planes that visibility tests use.
//
// Writing eye, target or up marks the view changed; writing the field of view or a distance
// marks the projection changed. Nothing is recomputed until Update, so a camera whose owner
// never calls it keeps identity matrices. The owner sets every parameter before the first
// Update. Matrices are left-handed and used with row vectors; the aspect ratio is the
// configured screen width over height.
#pragma once
#include "Render/cameras/PBaseCamera.h"
#include "platform/math/PD3DXPlane.h"

class CPPerspectiveCamera : public CPBaseCamera {
public:
    // The frustum planes in world space, normals pointing inwards (not normalised).
    enum EPPlane { kNear, kFar, kLeft, kRight, kTop, kBottom, kPlaneCount };

    void SetEye(const D3DXVECTOR3& eye) { m_eye = eye; m_viewChanged = true; }
    void SetTarget(const D3DXVECTOR3& target) { m_target = target; m_viewChanged = true; }
    void SetUp(const D3DXVECTOR3& up) { m_up = up; m_viewChanged = true; }
    void SetFieldOfView(float radians) { m_fov = radians; m_projectionChanged = true; } // vertical
    void SetNear(float distance) { m_near = distance; m_projectionChanged = true; }
    void SetFar(float distance) { m_far = distance; m_projectionChanged = true; }

    // Recomputes what changed: the view and its inverse, the projection; then the
    // view-projection, its inverse and the planes. Nothing when neither changed.
    void Update();

    // false when the axis-aligned box with the opposite corners a and b (world space) lies
    // wholly on the outer side of one plane (touching it from outside counts as outside).
    // A box outside only near the frustum's corner regions may still answer true.
    bool IsVisible(const D3DXVECTOR3& a, const D3DXVECTOR3& b) const;

    // Where a world point lands on the screen, as fractions of its width and height (0, 0 the
    // top left); false for a point at or behind the eye's plane.
    bool ToScreenFraction(const D3DXVECTOR3& point, D3DXVECTOR2& at) const;

    const D3DXPLANE&   GetPlane(EPPlane plane) const { return m_planes[plane]; }
    const D3DXVECTOR3& GetEye() const { return m_eye; }
    const D3DXVECTOR3& GetTarget() const { return m_target; }
    const D3DXVECTOR3& GetUp() const { return m_up; }
    float GetFieldOfView() const { return m_fov; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }
    const D3DXMATRIX& GetViewProjection() const { return m_viewProjection; }
    const D3DXMATRIX& GetInverseView() const { return m_inverseView; }
    const D3DXMATRIX& GetInverseViewProjection() const { return m_inverseViewProjection; }

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPPerspectiveCamera"; }

private:
    void UpdatePlanes();                         // from the inverse view-projection

    D3DXPLANE   m_planes[kPlaneCount];
    D3DXVECTOR3 m_target;
    D3DXVECTOR3 m_eye;
    D3DXVECTOR3 m_up;
    float       m_fov = 0.0f;
    float       m_near = 0.0f;
    float       m_far = 0.0f;
    bool        m_projectionChanged = false;
    bool        m_viewChanged = false;
    D3DXMATRIX  m_viewProjection;
    D3DXMATRIX  m_inverseView;
    D3DXMATRIX  m_inverseViewProjection;
};
