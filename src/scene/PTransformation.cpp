/*
 * Exposes an SPFrame through overridable methods, forwarding each operation to the frame member.
 * The two RegenerateBasis forms chain, two-argument to one-argument to RegenerateBasisUnitForward,
 * through virtual calls, so an override of a later step also changes the earlier forms.
 */
#include "scene/PTransformation.h"

void CPTransformation::Reset()
{
    m_frame.Reset();
}

Vec3 CPTransformation::LocalizeDirection(const Vec3& v) const
{
    return m_frame.LocalizeDirection(v);
}

Vec3 CPTransformation::LocalizePosition(const Vec3& p) const
{
    return m_frame.LocalizePosition(p);
}

Vec3 CPTransformation::GlobalizePosition(const Vec3& p) const
{
    return m_frame.GlobalizePosition(p);
}

Vec3 CPTransformation::GlobalizeDirection(const Vec3& v) const
{
    return m_frame.GlobalizeDirection(v);
}

void CPTransformation::Orthonormalize()
{
    m_frame.Orthonormalize();
}

void CPTransformation::RegenerateBasisUnitForward(const Vec3& f)
{
    m_frame.RegenerateBasisUnitForward(f);
}

void CPTransformation::RegenerateBasis(const Vec3& f, const Vec3& u)
{
    m_frame.up = u;
    // up must be stored before this call, because the chain builds side from forward x up.
    RegenerateBasis(f.normalize());              // the one-argument form, as a virtual call
}

void CPTransformation::RegenerateBasis(const Vec3& f)
{
    RegenerateBasisUnitForward(f.normalize());
}

Vec3 CPTransformation::LocalRotateForwardToSide(const Vec3& v) const
{
    // The static form ignores this frame's axes, so the result depends on v only.
    return SPFrame::LocalRotateForwardToSide(v);
}

Vec3 CPTransformation::GlobalRotateForwardToSide(const Vec3& v) const
{
    return m_frame.GlobalRotateForwardToSide(v);
}
