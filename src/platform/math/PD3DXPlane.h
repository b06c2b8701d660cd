// PD3DXPlane.h - the D3DX plane (a, b, c, d) and its functions.
//
// The points p of the plane satisfy a*p.x + b*p.y + c*p.z + d = 0; (a, b, c) is its normal,
// not necessarily of unit length. Default-constructed: all zero.
#pragma once
#include "platform/math/PD3DXVector.h"

struct D3DXPLANE {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

    D3DXPLANE() = default;
    D3DXPLANE(float fa, float fb, float fc, float fd) : a(fa), b(fb), c(fc), d(fd) {}
    explicit D3DXPLANE(const float* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}

    operator float*() { return &a; }
    operator const float*() const { return &a; }

    D3DXPLANE operator+() const { return *this; }
    D3DXPLANE operator-() const { return D3DXPLANE(-a, -b, -c, -d); }

    bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// a*v.x + b*v.y + c*v.z + d*v.w.
float      D3DXPlaneDot(const D3DXPLANE* pP, const D3DXVECTOR4* pV);
// a*v.x + b*v.y + c*v.z + d: the signed distance of a point, in units of the normal's length.
float      D3DXPlaneDotCoord(const D3DXPLANE* pP, const D3DXVECTOR3* pV);
// a*v.x + b*v.y + c*v.z: the normal's dot product with a direction.
float      D3DXPlaneDotNormal(const D3DXPLANE* pP, const D3DXVECTOR3* pV);
// All four values divided by the normal's length; a zero normal gives the zero plane.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP);
