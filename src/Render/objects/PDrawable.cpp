/*
 * Supplies the default identity world matrix and places a vertex's position and normal by a
 * matrix.
 */
#include "Render/objects/PDrawable.h"

const D3DXMATRIX& CPDrawable::GetWorldMatrix() const
{
    static const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return identity;
}

void CPDrawable::PlaceVertex(SPVertex& d, const SPVertex& s, const D3DXMATRIX& w)
{
    // The row vector is multiplied by w. For example, translation (5,0,0) moves (1,2,3) to
    // (6,2,3).
    d.x = s.x * w._11 + s.y * w._21 + s.z * w._31 + w._41;
    d.y = s.x * w._12 + s.y * w._22 + s.z * w._32 + w._42;
    d.z = s.x * w._13 + s.y * w._23 + s.z * w._33 + w._43;
    d.nx = s.nx * w._11 + s.ny * w._21 + s.nz * w._31;
    d.ny = s.nx * w._12 + s.ny * w._22 + s.nz * w._32;
    d.nz = s.nx * w._13 + s.ny * w._23 + s.nz * w._33;
}
