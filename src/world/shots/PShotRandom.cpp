// PShotRandom.cpp - the shared random draws of the effect kinds.
#include "world/shots/PShotRandom.h"

#include "core/PRandom.h"
#include "platform/math/PD3DXMath.h"

namespace {
}

float CPShotRandom::Uniform(float a, float b)
{
    // For example, Uniform(-0.1, 0.1) gives -0.1 at Rand() = 0, 0.1 at Rand() = kRandMax, and
    // about 0 halfway.
    return a + (b - a) * float(Rand()) / float(kRandMax);
}

D3DXMATRIX CPShotRandom::Rotation()
{
    // The three draws run roll, pitch, yaw. Changing the order changes which angle each generator
    // value feeds.
    const float roll = Uniform(0.0f, radians::kTwoPi);
    const float pitch = Uniform(0.0f, radians::kTwoPi);
    const float yaw = Uniform(0.0f, radians::kTwoPi);
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
    return m;
}

Vec3 CPShotRandom::Turn(const D3DXMATRIX& m, const Vec3& v)
{
    const D3DXVECTOR3 in(v.x, v.y, v.z);
    D3DXVECTOR3 out;
    // TransformNormal uses only the 3x3 part, so any translation in m is ignored.
    D3DXVec3TransformNormal(&out, &in, &m);
    return Vec3(out.x, out.y, out.z);
}
