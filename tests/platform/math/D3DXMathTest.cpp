// The D3DX-compatible maths against hand-computed values, degenerate input included.
#include "platform/math/PD3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One absolute tolerance serves every near comparison. Values here reach 33, where one float step
// is about 4e-6.
constexpr float kTol = 1e-5f;
constexpr float kHalfPi = D3DX_PI / 2.0f;
// Sine and cosine of 45 degrees, the parts of a quarter-turn quaternion.
const float kRootHalf = std::sqrt(0.5f);

// Reports a mismatch by one-based row and column, so element 34 is _34.
void ExpectNear(const D3DXMATRIX& got, const D3DXMATRIX& want, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.m[r][c], want.m[r][c], kTol) << what << " element " << r + 1 << c + 1;
}

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}

// Serves four-component results, vectors and quaternions, passed where a float pointer is
// expected.
void ExpectNear(const float* got, const float* want, int count, const std::string& what)
{
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(got[i], want[i], kTol) << what << " component " << i;
}

// The address of a temporary that lives to the end of the full expression.
template <class T>
const T* P(const T& value) { return &value; }

// Points multiply as row vectors on the left, so the 3x3 part is given row by row and t1 to t3
// form the translation row. The last column is always 0, 0, 0, 1.
D3DXMATRIX Rows(float a11, float a12, float a13, float a21, float a22, float a23,
                float a31, float a32, float a33, float t1 = 0, float t2 = 0, float t3 = 0)
{
    return D3DXMATRIX(a11, a12, a13, 0, a21, a22, a23, 0, a31, a32, a33, 0, t1, t2, t3, 1);
}

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, x, y, z);
}

D3DXMATRIX RotationX(float a) { D3DXMATRIX m; return *D3DXMatrixRotationX(&m, a); }
D3DXMATRIX RotationY(float a) { D3DXMATRIX m; return *D3DXMatrixRotationY(&m, a); }
D3DXMATRIX RotationZ(float a) { D3DXMATRIX m; return *D3DXMatrixRotationZ(&m, a); }

} // namespace

TEST(D3DXVector, ThreeComponentFunctions)
{
    // out starts at 9s, so the zero case shows the result is written and not left behind.
    const struct { D3DXVECTOR3 v; D3DXVECTOR3 normalised; float length; } norms[] = {
        {{3, 4, 0},   {0.6f, 0.8f, 0}, 5},
        {{0, 0, -2},  {0, 0, -1},      2},
        {{0, 0, 0},   {0, 0, 0},       0},   // a zero vector normalises to zero
        {{1e-20f, 0, 0}, {1, 0, 0},    1e-20f}, // no threshold: only an exact 0 counts as zero
    };
    for (const auto& c : norms) {
        D3DXVECTOR3 out(9, 9, 9);
        ExpectNear(*D3DXVec3Normalize(&out, &c.v), c.normalised, "normalise");
        EXPECT_NEAR(D3DXVec3Length(&c.v), c.length, kTol);
    }

    // (1, 2, 3) x (4, 5, 6) = (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (-3, 6, -3), and the dot is 4 +
    // 10 + 18 = 32. Swapping the operands flips the cross.
    const struct { D3DXVECTOR3 a, b, cross; float dot; } pairs[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},   0},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1},  0},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}, 32},
        {{2, 2, 2}, {1, 1, 1}, {0, 0, 0},   6},   // parallel
    };
    for (const auto& c : pairs) {
        D3DXVECTOR3 out;
        ExpectNear(*D3DXVec3Cross(&out, &c.a, &c.b), c.cross, "cross");
        EXPECT_FLOAT_EQ(D3DXVec3Dot(&c.a, &c.b), c.dot);
    }

    D3DXVECTOR3 a(1, 5, -2), b(3, -1, -2), lo, hi;
    // Minimize and Maximize work per component. The squared length of a is 1 + 25 + 4 = 30.
    ExpectNear(*D3DXVec3Minimize(&lo, &a, &b), D3DXVECTOR3(1, -1, -2), "minimize");
    ExpectNear(*D3DXVec3Maximize(&hi, &a, &b), D3DXVECTOR3(3, 5, -2), "maximize");
    EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&a), 30.0f);

    // The output may be an input.
    D3DXVec3Cross(&a, &a, &b);
    // (5·-2 − -2·-1, -2·3 − 1·-2, 1·-1 − 5·3) = (-12, -4, -16). This holds only if every input
    // component is read before the output is written.
    ExpectNear(a, D3DXVECTOR3(-12, -4, -16), "cross in place");
}

TEST(D3DXVector, TransformsOfPointsAndDirections)
{
    // Rotation a quarter about z, then a move by (10, 20, 30); the last matrix has w = 2 for
    // every point, so TransformCoord halves what Transform gives.
    const D3DXMATRIX turnAndMove = Rows(0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30);
    D3DXMATRIX halving = turnAndMove;
    halving._44 = 2;
    // For (1, 2, 3): x = 2·-1 + 10 = 8, y = 1 + 20 = 21, z = 3 + 30 = 33. halving changes only
    // _44, so w becomes 2 and TransformCoord divides by it. TransformNormal ignores the
    // translation row, giving (-2, 1, 3), so the origin keeps only the move.
    const struct { const D3DXMATRIX* m; D3DXVECTOR3 v; float full[4]; D3DXVECTOR3 coord, normal; } cases[] = {
        {&turnAndMove, {1, 2, 3}, {8, 21, 33, 1},  {8, 21, 33}, {-2, 1, 3}},
        {&halving,     {1, 2, 3}, {8, 21, 33, 2},  {4, 10.5f, 16.5f}, {-2, 1, 3}},
        {&turnAndMove, {0, 0, 0}, {10, 20, 30, 1}, {10, 20, 30}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        D3DXVECTOR4 full;
        D3DXVECTOR3 coord, normal;
        ExpectNear(*D3DXVec3Transform(&full, &c.v, c.m), c.full, 4, "transform");
        ExpectNear(*D3DXVec3TransformCoord(&coord, &c.v, c.m), c.coord, "transform coord");
        ExpectNear(*D3DXVec3TransformNormal(&normal, &c.v, c.m), c.normal, "transform normal");
    }

    // A point that a projection sends to w = 0 has no finite image.
    D3DXMATRIX projection;
    // This perspective matrix copies view z into w (_34 = 1, _44 = 0), so a point with z = 0 is
    // divided by zero.
    D3DXMatrixPerspectiveFovLH(&projection, kHalfPi, 1, 1, 10);
    const D3DXVECTOR3 onEyePlane(1, 1, 0);
    D3DXVECTOR3 image;
    D3DXVec3TransformCoord(&image, &onEyePlane, &projection);
    EXPECT_FALSE(std::isfinite(image.x));
}

TEST(D3DXVector, FourComponentFunctions)
{
    // zero is default-constructed, and normalising it must give zero back. The length is sqrt(1 +
    // 4 + 4 + 16) = 5, so normalising divides by 5.
    const D3DXVECTOR4 v(1, 2, 2, 4), zero;
    D3DXVECTOR4 out;
    EXPECT_FLOAT_EQ(D3DXVec4Length(&v), 5.0f);
    const float normalised[4] = {0.2f, 0.4f, 0.4f, 0.8f};
    ExpectNear(*D3DXVec4Normalize(&out, &v), normalised, 4, "normalise");
    EXPECT_EQ(*D3DXVec4Normalize(&out, &zero), zero);

    // All four components take part: w scales the translation row.
    const D3DXMATRIX m = Rows(2, 0, 0, 0, 3, 0, 0, 0, 4, 1, 1, 1);
    // For (1, 2, 2, 4): x = 1·2 + 4·1 = 6, y = 2·3 + 4 = 10, z = 2·4 + 4 = 12, and w stays 4.
    const float transformed[4] = {6, 10, 12, 4};
    ExpectNear(*D3DXVec4Transform(&out, &v, &m), transformed, 4, "transform");
}

TEST(D3DXMatrix, BuildersMatchHandComputedValues)
{
    D3DXMATRIX m;
    // Each builder runs while the table is initialised and its result is copied, so one m serves
    // every case. With a zero axis the sine and axis terms vanish, leaving cos(π/3) = 0.5 on the
    // diagonal. The quaternion (2, 0, 0, 0) is used as given, putting 1 − 2·4 = −7 on _22 and _33.
    // The perspective with a right angle and aspect 2 has y scale 1, x scale 0.5, far/(far − near)
    // = 1.5 and −near·far/(far − near) = −1.5.
    const struct { const char* name; D3DXMATRIX got, want; } cases[] = {
        {"identity", *D3DXMatrixIdentity(&m), Rows(1, 0, 0, 0, 1, 0, 0, 0, 1)},
        {"translation", *D3DXMatrixTranslation(&m, 1, 2, 3), Rows(1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3)},
        {"scaling", *D3DXMatrixScaling(&m, 2, 3, 4), Rows(2, 0, 0, 0, 3, 0, 0, 0, 4)},
        // Left-handed: y turns towards z, z towards x, x towards y.
        {"rotation x", RotationX(kHalfPi), Rows(1, 0, 0, 0, 0, 1, 0, -1, 0)},
        {"rotation y", RotationY(kHalfPi), Rows(0, 0, -1, 0, 1, 0, 1, 0, 0)},
        {"rotation z", RotationZ(kHalfPi), Rows(0, 1, 0, -1, 0, 0, 0, 0, 1)},
        {"axis is normalised", *D3DXMatrixRotationAxis(&m, P(D3DXVECTOR3(0, 0, 2)), kHalfPi),
         Rows(0, 1, 0, -1, 0, 0, 0, 0, 1)},
        {"half turn about (1, 1, 0)", *D3DXMatrixRotationAxis(&m, P(D3DXVECTOR3(1, 1, 0)), D3DX_PI),
         Rows(0, 1, 0, 1, 0, 0, 0, 0, -1)},
        {"zero axis leaves the cosine", *D3DXMatrixRotationAxis(&m, P(D3DXVECTOR3(0, 0, 0)), D3DX_PI / 3),
         Rows(0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f)},
        {"unit quaternion", *D3DXMatrixRotationQuaternion(&m, P(D3DXQUATERNION(0, 0, kRootHalf, kRootHalf))),
         Rows(0, 1, 0, -1, 0, 0, 0, 0, 1)},
        {"quaternion is not normalised", *D3DXMatrixRotationQuaternion(&m, P(D3DXQUATERNION(2, 0, 0, 0))),
         Rows(1, 0, 0, 0, -7, 0, 0, 0, -7)},
        {"zero quaternion", *D3DXMatrixRotationQuaternion(&m, P(D3DXQUATERNION(0, 0, 0, 0))),
         Rows(1, 0, 0, 0, 1, 0, 0, 0, 1)},
        {"yaw turns about y", *D3DXMatrixRotationYawPitchRoll(&m, kHalfPi, 0, 0), RotationY(kHalfPi)},
        {"pitch turns about x", *D3DXMatrixRotationYawPitchRoll(&m, 0, kHalfPi, 0), RotationX(kHalfPi)},
        {"roll turns about z", *D3DXMatrixRotationYawPitchRoll(&m, 0, 0, kHalfPi), RotationZ(kHalfPi)},
        {"pitch before yaw", *D3DXMatrixRotationYawPitchRoll(&m, kHalfPi, kHalfPi, 0),
         Rows(0, 0, -1, 1, 0, 0, 0, -1, 0)},
        // The renderer's start-up view: from (0, 0, 14.5) to the origin, up (0, -1, 0).
        {"look-at down the z axis",
         *D3DXMatrixLookAtLH(&m, P(D3DXVECTOR3(0, 0, 14.5f)), P(D3DXVECTOR3(0, 0, 0)), P(D3DXVECTOR3(0, -1, 0))),
         Rows(1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 14.5f)},
        {"look-at along +z from (1, 2, 3)",
         *D3DXMatrixLookAtLH(&m, P(D3DXVECTOR3(1, 2, 3)), P(D3DXVECTOR3(1, 2, 4)), P(D3DXVECTOR3(0, 1, 0))),
         Rows(1, 0, 0, 0, 1, 0, 0, 0, 1, -1, -2, -3)},
        {"look-at with eye = at has zero axes",
         *D3DXMatrixLookAtLH(&m, P(D3DXVECTOR3(1, 2, 3)), P(D3DXVECTOR3(1, 2, 3)), P(D3DXVECTOR3(0, 1, 0))),
         Rows(0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"look-at with up along the view has zero side",
         *D3DXMatrixLookAtLH(&m, P(D3DXVECTOR3(0, 0, 0)), P(D3DXVECTOR3(0, 0, 5)), P(D3DXVECTOR3(0, 0, 1))),
         Rows(0, 0, 0, 0, 0, 0, 0, 0, 1)},
        {"perspective", *D3DXMatrixPerspectiveFovLH(&m, kHalfPi, 2, 1, 3),
         D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0)},
        // The screen camera: pixels from the top left to [-1, 1] with y up.
        {"ortho off centre", *D3DXMatrixOrthoOffCenterLH(&m, 0, 640, 480, 0, 0, 1),
         D3DXMATRIX(1 / 320.0f, 0, 0, 0, 0, -1 / 240.0f, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1)},
        {"ortho depth range", *D3DXMatrixOrthoOffCenterLH(&m, -2, 2, -1, 1, 2, 6),
         D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.25f, 0, 0, 0, -0.5f, 1)},
        // A sun along (1, 2, -4) onto the ground z = 0, given as an unnormalised (0, 0, -2, 0).
        {"shadow of a directional light", *D3DXMatrixShadow(&m, P(D3DXVECTOR4(1, 2, -4, 0)), P(D3DXPLANE(0, 0, -2, 0))),
         D3DXMATRIX(4, 0, 0, 0, 0, 4, 0, 0, 1, 2, 0, 0, 0, 0, 0, 4)},
        {"shadow of a point light", *D3DXMatrixShadow(&m, P(D3DXVECTOR4(0, 0, 10, 1)), P(D3DXPLANE(0, 0, 1, 0))),
         D3DXMATRIX(10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, -1, 0, 0, 0, 10)},
        {"shadow onto a plane without normal", *D3DXMatrixShadow(&m, P(D3DXVECTOR4(1, 2, -4, 0)), P(D3DXPLANE(0, 0, 0, 3))),
         D3DXMATRIX()},
    };
    // Ortho: 2/640 = 1/320, 2/(0 − 480) = −1/240, and the x move is (0 + 640)/(0 − 640) = −1. For
    // the sun, the plane normalises to (0, 0, −1, 0) and its dot with the light is 4. So 4 stands
    // on the diagonal and row 3 becomes (1, 2, −4 + 4, 0). When eye equals at, the view axis
    // normalises to zero and zeroes the other axes.
    for (const auto& c : cases)
        ExpectNear(c.got, c.want, c.name);
}

TEST(D3DXMatrix, ShadowMatrixDropsPointsOntoTheGroundAlongTheLight)
{
    const struct { D3DXVECTOR4 light; D3DXVECTOR3 point, shadow; } cases[] = {
        {{1, 2, -4, 0},  {0, 0, 4},  {1, 2, 0}},   // sun: along the direction
        {{0, 0, -1, 0},  {3, 4, 7},  {3, 4, 0}},   // sun overhead
        {{1, 2, -4, 0},  {5, 6, 0},  {5, 6, 0}},   // already on the ground
        {{0, 0, 10, 1},  {1, 0, 5},  {2, 0, 0}},   // point light above
    };
    // The ground is z = 0 with normal (0, 0, −1). From the point light at (0, 0, 10), the ray
    // through (1, 0, 5) moves 1 in x for every 5 down, so it meets the ground at x = 2.
    const D3DXPLANE ground(0, 0, -1, 0);
    for (const auto& c : cases) {
        D3DXMATRIX shadow;
        D3DXVECTOR3 out;
        D3DXMatrixShadow(&shadow, &c.light, &ground);
        ExpectNear(*D3DXVec3TransformCoord(&out, &c.point, &shadow), c.shadow, "shadow");
    }
}

TEST(D3DXMatrix, MultiplyAppliesTheLeftMatrixFirst)
{
    // Move by (1, 0, 0), then turn a quarter about z: the origin ends at (0, 1, 0).
    const D3DXMATRIX move = Translation(1, 0, 0), turn = RotationZ(kHalfPi);
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &move, &turn);
    ExpectNear(product, Rows(0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 1, 0), "move then turn");
    ExpectNear(move * turn, product, "operator *");

    // The output may alias either input, and the result matches the separate product exactly.
    D3DXMATRIX inPlace = move;
    D3DXMatrixMultiply(&inPlace, &inPlace, &turn);
    EXPECT_EQ(inPlace, product);
    inPlace = turn;
    D3DXMatrixMultiply(&inPlace, &move, &inPlace);
    EXPECT_EQ(inPlace, product);
}

TEST(D3DXMatrix, InverseAndDeterminant)
{
    D3DXMATRIX m;
    const struct { const char* name; D3DXMATRIX in, inverse; float det; } cases[] = {
        {"translation", Translation(1, -2, 3), Translation(-1, 2, -3), 1},
        {"scaling", *D3DXMatrixScaling(&m, 2, 4, 8), Rows(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f), 64},
        {"mirror", *D3DXMatrixScaling(&m, 1, -1, 1), Rows(1, 0, 0, 0, -1, 0, 0, 0, 1), -1},
        {"shear and move", Rows(2, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0), Rows(0.5f, 0, 0, 0, 1, 0, 0, 0, 1, -1.5f, 0, 0), 2},
        {"skew", Rows(1, 2, 0, 0, 1, 0, 0, 0, 1), Rows(1, -2, 0, 0, 1, 0, 0, 0, 1), 1},
        {"turn and move", Rows(0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30), Rows(0, -1, 0, 1, 0, 0, 0, 0, 1, -20, 10, -30), 1},
        {"projective", D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0),
         D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 1), 1},
    };
    for (const auto& c : cases) {
        D3DXMATRIX out;
        float det = 0;
        // On success Inverse returns its output pointer and fills det. The product check guards
        // each hand-written inverse.
        ASSERT_EQ(D3DXMatrixInverse(&out, &det, &c.in), &out) << c.name;
        ExpectNear(out, c.inverse, c.name);
        EXPECT_NEAR(det, c.det, kTol) << c.name;
        EXPECT_NEAR(D3DXMatrixDeterminant(&c.in), c.det, kTol) << c.name;
        ExpectNear(c.in * out, Rows(1, 0, 0, 0, 1, 0, 0, 0, 1), std::string(c.name) + " times inverse");
    }

    // In place, and without asking for the determinant.
    m = Translation(4, 5, 6);
    // A null determinant pointer is accepted, and the output may be the input.
    ASSERT_NE(D3DXMatrixInverse(&m, nullptr, &m), nullptr);
    ExpectNear(m, Translation(-4, -5, -6), "in place");
}

TEST(D3DXMatrix, SingularMatrixHasNoInverse)
{
    D3DXMATRIX shadow;
    D3DXMatrixShadow(&shadow, P(D3DXVECTOR4(1, 2, -4, 0)), P(D3DXPLANE(0, 0, -1, 0)));
    // The zero matrix, a shadow matrix whose third column is all zeros, and a matrix whose second
    // row is twice its first.
    const D3DXMATRIX singular[] = {D3DXMATRIX(), shadow, Rows(1, 2, 3, 2, 4, 6, 0, 0, 1)};
    for (const D3DXMATRIX& m : singular) {
        // out and det start at marker values, so the checks show that a singular input returns
        // null, sets det to 0 and leaves out as it was.
        D3DXMATRIX out = Translation(7, 7, 7);
        float det = 99;
        EXPECT_EQ(D3DXMatrixInverse(&out, &det, &m), nullptr);
        EXPECT_EQ(det, 0.0f);
        EXPECT_EQ(out, Translation(7, 7, 7)) << "the output is left untouched";
    }
}

TEST(D3DXQuaternion, FunctionsMatchHandComputedValues)
{
    D3DXQUATERNION q;
    const float h = kRootHalf;
    // Multiply(a, b) equals the Hamilton product b·a. Its w is h·h − 0 = 0.5, and its vector is
    // h·(0, 0, h) + h·(h, 0, 0) + (h, 0, 0) × (0, 0, h) = (0.5, −0.5, 0.5). Each half-turn matrix
    // gives w = 0, with the axis alone.
    const struct { const char* name; D3DXQUATERNION got, want; } cases[] = {
        {"identity", *D3DXQuaternionIdentity(&q), {0, 0, 0, 1}},
        {"axis is normalised", *D3DXQuaternionRotationAxis(&q, P(D3DXVECTOR3(0, 0, 3)), D3DX_PI), {0, 0, 1, 0}},
        {"quarter about x", *D3DXQuaternionRotationAxis(&q, P(D3DXVECTOR3(1, 0, 0)), kHalfPi), {h, 0, 0, h}},
        {"zero axis keeps the cosine", *D3DXQuaternionRotationAxis(&q, P(D3DXVECTOR3(0, 0, 0)), 2 * D3DX_PI / 3),
         {0, 0, 0, 0.5f}},
        {"roll", *D3DXQuaternionRotationYawPitchRoll(&q, 0, 0, kHalfPi), {0, 0, h, h}},
        {"yaw", *D3DXQuaternionRotationYawPitchRoll(&q, kHalfPi, 0, 0), {0, h, 0, h}},
        {"pitch", *D3DXQuaternionRotationYawPitchRoll(&q, 0, kHalfPi, 0), {h, 0, 0, h}},
        {"normalise", *D3DXQuaternionNormalize(&q, P(D3DXQUATERNION(0, 3, 0, 4))), {0, 0.6f, 0, 0.8f}},
        {"normalise zero", *D3DXQuaternionNormalize(&q, P(D3DXQUATERNION(0, 0, 0, 0))), {0, 0, 0, 0}},
        {"conjugate", *D3DXQuaternionConjugate(&q, P(D3DXQUATERNION(1, -2, 3, 4))), {-1, 2, -3, 4}},
        // A quarter about z, then a quarter about x.
        {"multiply", *D3DXQuaternionMultiply(&q, P(D3DXQUATERNION(0, 0, h, h)), P(D3DXQUATERNION(h, 0, 0, h))),
         {0.5f, -0.5f, 0.5f, 0.5f}},
        {"from rotation z", *D3DXQuaternionRotationMatrix(&q, P(RotationZ(kHalfPi))), {0, 0, h, h}},
        {"from half turn x", *D3DXQuaternionRotationMatrix(&q, P(RotationX(D3DX_PI))), {1, 0, 0, 0}},
        {"from half turn y", *D3DXQuaternionRotationMatrix(&q, P(RotationY(D3DX_PI))), {0, 1, 0, 0}},
        {"from half turn z", *D3DXQuaternionRotationMatrix(&q, P(RotationZ(D3DX_PI))), {0, 0, 1, 0}},
    };
    for (const auto& c : cases)
        ExpectNear(c.got, c.want, 4, c.name);
    // 1 + 4 + 4 + 16 = 25, so the length is 5.
    EXPECT_FLOAT_EQ(D3DXQuaternionLength(P(D3DXQUATERNION(1, 2, 2, 4))), 5.0f);
}

// The quaternion and matrix forms of each rotation must agree, for arbitrary angles.
TEST(D3DXQuaternion, AgreesWithTheMatrixRotations)
{
    const struct { float yaw, pitch, roll; } angles[] = {
        {0.3f, -1.1f, 2.0f}, {-2.5f, 0.7f, -0.4f}, {3.0f, 3.0f, 3.0f}, {0, 0, 0},
    };
    for (const auto& a : angles) {
        const std::string what = "angles " + std::to_string(a.yaw) + " " + std::to_string(a.pitch) + " "
                               + std::to_string(a.roll);
        D3DXMATRIX ypr, fromQuaternion;
        D3DXQUATERNION q, back;
        D3DXMatrixRotationYawPitchRoll(&ypr, a.yaw, a.pitch, a.roll);
        // Yaw-pitch-roll equals roll, then pitch, then yaw, since the left factor acts first.
        ExpectNear(ypr, RotationZ(a.roll) * RotationX(a.pitch) * RotationY(a.yaw), what + " product");
        D3DXQuaternionRotationYawPitchRoll(&q, a.yaw, a.pitch, a.roll);
        ExpectNear(*D3DXMatrixRotationQuaternion(&fromQuaternion, &q), ypr, what + " quaternion");

        // Back from the matrix: q or -q, the same rotation.
        D3DXQuaternionRotationMatrix(&back, &ypr);
        // q and −q give the same matrix, so back is flipped to q's sign before the comparison.
        const float sign = D3DXQuaternionDot(&q, &back) < 0 ? -1.0f : 1.0f;
        ExpectNear(back * sign, q, 4, what + " from matrix");

        // An unnormalised axis built from the angles, turned by the pitch angle, checks the two
        // axis builders against each other.
        const D3DXVECTOR3 axis(a.yaw, a.pitch - 0.5f, a.roll + 1.0f);
        D3DXMATRIX axisMatrix;
        D3DXMatrixRotationAxis(&axisMatrix, &axis, a.pitch);
        D3DXQuaternionRotationAxis(&q, &axis, a.pitch);
        ExpectNear(*D3DXMatrixRotationQuaternion(&fromQuaternion, &q), axisMatrix, what + " axis");
    }

    // Multiply composes in matrix order: rotation of q1 first, then q2.
    D3DXQUATERNION q1, q2, both;
    D3DXQuaternionRotationYawPitchRoll(&q1, 0.4f, 1.2f, -0.3f);
    D3DXQuaternionRotationAxis(&q2, P(D3DXVECTOR3(1, -2, 0.5f)), 2.2f);
    D3DXQuaternionMultiply(&both, &q1, &q2);
    D3DXMATRIX m1, m2, m;
    D3DXMatrixRotationQuaternion(&m1, &q1);
    D3DXMatrixRotationQuaternion(&m2, &q2);
    ExpectNear(*D3DXMatrixRotationQuaternion(&m, &both), m1 * m2, "multiply");
    // The quaternion operator * takes its arguments in the same order as Multiply.
    ExpectNear(q1 * q2, both, 4, "operator *");
}

TEST(D3DXPlane, DotProductsAndNormalisation)
{
    const D3DXPLANE p(0, 0, 2, 4);
    const D3DXVECTOR3 v(1, 2, 3);
    const D3DXVECTOR4 v4(1, 2, 3, 0.5f);
    // a·x + b·y + c·z + d = 6 + 4 = 10. DotNormal drops d and gives 6, and Dot with w = 0.5 gives
    // 6 + 4·0.5 = 8.
    EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&p, &v), 10.0f);
    EXPECT_FLOAT_EQ(D3DXPlaneDotNormal(&p, &v), 6.0f);
    EXPECT_FLOAT_EQ(D3DXPlaneDot(&p, &v4), 8.0f);

    D3DXPLANE out;
    // Normalising divides all four values by the normal's length, 2. A plane with no normal
    // becomes all zeros, d included.
    EXPECT_EQ(*D3DXPlaneNormalize(&out, &p), D3DXPLANE(0, 0, 1, 2));
    EXPECT_EQ(*D3DXPlaneNormalize(&out, P(D3DXPLANE(0, 0, 0, 5))), D3DXPLANE(0, 0, 0, 0));
}

TEST(D3DXTypes, OperatorsAndLayout)
{
    // The sizes match plain float arrays, with no padding.
    static_assert(sizeof(D3DXVECTOR3) == 3 * sizeof(float), "three packed floats");
    static_assert(sizeof(D3DXMATRIX) == 16 * sizeof(float), "sixteen packed floats");
    static_assert(sizeof(D3DXQUATERNION) == 4 * sizeof(float) && sizeof(D3DXPLANE) == 4 * sizeof(float), "");

    const D3DXVECTOR3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(a + b, D3DXVECTOR3(5, 7, 9));
    EXPECT_EQ(b - a, D3DXVECTOR3(3, 3, 3));
    EXPECT_EQ(2.0f * a, D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(-a, D3DXVECTOR3(-1, -2, -3));
    EXPECT_EQ(D3DXVECTOR3(), D3DXVECTOR3(0, 0, 0));
    // The conversion to const float* gives the components in x, y, z order.
    EXPECT_EQ(static_cast<const float*>(a)[2], 3.0f);

    D3DXMATRIX m = Translation(1, 2, 3);
    // operator() counts rows and columns from 0, so (3, 1) is _42, the translation's y.
    EXPECT_EQ(m(3, 1), 2.0f);
    m *= RotationZ(kHalfPi);
    ExpectNear(m, Translation(1, 2, 3) * RotationZ(kHalfPi), "*=");
    // D3DXMATRIX() is the zero matrix here, as the shadow and singular cases also assume, so
    // scaling it by 3 changes nothing.
    EXPECT_EQ(D3DXMATRIX(), D3DXMATRIX() * 3.0f);
}

TEST(D3DXAngles, AreTheFloatsEveryAngleWasComputedWith)
{
    // Bit for bit: a constant one float off would move the shots, the camera and the pictures.
    const struct { const char* name; float value; float spelled; } cases[] = {
        {"pi", radians::kPi, 3.14159265f},
        {"two pi", radians::kTwoPi, 6.2831853f},
        {"half pi", radians::kHalfPi, 1.5707964f},
        {"a degree", radians::kDegree, 0.017453292f},
        {"three quarter turns", 3.0f * radians::kHalfPi, 4.712389f},
        {"40 degrees", 40.0f * radians::kDegree, 0.6981317f},
        {"60 degrees", 60.0f * radians::kDegree, 1.0471976f},
        {"D3DXToRadian(90)", D3DXToRadian(90.0f), 1.5707964f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.spelled) << c.name;
}

TEST(D3DXVector, IsFiniteRefusesANaNOrAnInfinityInAnyCoordinate)
{
    // Large finite values such as ±1e30 pass. A NaN or an infinity in any one coordinate fails.
    const float nan = std::nanf(""), inf = INFINITY;
    const struct { D3DXVECTOR3 v; bool finite; } cases[] = {
        {{0, 0, 0}, true},     {{-1e30f, 1e30f, 5}, true},
        {{nan, 0, 0}, false},  {{0, nan, 0}, false}, {{0, 0, nan}, false},
        {{inf, 0, 0}, false},  {{0, -inf, 0}, false}, {{0, 0, inf}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFinite(c.v), c.finite) << c.v.x << ", " << c.v.y << ", " << c.v.z;
}
