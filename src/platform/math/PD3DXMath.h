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

constexpr float D3DXToRadian(float degree) { return degree * (D3DX_PI / 180.0f); }
constexpr float D3DXToDegree(float radian) { return radian * (180.0f / D3DX_PI); }
