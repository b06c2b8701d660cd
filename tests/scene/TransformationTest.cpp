// The Z-up local frame and the vector helpers it is built on.
#include "scene/PTransformation.h"

#include "support/VecExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

namespace {

} // namespace

TEST(Vec3, HelpersAndConversions)
{
    // Layout is fixed at compile time: three floats with no padding, copyable byte for byte.
    static_assert(sizeof(Vec3) == 3 * sizeof(float), "three packed floats");
    static_assert(std::is_trivially_copyable<Vec3>::value, "copied into plain records");

    Vec3 v(2, -4, 8);
    EXPECT_EQ(-v, Vec3(-2, 4, -8));
    EXPECT_EQ(v - Vec3(1, 1, 1), Vec3(1, -5, 7));
    EXPECT_EQ(v * 0.5f, Vec3(1, -2, 4));
    EXPECT_FLOAT_EQ(Vec3(2, 3, 6).length(), 7.0f);
    v /= 4.0f;                                   // multiplies by 1/4
    EXPECT_EQ(v, Vec3(0.5f, -1, 2));
    // *= returns the vector itself, so the comparison sees (0.5, -1, 2) doubled.
    EXPECT_EQ(v *= 2.0f, Vec3(1, -2, 4));
    EXPECT_EQ(v.set(1, 2, 3), Vec3(1, 2, 3));
    EXPECT_EQ(Vec3::zero, Vec3());

    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).dot(Vec3(4, 5, 6)), 32.0f);
    EXPECT_EQ(Vec3(1, 0, 0).cross(Vec3(0, 1, 0)), Vec3(0, 0, 1));
    // (3, 4, 5) along (0, 1, 0) is 4 times that axis. The rest, (3, 0, 5), is the perpendicular
    // part, and the two parts sum back to the input.
    EXPECT_EQ(Vec3(3, 4, 5).parallelComponent(Vec3(0, 1, 0)), Vec3(0, 4, 0));
    EXPECT_EQ(Vec3(3, 4, 5).perpendicularComponent(Vec3(0, 1, 0)), Vec3(3, 0, 5));
    // Length 5 cut to 2.5 scales by 0.5, giving (0, 1.5, 2). A limit of 9, above the length,
    // leaves the vector as it was.
    ExpectNear(Vec3(0, 3, 4).truncateLength(2.5f), Vec3(0, 1.5f, 2), "truncated");
    EXPECT_EQ(Vec3(0, 3, 4).truncateLength(9), Vec3(0, 3, 4));
    // (0, 3, 4) divided by its length 5.
    ExpectNear(Vec3(0, 3, 4).normalize(), Vec3(0, 0.6f, 0.8f), "normalised");
    // The zero vector normalises to itself instead of being divided by a zero length.
    EXPECT_EQ(Vec3::zero.normalize(), Vec3::zero);

    // The same values pass to and from the D3DX maths.
    const D3DXVECTOR3 d = Vec3(1, 2, 3);
    const Vec3 back = D3DXVECTOR3(4, 5, 6);
    EXPECT_EQ(d, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(back, Vec3(4, 5, 6));
}

TEST(Transformation, ResetFrame)
{
    // Position and basis are first moved off their defaults so Reset has something to undo.
    CPTransformation frame;
    frame.SetPosition(5, 5, 5);
    frame.RegenerateBasis(Vec3(1, 0, 0));
    frame.Reset();
    EXPECT_EQ(frame.GetForward(), Vec3(0, 1, 0));
    EXPECT_EQ(frame.GetSide(), Vec3(-1, 0, 0));   // a reset frame's side, before any regeneration
    EXPECT_EQ(frame.GetUp(), Vec3(0, 0, 1));
    EXPECT_EQ(frame.GetPosition(), Vec3::zero);
    EXPECT_TRUE(frame.IsRightHanded());

    EXPECT_EQ(frame.LocalizeDirection(Vec3(0, 1, 0)), Vec3(0, 1, 0));
    // With side (-1, 0, 0), world +x lands as -1 on the first local axis, which is side.
    EXPECT_EQ(frame.LocalizeDirection(Vec3(1, 0, 0)), Vec3(-1, 0, 0));
    EXPECT_EQ(frame.LocalRotateForwardToSide(Vec3(0, 1, 0)), Vec3(-1, 0, 0));
    // SetSide returns the side it stored.
    EXPECT_EQ(frame.SetSide(1, 2, 3), Vec3(1, 2, 3));
    EXPECT_EQ(frame.GetSide(), Vec3(1, 2, 3));
}

// Forward is normalised (length 2 or 3 becomes 1), and up defaults to +z. Side is forward × up:
// (1, 0, 0) × (0, 0, 1) gives (0, -1, 0). A tilted up (0, 1, 1) loses its part along forward and
// becomes (0, 0, 1). A zero forward leaves all three axes zero.
TEST(Transformation, RegeneratedBasis)
{
    const float h = std::sqrt(0.5f);
    const struct { const char* name; Vec3 forward, up, wantForward, wantSide, wantUp; bool withUp; } cases[] = {
        {"forward along y",   {0, 2, 0}, {},        {0, 1, 0}, {1, 0, 0},  {0, 0, 1}, false},
        {"forward along x",   {3, 0, 0}, {},        {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, false},
        {"zero forward",      {0, 0, 0}, {},        {0, 0, 0}, {0, 0, 0},  {0, 0, 0}, false},
        {"new up",            {1, 1, 0}, {0, 0, 5}, {h, h, 0}, {h, -h, 0}, {0, 0, 1}, true},
        {"tilted up is squared", {0, 1, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, true},
    };
    for (const auto& c : cases) {
        CPTransformation frame;
        if (c.withUp)
            frame.RegenerateBasis(c.forward, c.up);
        else
            frame.RegenerateBasis(c.forward);
        ExpectNear(frame.GetForward(), c.wantForward, c.name);
        ExpectNear(frame.GetSide(), c.wantSide, c.name);
        ExpectNear(frame.GetUp(), c.wantUp, c.name);
    }
}

// Frame at (10, 20, 30) with forward +x, side -y and up +z. The point (13, 18, 31) is offset (3,
// -2, 1) from the origin, which gives side 2, forward 3 and up 1.
TEST(Transformation, LocalAndWorldConversions)
{
    CPTransformation frame;
    frame.RegenerateBasis(Vec3(1, 0, 0));        // forward +x, side -y, up +z
    frame.SetPosition(10, 20, 30);

    // Local coordinates are (side, forward, up).
    ExpectNear(frame.LocalizePosition(Vec3(13, 18, 31)), Vec3(2, 3, 1), "localize");
    ExpectNear(frame.GlobalizePosition(Vec3(2, 3, 1)), Vec3(13, 18, 31), "globalize");
    ExpectNear(frame.GlobalizeDirection(Vec3(0, 1, 0)), Vec3(1, 0, 0), "forward");
    ExpectNear(frame.LocalizeDirection(Vec3(0, 0, 2)), Vec3(0, 0, 2), "up");
    ExpectNear(frame.GlobalRotateForwardToSide(Vec3(1, 0, 0)), Vec3(0, 1, 0), "forward turned");

    // A skewed forward with an up not perpendicular to it. Whatever basis results, each point, the
    // origin included, must survive localising and globalising in either order within ExpectNear's
    // tolerance.
    frame.RegenerateBasis(Vec3(0.3f, -0.8f, 0.5f), Vec3(0.2f, 0.1f, 1.0f));
    const Vec3 points[] = {{1, 2, 3}, {-40, 7, 0.5f}, {0, 0, 0}};
    for (const Vec3& p : points) {
        ExpectNear(frame.GlobalizePosition(frame.LocalizePosition(p)), p, "round trip");
        ExpectNear(frame.LocalizeDirection(frame.GlobalizeDirection(p)), p, "direction round trip");
    }
}
