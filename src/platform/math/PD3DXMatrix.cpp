/*
 * Implements the D3DX matrix type's operators and the matrix builders with row-vector conventions.
 * Rotation builders fill a 3x3 block through SetRotation, and the others write all sixteen
 * elements before returning pOut. The determinant and the inverse share Minor, Cofactor and
 * Determinant, which expand by cofactors in double. Multiply and Inverse build the result in a
 * local matrix before copying it, which is what lets pOut alias an input.
 */
#include "platform/math/PD3DXMatrix.h"

#include "platform/math/PD3DXPlane.h"
#include "platform/math/PD3DXQuaternion.h"

#include <cmath>

namespace {

// Determinant of the 3x3 matrix left when row `row` and column `col` are struck out, in double
// so that the inverse loses as little as possible.
double Minor(const D3DXMATRIX& m, int row, int col)
{
    double a[3][3];
    // i and j count the rows and columns of the 3x3 result while the struck row and column are
    // skipped. Striking row 1 and column 2 leaves rows 0, 2, 3 and columns 0, 1, 3.
    for (int r = 0, i = 0; r < 4; ++r) {
        if (r == row)
            continue;
        for (int c = 0, j = 0; c < 4; ++c)
            if (c != col)
                a[i][j++] = m.m[r][c];
        ++i;
    }
    // The 3x3 determinant, expanded along its first row.
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
         - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
         + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

double Cofactor(const D3DXMATRIX& m, int row, int col)
{
    // The checkerboard sign: (0,0) gives +1, (0,1) gives -1 and (1,1) gives +1.
    return ((row + col) % 2 ? -1.0 : 1.0) * Minor(m, row, col);
}

double Determinant(const D3DXMATRIX& m)
{
    double det = 0.0;
    // Expansion along row 0; each term's minor is computed in double.
    for (int col = 0; col < 4; ++col)
        det += m.m[0][col] * Cofactor(m, 0, col);
    return det;
}

// The 3x3 rotation block with the identity around it.
D3DXMATRIX* SetRotation(D3DXMATRIX* pOut, const float r[3][3])
{
    *pOut = D3DXMATRIX(r[0][0], r[0][1], r[0][2], 0.0f,
                       r[1][0], r[1][1], r[1][2], 0.0f,
                       r[2][0], r[2][1], r[2][2], 0.0f,
                       0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

} // namespace

D3DXMATRIX::D3DXMATRIX(const float* f) : D3DMATRIX{}
{
    // i / 4 is the row and i % 4 the column, so f[5] goes to m[1][1].
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = f[i];
}

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14,
                       float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34,
                       float f41, float f42, float f43, float f44)
    : D3DMATRIX{}
{
    _11 = f11; _12 = f12; _13 = f13; _14 = f14;
    _21 = f21; _22 = f22; _23 = f23; _24 = f24;
    _31 = f31; _32 = f32; _33 = f33; _34 = f34;
    _41 = f41; _42 = f42; _43 = f43; _44 = f44;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& b)
{
    // Multiply computes into a local before storing, so this can be both an input and the output.
    D3DXMatrixMultiply(this, this, &b);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] += b.m[r][c];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] -= b.m[r][c];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] *= f;
    return *this;
}

bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != b.m[r][c])
                return false;
    return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut)
{
    // The identity is built as a scaling by one.
    return D3DXMatrixScaling(pOut, 1.0f, 1.0f, 1.0f);
}

D3DXMATRIX D3DXMATRIX::Identity()
{
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    D3DXMATRIX product;
    // Row r of pM1 dotted with column c of pM2. Because product is local, pOut may be pM1 or pM2.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product.m[r][c] = pM1->m[r][0] * pM2->m[0][c] + pM1->m[r][1] * pM2->m[1][c]
                            + pM1->m[r][2] * pM2->m[2][c] + pM1->m[r][3] * pM2->m[3][c];
    *pOut = product;
    return pOut;
}

float D3DXMatrixDeterminant(const D3DXMATRIX* pM)
{
    return static_cast<float>(Determinant(*pM));
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM)
{
    const double det = Determinant(*pM);
    // The determinant is handed back before the singular check, so the caller gets it even when
    // null is returned.
    if (pDeterminant)
        *pDeterminant = static_cast<float>(det);
    // Only an exact zero counts as singular; a nearly singular matrix is still inverted and can
    // give very large elements.
    if (det == 0.0)
        return nullptr;
    D3DXMATRIX inverse;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse.m[c][r] = static_cast<float>(Cofactor(*pM, r, c) / det);
    *pOut = inverse;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z)
{
    D3DXMatrixIdentity(pOut);
    // The translation sits in the fourth row because points are row vectors: (x, y, z, 1) x M adds
    // _41, _42 and _43.
    pOut->_41 = x;
    pOut->_42 = y;
    pOut->_43 = z;
    return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz)
{
    *pOut = D3DXMATRIX(sx, 0.0f, 0.0f, 0.0f,
                       0.0f, sy, 0.0f, 0.0f,
                       0.0f, 0.0f, sz, 0.0f,
                       0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Each row is the image of an axis. At angle pi/2, c is 0 and s is 1, so row 1 sends the y
    // axis to (0, 0, 1).
    const float r[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}};
    return SetRotation(pOut, r);
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float r[3][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}};
    return SetRotation(pOut, r);
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float r[3][3] = {{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}};
    return SetRotation(pOut, r);
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, float angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, pV);
    // t = 1 - cos weights the part of the rotation along the axis. At angle 0, t and s are both 0
    // and the block is the identity.
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float r[3][3] = {
        {t * n.x * n.x + c,       t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y},
        {t * n.x * n.y - s * n.z, t * n.y * n.y + c,       t * n.y * n.z + s * n.x},
        {t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c},
    };
    return SetRotation(pOut, r);
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ)
{
    // The identity quaternion (0, 0, 0, 1) makes every product term zero and leaves the identity
    // block.
    const float x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
    const float r[3][3] = {
        {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w),        2.0f * (x * z - y * w)},
        {2.0f * (x * y - z * w),        1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w)},
        {2.0f * (x * z + y * w),        2.0f * (y * z - x * w),        1.0f - 2.0f * (x * x + y * y)},
    };
    return SetRotation(pOut, r);
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll)
{
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cr = std::cos(roll), sr = std::sin(roll);
    // RotationZ(roll) x RotationX(pitch) x RotationY(yaw), multiplied out.
    const float r[3][3] = {
        {cr * cy + sr * sp * sy,  sr * cp, sr * sp * cy - cr * sy},
        {cr * sp * sy - sr * cy,  cr * cp, sr * sy + cr * sp * cy},
        {cp * sy,                 -sp,     cp * cy},
    };
    return SetRotation(pOut, r);
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    // zAxis points from the eye to the target. The cross products in the order up x z, then z x x,
    // keep the basis left-handed.
    D3DXVECTOR3 zAxis = *pAt - *pEye, xAxis, yAxis;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVec3Cross(&xAxis, pUp, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    // y needs no normalising because z and x are unit length and at right angles. The axes then go
    // into the columns, the inverse of the camera's rotation, and the fourth row moves the eye to
    // the origin.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *pOut = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f,
                       xAxis.y, yAxis.y, zAxis.y, 0.0f,
                       xAxis.z, yAxis.z, zAxis.z, 0.0f,
                       -D3DXVec3Dot(&xAxis, pEye), -D3DXVec3Dot(&yAxis, pEye), -D3DXVec3Dot(&zAxis, pEye), 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovY, float aspect, float zn, float zf)
{
    // A field of view of pi/2 gives tan(pi/4) = 1, so yScale is 1; an aspect of 2 makes xScale
    // 0.5.
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    // With zn 1 and zf 101, depth is 1.01, giving z' = 1.01 z - 1.01 and w' = z. After the divide,
    // z = 1 maps to 0 and z = 101 maps to 1.
    const float depth = zf / (zf - zn);
    *pOut = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f,
                       0.0f, yScale, 0.0f, 0.0f,
                       0.0f, 0.0f, depth, 1.0f,
                       0.0f, 0.0f, -zn * depth, 0.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t,
                                       float zn, float zf)
{
    *pOut = D3DXMATRIX(2.0f / (r - l), 0.0f, 0.0f, 0.0f,
                       0.0f, 2.0f / (t - b), 0.0f, 0.0f,
                       0.0f, 0.0f, 1.0f / (zf - zn), 0.0f,
                       (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1.0f);
    // The fourth row recentres each range. With l 0 and r 800, the x scale is 1/400 and the offset
    // (0 + 800) / (0 - 800) is -1, so x 0 goes to -1 and x 800 goes to 1.
    return pOut;
}

D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* pOut, const D3DXVECTOR4* pLight, const D3DXPLANE* pPlane)
{
    D3DXPLANE p;
    D3DXPlaneNormalize(&p, pPlane);
    // d is the normalised plane evaluated at the light, using all four components of each.
    const float d = D3DXPlaneDot(&p, pLight);
    const float plane[4] = {p.a, p.b, p.c, p.d};
    const float light[4] = {pLight->x, pLight->y, pLight->z, pLight->w};
    D3DXMATRIX shadow;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            shadow.m[i][j] = (i == j ? d : 0.0f) - plane[i] * light[j];
    *pOut = shadow;
    return pOut;
}
