// PGeometry.h - small geometric tests and clamped number helpers used by the bounding volumes
// and across the engine.
//
// A plane is (a, b, c, d): the points p with a*p.x + b*p.y + c*p.z + d = 0; (a, b, c) is its
// normal, of any length.
#pragma once
#include "platform/math/PD3DXPlane.h"
#include "platform/math/PD3DXVector.h"

// The ray parameter t at which origin + t * direction meets the plane, in units of the
// direction's length, when the ray runs against the plane's normal; -1 when the direction is
// parallel to the plane or runs along its normal (the plane is seen from behind). A negative t
// other than -1 means the origin lies behind the plane: callers test it.
float RayPlaneDistance(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXPLANE& plane);

// Whether a point lying in the plane of triangle (a, b, c) lies inside it: the triangle is
// projected onto the two axes across its normal's largest component and the edges above the
// point are counted (inside when exactly one is). Points on an edge count as inside, except
// where the point shares its first projected coordinate with a corner and meets two edges.
// A degenerate triangle (zero normal) projects onto (x, y).
bool PointInTriangle(const D3DXVECTOR3& point, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                     const D3DXVECTOR3& c);

float  Fabs(float value);    // absolute value
double SafeAcos(float value); // acos with the argument clamped to [-1, 1]: above 1 gives 0, below -1 gives pi
double SafeAsin(float value); // asin with the argument clamped to [-1, 1]
