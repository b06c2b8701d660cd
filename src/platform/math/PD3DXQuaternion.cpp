/*
 * Implements quaternion arithmetic and builds rotations from an axis and angle, from yaw, pitch
 * and roll, or from a rotation matrix. The member *= forwards to D3DXQuaternionMultiply. Length,
 * dot product and normalisation copy the quaternion into a D3DXVECTOR4 and reuse the
 * four-component vector functions. The functions read their inputs into locals, or build the
 * result before one assignment, so pOut may be an input.
 */
#include "platform/math/PD3DXQuaternion.h"

#include "platform/math/PD3DXMatrix.h"
#include "platform/math/PD3DXVector.h"

#include <cmath>

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q)
{
    // this is passed as pQ1, so a *= b stores the product b * a: the rotation a followed by b.
    D3DXQuaternionMultiply(this, this, &q);
    return *this;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut)
{
    *pOut = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

// The square root of the quaternion's dot product with itself; a unit quaternion gives 1.
float D3DXQuaternionLength(const D3DXQUATERNION* pQ) { return std::sqrt(D3DXQuaternionDot(pQ, pQ)); }

// A quaternion as four floats, for the four-component vector operations it shares.
static D3DXVECTOR4 AsVector(const D3DXQUATERNION* pQ) { return D3DXVECTOR4(pQ->x, pQ->y, pQ->z, pQ->w); }

float D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2)
{
    const D3DXVECTOR4 a = AsVector(pQ1), b = AsVector(pQ2);
    return D3DXVec4Dot(&a, &b);
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    D3DXVECTOR4 v = AsVector(pQ);
    // A zero quaternion comes back as zero from D3DXVec4Normalize instead of being divided by
    // zero.
    D3DXVec4Normalize(&v, &v);
    *pOut = D3DXQUATERNION(v.x, v.y, v.z, v.w);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    *pOut = D3DXQUATERNION(-pQ->x, -pQ->y, -pQ->z, pQ->w);
    return pOut;
}

// Both inputs are copied before pOut is written, so the result is right when pOut is pQ1 or pQ2,
// as operator*= calls it.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2)
{
    // The Hamilton product a * b with a = q2 and b = q1.
    const D3DXQUATERNION a = *pQ2, b = *pQ1;
    *pOut = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                           a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                           a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                           a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, float angle)
{
    D3DXVECTOR3 n;
    // Example: angle pi about (0, 0, 2) normalises to (0, 0, 1) with s = sin(pi / 2) = 1, giving
    // (0, 0, 1, 0) up to rounding.
    D3DXVec3Normalize(&n, pV);
    const float s = std::sin(angle / 2.0f);
    *pOut = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f));
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, float yaw, float pitch,
                                                   float roll)
{
    // Example: yaw = pi with no pitch or roll gives cy = 0 and sy = 1, so the result is (0, 1, 0,
    // 0), a half turn about y.
    const float cy = std::cos(yaw / 2.0f), sy = std::sin(yaw / 2.0f);
    const float cp = std::cos(pitch / 2.0f), sp = std::sin(pitch / 2.0f);
    const float cr = std::cos(roll / 2.0f), sr = std::sin(roll / 2.0f);
    // yaw * pitch * roll as Hamilton products: roll is applied first.
    *pOut = D3DXQUATERNION(cy * sp * cr + sy * cp * sr,
                           sy * cp * cr - cy * sp * sr,
                           cy * cp * sr - sy * sp * cr,
                           cy * cp * cr + sy * sp * sr);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM)
{
    const auto& m = pM->m;
    // Each branch divides by a large s for its quaternion component, not one near zero. Example:
    // the identity has trace 3 and s = 2 * sqrt(4) = 4, giving (0, 0, 0, 1).
    const float trace = m[0][0] + m[1][1] + m[2][2];
    D3DXQUATERNION q;
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);          // 4w
        q = D3DXQUATERNION((m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s,
                           (m[0][1] - m[1][0]) / s, 0.25f * s);
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        // Example: a half turn about x has diagonal (1, -1, -1) and trace -1. Then s = 2 * sqrt(4)
        // = 4, giving x = 1 and y, z, w = 0.
        const float s = 2.0f * std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]); // 4x
        q = D3DXQUATERNION(0.25f * s, (m[0][1] + m[1][0]) / s,
                           (m[0][2] + m[2][0]) / s, (m[1][2] - m[2][1]) / s);
    } else if (m[1][1] >= m[2][2]) {
        const float s = 2.0f * std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]); // 4y
        q = D3DXQUATERNION((m[0][1] + m[1][0]) / s, 0.25f * s,
                           (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s);
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]); // 4z
        q = D3DXQUATERNION((m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s,
                           0.25f * s, (m[0][1] - m[1][0]) / s);
    }
    *pOut = q;
    return pOut;
}
