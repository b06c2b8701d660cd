// PObb.h - an oriented box: a centre and half-size in its node's frame, placed in the world by
// a matrix, with its world corners, face planes and world extent.
//
// The owning node sets the world matrix (the box's local matrix x the node's world matrix)
// and calls Update; the tests then use the world values. Corners are numbered by the signs of
// their offsets along x, y, z: 0 (-,-,-), 1 (+,-,-), 2 (+,+,-), 3 (-,+,-), 4 (-,-,+),
// 5 (+,-,+), 6 (+,+,+), 7 (-,+,+). Planes, in order: -z, +x, +y, -x, -y, +z, with outward
// normals of any length while the world matrix keeps handedness. Copies copy every field.
#pragma once
#include "platform/math/PD3DXMath.h"
#include "platform/steer/Vec3.h"

#include <string>

class CPObb {
public:
    static constexpr int kCornerCount = 8;
    static constexpr int kPlaneCount = 6;
    static constexpr float kMinHalfSize = 0.001f;  // Update raises smaller half-sizes to this

    CPObb() = default;                            // a point at the origin, identity matrices
    // Centre and half-size in the node's frame (x, y, z used; w carried); identity matrices.
    CPObb(const D3DXVECTOR4& centre, const D3DXVECTOR4& halfSize);
    virtual ~CPObb() = default;

    virtual std::string GetClassName() const { return "CPObb"; }

    // Recomputes corners, planes and world extent from the centre, the half-size (each of x,
    // y, z below kMinHalfSize is raised to it, in the box itself) and the world matrix.
    void Update();

    // Tests the segment from start along direction (not necessarily of unit length) up to
    // length, in units of the direction's length. Returns true when the segment enters the box
    // through a face before length: length becomes the distance of the nearest such face (an
    // earlier face wins a tie) and plane that face's plane; otherwise both are left alone.
    // Faces are entered only from outside, so a segment starting inside a box of a
    // handedness-keeping matrix hits nothing. A start on the positive side of all six planes
    // (possible only inside a mirrored box, whose normals point inward) answers true with
    // length 0 and the plane untouched.
    bool IntersectSegment(const Vec3& start, const Vec3& direction, float& length, D3DXPLANE& plane) const;

    const D3DXVECTOR4& GetCentre() const { return m_centre; }
    const D3DXVECTOR4& GetHalfSize() const { return m_halfSize; }
    const D3DXMATRIX&  GetExtraMatrix() const { return m_extra; }  // carried, not used
    void SetExtraMatrix(const D3DXMATRIX& m) { m_extra = m; }
    const D3DXMATRIX&  GetWorldMatrix() const { return m_world; }
    void SetWorldMatrix(const D3DXMATRIX& m) { m_world = m; }
    const D3DXMATRIX&  GetLocalMatrix() const { return m_local; }  // placement within the node
    void SetLocalMatrix(const D3DXMATRIX& m) { m_local = m; }

    // World values of the last Update; index must be below kCornerCount / kPlaneCount.
    const D3DXVECTOR4& GetCorner(int index) const { return m_corners[index]; }
    const D3DXPLANE&   GetPlane(int index) const { return m_planes[index]; }
    const Vec3&        GetWorldMin() const { return m_worldMin; }
    const Vec3&        GetWorldMax() const { return m_worldMax; }

private:
    void UpdateCorners();
    void UpdatePlanes();
    void UpdateExtent();
    bool StartsInFrontOfAllPlanes(const Vec3& start) const;
    bool FaceContains(int face, const D3DXVECTOR3& point) const;

    D3DXVECTOR4 m_centre;
    D3DXVECTOR4 m_halfSize;
    D3DXMATRIX  m_extra = D3DXMATRIX::Identity();
    D3DXVECTOR4 m_corners[kCornerCount];
    D3DXPLANE   m_planes[kPlaneCount];
    Vec3        m_worldMin;
    Vec3        m_worldMax;
    D3DXMATRIX  m_world = D3DXMATRIX::Identity();
    D3DXMATRIX  m_local = D3DXMATRIX::Identity();
};
