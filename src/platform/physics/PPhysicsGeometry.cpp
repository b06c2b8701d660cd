/*
 * Holds one geometry's box size, or its cylinder diameter and height, and its frame within the
 * body. The frame starts as the identity, and the last Set call picks the kind.
 */
#include "platform/physics/PPhysicsGeometry.h"

CPPhysicsGeometry::CPPhysicsGeometry()
{
    D3DXMatrixIdentity(&m_frame);
}

void CPPhysicsGeometry::SetBoxSize(float x, float y, float z)
{
    m_kind = kBox;
    m_boxSize = Vec3(x, y, z);
}

void CPPhysicsGeometry::SetCylinder(float diameter, float height)
{
    m_kind = kCylinder;
    m_diameter = diameter;
    m_height = height;
}

void CPPhysicsGeometry::SetTransform(const D3DXMATRIX& frame)
{
    m_frame = frame;
}
