// PShotRandom.h - the random draws the effect kinds share (explosions, blood, sparks, debris):
// a uniform value and a random rotation, both from the project generator (core/PRandom).
#pragma once
#include "platform/math/PD3DXMath.h"
#include "platform/steer/Vec3.h"

class CPShotRandom {
public:
    // a + (b - a) x Rand() / kRandMax: one draw, a and b both reachable.
    static float Uniform(float a, float b);
    // A yaw-pitch-roll rotation with each angle uniform in [0, 2 pi], drawn roll, pitch, yaw.
    static D3DXMATRIX Rotation();
    // v turned by the rotation part of m.
    static Vec3 Turn(const D3DXMATRIX& m, const Vec3& v);
};
