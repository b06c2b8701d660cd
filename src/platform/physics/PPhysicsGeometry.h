// PPhysicsGeometry.h - one collision shape of a body: a box or a cylinder, placed in the body's
// frame, with a material.
//
// Box: full sizes along the shape's x, y and z. Cylinder: a diameter and a height along the
// shape's y axis; the ends are capped with half-spheres (a capsule whose straight part is the
// height). The frame is a row-vector matrix like the scene's: its first three rows are the
// shape's axes in the body's frame, its fourth row the shape's centre. The material is an index
// into the world's material table (0 after creation).
//
// Changes take effect at the body's next UpdateBoundingInfo. The world owns the geometry; it
// goes with its body.
#pragma once
#include "platform/math/PD3DXMatrix.h"
#include "platform/steer/Vec3.h"

class CPPhysicsGeometry {
public:
    enum Kind : int { kBox = 0, kCylinder = 1 };

    CPPhysicsGeometry();

    void SetBoxSize(float x, float y, float z);          // full sizes; makes the geometry a box
    void SetCylinder(float diameter, float height);      // makes it a cylinder along its y axis
    void SetTransform(const D3DXMATRIX& frame);          // rows: axes, then centre (body frame)
    void SetMaterialIndex(int index) { m_material = index; }

    Kind  GetKind() const { return m_kind; }
    const Vec3& GetBoxSize() const { return m_boxSize; }
    float GetDiameter() const { return m_diameter; }
    float GetHeight() const { return m_height; }
    const D3DXMATRIX& GetTransform() const { return m_frame; }
    int   GetMaterialIndex() const { return m_material; }

private:
    Kind       m_kind = kBox;
    Vec3       m_boxSize{1.0f, 1.0f, 1.0f};
    float      m_diameter = 1.0f;
    float      m_height = 1.0f;
    D3DXMATRIX m_frame;                          // identity after creation
    int        m_material = 0;
};
