#include "scene/PTransformation.h"

void CPTransformation::Reset()
{
    m_forward = Vec3(0.0f, 1.0f, 0.0f);
    m_side = LocalRotateForwardToSide(m_forward);
    m_up = Vec3(0.0f, 0.0f, 1.0f);
    m_position = Vec3::zero;
}

Vec3 CPTransformation::LocalizeDirection(const Vec3& v) const
{
    return Vec3(v.dot(m_side), v.dot(m_forward), v.dot(m_up));
}

Vec3 CPTransformation::LocalizePosition(const Vec3& p) const
{
    return LocalizeDirection(p - m_position);
}

Vec3 CPTransformation::GlobalizePosition(const Vec3& p) const
{
    return m_position + GlobalizeDirection(p);
}

Vec3 CPTransformation::GlobalizeDirection(const Vec3& v) const
{
    return m_side * v.x + m_forward * v.y + m_up * v.z;
}

void CPTransformation::Orthonormalize()
{
    m_side = m_forward.cross(m_up).normalize();
}

void CPTransformation::RegenerateBasisUnitForward(const Vec3& f)
{
    m_forward = f;
    Orthonormalize();
    m_up = m_side.cross(m_forward);
}

void CPTransformation::RegenerateBasis(const Vec3& f, const Vec3& u)
{
    m_up = u;
    RegenerateBasis(f.normalize());
}

void CPTransformation::RegenerateBasis(const Vec3& f)
{
    RegenerateBasisUnitForward(f.normalize());
}

Vec3 CPTransformation::LocalRotateForwardToSide(const Vec3& v) const
{
    return Vec3(-v.y, v.x, v.z);
}

Vec3 CPTransformation::GlobalRotateForwardToSide(const Vec3& v) const
{
    return GlobalizeDirection(LocalRotateForwardToSide(LocalizeDirection(v)));
}
