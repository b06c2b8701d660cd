/*
 * Evaluates a plane against four-component vectors, points and directions, and rescales a plane so
 * its normal has unit length. DotCoord is DotNormal plus d.
 */
#include "platform/math/PD3DXPlane.h"

#include <cmath>

float D3DXPlaneDot(const D3DXPLANE* pP, const D3DXVECTOR4* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d * pV->w;
}

float D3DXPlaneDotCoord(const D3DXPLANE* pP, const D3DXVECTOR3* pV)
{
    return D3DXPlaneDotNormal(pP, pV) + pP->d;
}

float D3DXPlaneDotNormal(const D3DXPLANE* pP, const D3DXVECTOR3* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z;
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP)
{
    const float length = std::sqrt(pP->a * pP->a + pP->b * pP->b + pP->c * pP->c);
    // A zero or NaN normal length fails this test and gives the all-zero plane, avoiding a
    // division by zero.
    if (length > 0.0f)
        *pOut = D3DXPLANE(pP->a / length, pP->b / length, pP->c / length, pP->d / length);
    else
        *pOut = D3DXPLANE();
    return pOut;
}
