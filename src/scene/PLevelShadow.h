// PLevelShadow.h - the level's planar shadow projection.
//
// The level builds it when it loads (D3DXMatrixShadow of the sun direction onto the ground
// z = 0); until then it is all zero. The bounding boxes of shadow-casting nodes grow by the
// shadow of their corners through it (CPAabb::ExtendByShadow).
#pragma once
#include "platform/math/PD3DXMatrix.h"

inline D3DXMATRIX g_levelShadowMatrix;  // zero until a level has been loaded
