// PD3DXQuaternion.h - the D3DX quaternion (x, y, z, w) and its functions.
//
// A unit quaternion (sin(a/2) * axis, cos(a/2)) stands for the rotation by a about the axis,
// the same rotation as D3DXMatrixRotationAxis gives. Every function writes through pOut and
// returns it; pOut may be the same object as an input. Default-constructed: all zero.
#pragma once
#include "platform/math/PD3DXVector.h"

struct D3DXMATRIX;

struct D3DXQUATERNION {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    D3DXQUATERNION() = default;
    D3DXQUATERNION(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
    explicit D3DXQUATERNION(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXQUATERNION& operator+=(const D3DXQUATERNION& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    D3DXQUATERNION& operator-=(const D3DXQUATERNION& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    D3DXQUATERNION& operator*=(const D3DXQUATERNION& q);          // D3DXQuaternionMultiply(this, q)
    D3DXQUATERNION& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
    D3DXQUATERNION& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXQUATERNION operator+() const { return *this; }
    D3DXQUATERNION operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
    D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return D3DXQUATERNION(*this) += q; }
    D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return D3DXQUATERNION(*this) -= q; }
    D3DXQUATERNION operator*(const D3DXQUATERNION& q) const { return D3DXQUATERNION(*this) *= q; }
    D3DXQUATERNION operator*(float f) const { return D3DXQUATERNION(*this) *= f; }
    D3DXQUATERNION operator/(float f) const { return D3DXQUATERNION(*this) /= f; }
    friend D3DXQUATERNION operator*(float f, const D3DXQUATERNION& q) { return q * f; }

    bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut);  // (0, 0, 0, 1)
float           D3DXQuaternionLength(const D3DXQUATERNION* pQ);
float           D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2);
// q / |q|; the zero quaternion gives the zero quaternion.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);
// (-x, -y, -z, w): the inverse rotation of a unit quaternion.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);
// The rotation pQ1 followed by pQ2 (the product q2 * q1), so that the matrix of the result is
// RotationQuaternion(q1) x RotationQuaternion(q2).
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2);
// Rotation by angle (radians) about the axis, normalised first. A zero axis gives
// (0, 0, 0, cos(angle / 2)).
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, float angle);
// The rotation of D3DXMatrixRotationYawPitchRoll with the same angles.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, float yaw, float pitch,
                                                   float roll);
// The unit quaternion of the rotation in the upper 3x3 part of a rotation matrix; of the two
// quaternions q and -q it answers the one the standard trace method finds.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM);
