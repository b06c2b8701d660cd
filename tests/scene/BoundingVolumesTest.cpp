// Oriented and axis-aligned boxes: placement, segment and sphere tests, merging, shadows.
#include "scene/PAabb.h"
#include "scene/PObb.h"
#include "scene/PLevelShadow.h"

#include "support/VecExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void ExpectNear(const D3DXPLANE& got, const D3DXPLANE& want, const char* what)
{
    EXPECT_NEAR(got.a, want.a, 1e-4f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4f) << what;
    EXPECT_NEAR(got.c, want.c, 1e-4f) << what;
    EXPECT_NEAR(got.d, want.d, 1e-4f) << what;
}

// An updated box of the given centre and half-size placed by the world matrix.
CPObb MakeBox(const Vec3& centre, const Vec3& half, const D3DXMATRIX& world)
{
    CPObb box(D3DXVECTOR4(centre.x, centre.y, centre.z, 1), D3DXVECTOR4(half.x, half.y, half.z, 0));
    box.SetWorldMatrix(world);
    box.Update();
    return box;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

// A quarter turn about z followed by a move to (10, 0, 0): local x becomes world y, local y
// world -x.
D3DXMATRIX TurnedAndMoved()
{
    D3DXMATRIX turn, move;
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
    D3DXMatrixTranslation(&move, 10, 0, 0);
    return turn * move;
}

CPAabb MakeAabb(const Vec3& lo, const Vec3& hi)
{
    CPAabb box;
    box.Set(lo, hi);
    return box;
}

} // namespace

TEST(Obb, UpdatePlacesCornersPlanesAndExtent)
{
    const CPObb box = MakeBox(Vec3(1, 0, 0), Vec3(1, 2, 3), TurnedAndMoved());
    // Corner 0 is local (0, -2, -3), corner 6 local (2, 2, 3).
    const D3DXVECTOR4& c0 = box.GetCorner(0);
    const D3DXVECTOR4& c6 = box.GetCorner(6);
    ExpectNear(Vec3(c0.x, c0.y, c0.z), Vec3(12, 0, -3), "corner 0");
    ExpectNear(Vec3(c6.x, c6.y, c6.z), Vec3(8, 2, 3), "corner 6");
    EXPECT_FLOAT_EQ(c0.w, 1.0f);
    ExpectNear(box.GetWorldMin(), Vec3(8, 0, -3), "minimum");
    ExpectNear(box.GetWorldMax(), Vec3(12, 2, 3), "maximum");

    // Planes in the order -z, +x, +y, -x, -y, +z of the box's own axes, facing outwards, with
    // the face's area as the normal's length. The local +x face lies at world y = 2.
    ExpectNear(box.GetPlane(1), D3DXPLANE(0, 24, 0, -48), "+x face");
    const struct { Vec3 normal; float area, depth; } faces[] = {
        {{0, 0, -1}, 8, 3}, {{0, 1, 0}, 24, 1}, {{-1, 0, 0}, 12, 2},
        {{0, -1, 0}, 24, 1}, {{1, 0, 0}, 12, 2}, {{0, 0, 1}, 8, 3},
    };
    const D3DXVECTOR3 centre(10, 1, 0);
    for (int i = 0; i < CPObb::kPlaneCount; ++i) {
        const D3DXPLANE& p = box.GetPlane(i);
        ExpectNear(Vec3(p.a, p.b, p.c), faces[i].normal * faces[i].area, "face normal");
        EXPECT_NEAR(D3DXPlaneDotCoord(&p, &centre), -faces[i].area * faces[i].depth, 1e-3f)
            << "the centre lies behind face " << i;
    }
}

TEST(Obb, ZeroHalfSizeBecomesATinyCube)
{
    const CPObb box = MakeBox(Vec3(1, 2, 3), Vec3(0, 0, 0), Identity());
    EXPECT_FLOAT_EQ(box.GetHalfSize().x, CPObb::kMinHalfSize);
    ExpectNear(box.GetWorldMin(), Vec3(0.999f, 1.999f, 2.999f), "minimum");
    ExpectNear(box.GetWorldMax(), Vec3(1.001f, 2.001f, 3.001f), "maximum");
    EXPECT_EQ(CPObb().GetClassName(), "CPObb");
}

TEST(Obb, IntersectSegment)
{
    const CPObb unit = MakeBox(Vec3(0, 0, 0), Vec3(1, 1, 1), Identity());
    const CPObb turned = MakeBox(Vec3(1, 0, 0), Vec3(1, 2, 3), TurnedAndMoved());
    D3DXMATRIX mirror;
    D3DXMatrixScaling(&mirror, -1, 1, 1);
    const CPObb mirrored = MakeBox(Vec3(0, 0, 0), Vec3(1, 1, 1), mirror);
    const D3DXPLANE minusX(-4, 0, 0, -4), untouched(7, 7, 7, 7);

    const struct { const char* name; const CPObb* box; Vec3 start, dir; float length;
                   bool hit; float wantLength; D3DXPLANE wantPlane; } cases[] = {
        {"front face",            &unit, {-5, 0, 0},        {1, 0, 0},  10, true,  4,  minusX},
        {"unnormalised direction", &unit, {-5, 0, 0},       {2, 0, 0},  10, true,  2,  minusX},
        {"second triangle",       &unit, {-5, -0.5f, -0.5f}, {1, 0, 0}, 10, true,  4,  minusX},
        {"miss beside",           &unit, {-5, 3, 0},        {1, 0, 0},  10, false, 10, untouched},
        {"pointing away",         &unit, {-5, 0, 0},        {-1, 0, 0}, 10, false, 10, untouched},
        {"ends on the face",      &unit, {-5, 0, 0},        {1, 0, 0},  4,  false, 4,  untouched},
        {"just reaches the face", &unit, {-5, 0, 0},        {1, 0, 0},  4.01f, true, 4, minusX},
        // Onto the edge of -x and -y at the same distance: the earlier plane (-x) is kept.
        {"edge tie",              &unit, {-5, -5, 0},       {1, 1, 0},  10, true,  4,  minusX},
        // Every face a segment from inside leaves is seen from behind: no hit.
        {"starts inside",         &unit, {0, 0, 0},         {1, 0, 0},  10, false, 10, untouched},
        {"starts inside, mirrored", &mirrored, {0, 0, 0},   {1, 0, 0},  10, true,  0,  untouched},
        // The -y plane is crossed first, but outside its face.
        {"plane crossed off its face", &unit, {-5, -2.5f, 0}, {1, 0.5f, 0}, 10, true, 4, minusX},
        {"from above",            &unit, {0.2f, 0.3f, 9},   {0, 0, -1}, 100, true, 8,  {0, 0, 4, -4}},
        {"turned box",            &turned, {9, 10, 1},      {0, -1, 0}, 20, true,  8,  {0, 24, 0, -48}},
    };
    for (const auto& c : cases) {
        float length = c.length;
        D3DXPLANE plane = untouched;
        EXPECT_EQ(c.box->IntersectSegment(c.start, c.dir, length, plane), c.hit) << c.name;
        EXPECT_NEAR(length, c.wantLength, 1e-5f) << c.name;
        ExpectNear(plane, c.wantPlane, c.name);
    }
}

TEST(Aabb, MergeIncludeAndEmptyLists)
{
    const CPObb a = MakeBox(Vec3(0, 0, 0), Vec3(1, 1, 1), Identity());
    const CPObb b = MakeBox(Vec3(1, 0, 0), Vec3(1, 2, 3), TurnedAndMoved());  // [8, 12] x [0, 2] x [-3, 3]

    CPAabb empty;
    empty.SetFromBoxes({});
    ExpectNear(empty.GetMin(), Vec3(1e6f, 1e6f, 1e6f), "empty minimum");
    ExpectNear(empty.GetMax(), Vec3(-1e6f, -1e6f, -1e6f), "empty maximum");
    CPAabb fromA;
    fromA.SetFromObb(a);
    empty.Merge(fromA);
    ExpectNear(empty.GetMin(), Vec3(-1, -1, -1), "merged minimum");
    ExpectNear(empty.GetMax(), Vec3(1, 1, 1), "merged maximum");
    ExpectNear(empty.GetCentre(), Vec3(0, 0, 0), "merged centre");
    ExpectNear(empty.GetHalfSize(), Vec3(1, 1, 1), "merged half-size");

    CPAabb both;
    both.SetFromBoxes({a, b});
    ExpectNear(both.GetMin(), Vec3(-1, -1, -3), "union minimum");
    ExpectNear(both.GetMax(), Vec3(12, 2, 3), "union maximum");
    ExpectNear(both.GetCentre(), Vec3(5.5f, 0.5f, 0), "union centre");
    ExpectNear(both.GetHalfSize(), Vec3(6.5f, 1.5f, 3), "union half-size");

    // Include grows the extent but leaves centre and half-size to UpdateCentre.
    CPAabb grown = MakeAabb(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    grown.Include(MakeAabb(Vec3(0, 0, 0), Vec3(5, 1, 1)));
    ExpectNear(grown.GetMax(), Vec3(5, 1, 1), "included maximum");
    ExpectNear(grown.GetCentre(), Vec3(0, 0, 0), "centre not yet moved");
    grown.UpdateCentre();
    ExpectNear(grown.GetCentre(), Vec3(2, 0, 0), "centre after update");

    const CPAabb fresh;
    EXPECT_EQ(fresh.GetCentre(), Vec3::zero);
    EXPECT_EQ(fresh.GetHalfSize(), Vec3::zero);
}

TEST(Aabb, IntersectsSegment)
{
    const CPAabb box = MakeAabb(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    const struct { const char* name; Vec3 start, dir; float length; bool hit; } cases[] = {
        {"through",                 {-5, 0, 0},     {1, 0, 0},  10,   true},
        {"parallel miss",           {-5, 2, 0},     {1, 0, 0},  10,   false},
        {"stops short",             {-5, 0, 0},     {1, 0, 0},  3,    false},
        {"starts inside",           {0.5f, 0, 0},   {0, 1, 0},  0.1f, true},
        // Past the corner (1, 1): every axis overlaps, only the cross axis separates.
        {"diagonal near miss",      {-0.3f, 2.5f, 0}, {1, -1, 0}, 2.8f, false},
        {"diagonal through",        {-0.3f, 1.5f, 0}, {1, -1, 0}, 2.8f, true},
        {"touches a face",          {-5, 1, 0},     {1, 0, 0},  10,   true},
        {"length 0 inside",         {0.5f, 0.5f, 0.5f}, {1, 0, 0}, 0, true},
        {"length 0 outside",        {1.5f, 0, 0},   {1, 0, 0},  0,    false},
        {"length 0 on the surface", {1, 1, 1},      {0, 0, 1},  0,    true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.IntersectsSegment(c.start, c.dir, c.length), c.hit) << c.name;
}

TEST(Aabb, IntersectsSphere)
{
    const CPAabb box = MakeAabb(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    const struct { const char* name; Vec3 point; float radius; bool hit; } cases[] = {
        {"centre, radius 0",        {0, 0, 0},  0,     true},
        {"on a face, radius 0",     {1, 0.5f, 0}, 0,   true},
        {"exactly radius away",     {3, 0, 0},  2,     true},
        {"just out of reach",       {3, 0, 0},  1.999f, false},
        {"beyond a corner",         {2, 2, 2},  1.75f, true},   // distance sqrt(3)
        {"beyond a corner, short",  {2, 2, 2},  1.7f,  false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.IntersectsSphere(c.point, c.radius), c.hit) << c.name;
}

class AabbShadow : public ::testing::Test {
protected:
    void TearDown() override { g_levelShadowMatrix = D3DXMATRIX(); }
};

TEST_F(AabbShadow, GrowsByTheShadowOnTheGround)
{
    // A sun along (1, 2, -4) onto z = 0: a corner at height 4 falls 1 along x and 2 along y.
    const D3DXVECTOR4 sun(1, 2, -4, 0);
    const D3DXPLANE ground(0, 0, -1, 0);
    D3DXMatrixShadow(&g_levelShadowMatrix, &sun, &ground);
    CPAabb box = MakeAabb(Vec3(0, 0, 0), Vec3(1, 1, 4));
    box.ExtendByShadow();
    ExpectNear(box.GetMin(), Vec3(0, 0, 0), "minimum");
    ExpectNear(box.GetMax(), Vec3(2, 3, 4), "maximum");
    ExpectNear(box.GetCentre(), Vec3(0.5f, 0.5f, 2), "centre waits for UpdateCentre");
}

TEST_F(AabbShadow, CornersWithoutAShadowAreSkipped)
{
    // Before any level the matrix is zero; a sun on the horizon projects every corner to
    // w = 0 as well. Neither may spread infinities or NaN into the box.
    const D3DXVECTOR4 horizonSun(1, 1, 0, 0);
    const D3DXPLANE ground(0, 0, -1, 0);
    D3DXMATRIX horizon;
    D3DXMatrixShadow(&horizon, &horizonSun, &ground);
    for (const D3DXMATRIX& shadow : {D3DXMATRIX(), horizon}) {
        g_levelShadowMatrix = shadow;
        CPAabb box = MakeAabb(Vec3(-1, -2, -3), Vec3(1, 2, 3));
        box.ExtendByShadow();
        box.UpdateCentre();
        ExpectNear(box.GetMin(), Vec3(-1, -2, -3), "minimum");
        ExpectNear(box.GetMax(), Vec3(1, 2, 3), "maximum");
        ExpectNear(box.GetCentre(), Vec3(0, 0, 0), "centre");
    }
}
