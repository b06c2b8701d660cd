// PD3DXMath.h - the whole D3DX-compatible maths: vectors, matrices, quaternions, planes.
//
// The engine's one source of matrix maths: left-handed, row vectors, the D3DX formulas
// including their answers for degenerate input (a zero vector normalises to zero, a zero
// rotation axis, a singular matrix's inverse answers null).
#pragma once
#include "platform/math/PD3DXMatrix.h"
#include "platform/math/PD3DXPlane.h"
#include "platform/math/PD3DXQuaternion.h"
#include "platform/math/PD3DXVector.h"

constexpr float D3DX_PI = 3.141592654f;

// The engine's angles in radians, each the float nearest its exact value (the same float that
// 3.14159265f, 6.2831853f, 1.5707964f or 0.017453292f spell).
namespace radians {
constexpr float kPi = D3DX_PI;                   // half a turn
constexpr float kTwoPi = 2.0f * D3DX_PI;         // a whole turn
constexpr float kHalfPi = D3DX_PI / 2.0f;        // a quarter turn
constexpr float kDegree = D3DX_PI / 180.0f;      // one degree
} // namespace radians

constexpr float D3DXToRadian(float degree) { return degree * radians::kDegree; }
constexpr float D3DXToDegree(float radian) { return radian * (180.0f / D3DX_PI); }
