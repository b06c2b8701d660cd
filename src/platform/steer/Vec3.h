// Vec3.h - the three-float vector of the steering library and of the engine: positions of scene
// nodes, steering forces, sound positions.
//
// Exactly three contiguous floats (it is copied into vertex-like and particle records). It
// converts to and from the D3DX vector, so the same values pass to the D3DX-style maths.
// Method names follow the steering library (dot, cross, length, parallelComponent, ...).
#pragma once
#include "platform/math/PD3DXVector.h"

#include <cmath>

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    Vec3() = default;
    Vec3(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}
    Vec3(const D3DVECTOR& v) : x(v.x), y(v.y), z(v.z) {}          // NOLINT: implicit
    operator D3DXVECTOR3() const { return D3DXVECTOR3(x, y, z); } // NOLINT: implicit

    static const Vec3 zero;                                        // (0, 0, 0)

    // Sets the components and returns a copy of the result.
    Vec3 set(float fx, float fy, float fz) { x = fx; y = fy; z = fz; return *this; }

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    // Each component multiplied by 1/s: s = 0 gives infinities (or NaN for a zero component).
    Vec3 operator/(float s) const { return *this * (1.0f / s); }

    Vec3& operator+=(const Vec3& v) { return *this = *this + v; }
    Vec3& operator-=(const Vec3& v) { return *this = *this - v; }
    Vec3 operator*=(float s) { return *this = *this * s; }        // returns a copy
    Vec3& operator/=(float s) { return *this = *this / s; }       // multiplies by 1/s

    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vec3  cross(const Vec3& v) const { return Vec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    float lengthSquared() const { return dot(*this); }
    float length() const { return std::sqrt(lengthSquared()); }
    float distance(const Vec3& v) const { return (*this - v).length(); }

    // This vector divided by its length; a zero vector stays zero.
    Vec3 normalize() const
    {
        const float len = length();
        return len > 0.0f ? *this / len : *this;
    }
    // The part of this vector along unitBasis (which must have length 1), and the rest.
    Vec3 parallelComponent(const Vec3& unitBasis) const { return unitBasis * dot(unitBasis); }
    Vec3 perpendicularComponent(const Vec3& unitBasis) const { return *this - parallelComponent(unitBasis); }
    // This vector shortened to maxLength when it is longer; direction kept.
    Vec3 truncateLength(float maxLength) const
    {
        const float len = length();
        return len > maxLength ? *this * (maxLength / len) : *this;
    }
};

inline const Vec3 Vec3::zero(0.0f, 0.0f, 0.0f);

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }
