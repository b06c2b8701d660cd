// PD3DXMatrix.h - the D3DX 4x4 matrix and the matrix builders.
//
// Row-major, used with row vectors (p' = p x M; the translation is the fourth row) in a
// left-handed world: a positive angle turns clockwise when one looks along the axis towards
// the origin. A x B applies A first, then B. Every function writes through pOut and returns
// it; pOut may be the same object as an input. A default-constructed matrix is all zero.
#pragma once
#include "platform/PD3DTypes.h"
#include "platform/math/PD3DXVector.h"

struct D3DXQUATERNION;
struct D3DXPLANE;

struct D3DXMATRIX : public D3DMATRIX {
    D3DXMATRIX() : D3DMATRIX{} {}
    explicit D3DXMATRIX(const float* f);                          // 16 floats, row by row
    D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}              // NOLINT: implicit, as in D3DX
    D3DXMATRIX(float f11, float f12, float f13, float f14,
               float f21, float f22, float f23, float f24,
               float f31, float f32, float f33, float f34,
               float f41, float f42, float f43, float f44);
    static D3DXMATRIX Identity();                                 // D3DXMatrixIdentity as a value

    float& operator()(UINT row, UINT col) { return m[row][col]; }
    float  operator()(UINT row, UINT col) const { return m[row][col]; }
    operator float*() { return &_11; }
    operator const float*() const { return &_11; }

    D3DXMATRIX& operator*=(const D3DXMATRIX& b);                  // this = this x b
    D3DXMATRIX& operator+=(const D3DXMATRIX& b);
    D3DXMATRIX& operator-=(const D3DXMATRIX& b);
    D3DXMATRIX& operator*=(float f);
    D3DXMATRIX& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXMATRIX operator+() const { return *this; }
    D3DXMATRIX operator-() const { return *this * -1.0f; }
    D3DXMATRIX operator*(const D3DXMATRIX& b) const { return D3DXMATRIX(*this) *= b; }
    D3DXMATRIX operator+(const D3DXMATRIX& b) const { return D3DXMATRIX(*this) += b; }
    D3DXMATRIX operator-(const D3DXMATRIX& b) const { return D3DXMATRIX(*this) -= b; }
    D3DXMATRIX operator*(float f) const { return D3DXMATRIX(*this) *= f; }
    D3DXMATRIX operator/(float f) const { return D3DXMATRIX(*this) /= f; }
    friend D3DXMATRIX operator*(float f, const D3DXMATRIX& a) { return a * f; }

    bool operator==(const D3DXMATRIX& b) const;                   // every element equal
    bool operator!=(const D3DXMATRIX& b) const { return !(*this == b); }
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut);
// pM1 x pM2: pM1's transform first, then pM2's.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
float       D3DXMatrixDeterminant(const D3DXMATRIX* pM);
// The inverse of pM. pDeterminant (may be null) receives the determinant in every case. A
// singular matrix (determinant exactly 0) answers null and leaves pOut untouched.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM);

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz);
// Rotations by an angle in radians about the named axis.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle);
// Rotation about an arbitrary axis, which is normalised first. A zero axis leaves only the
// cos(angle) diagonal: diag(cos, cos, cos, 1).
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, float angle);
// The rotation of a quaternion, which is NOT normalised first (a non-unit quaternion also
// scales and shears).
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ);
// Roll about Z, then pitch about X, then yaw about Y: RotationZ(roll) x RotationX(pitch) x
// RotationY(yaw).
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll);

// Left-handed view matrix: z axis = normalise(at - eye), x = normalise(up x z), y = z x x;
// the fourth row is (-x.eye, -y.eye, -z.eye, 1). Degenerate input (eye = at, or up along the
// view) gives zero axes, as the normalisation of a zero vector does.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp);
// Left-handed perspective projection: vertical field of view in radians, aspect = width /
// height; depth maps [zn, zf] to [0, 1]. zn = zf or a zero aspect gives infinities, as in D3DX.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovY, float aspect, float zn, float zf);
// Left-handed off-centre orthographic projection of the box [l, r] x [b, t] x [zn, zf] onto
// x, y in [-1, 1] and z in [0, 1].
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t,
                                       float zn, float zf);
// Planar projection flattening geometry onto the plane along the light: the light is a
// direction when its w is 0, a point when 1. With P the plane normalised and d = P . L (four
// components): M[i][j] = d * (i == j) - P[i] * L[j].
D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* pOut, const D3DXVECTOR4* pLight, const D3DXPLANE* pPlane);
