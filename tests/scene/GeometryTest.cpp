// The geometric tests and clamped numbers behind the bounding volumes.
#include "scene/PGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Geometry, RayPlaneDistance)
{
    // The raised plane is 2z − 4 = 0, so from z = 5 going down it lies 3 units away.
    const D3DXPLANE ground(0, 0, 1, 0), raised(0, 0, 2, -4);  // z = 0, and z = 2 unnormalised
    // The distance is counted in multiples of the direction, so (0, 0, -2) halves it to 2.5. A
    // direction that does not point against the normal, such as away or parallel, gives -1. A ray
    // that does face the normal gets the computed value, which is negative (-3) when the origin is
    // already behind the plane.
    const struct { const char* name; D3DXVECTOR3 origin, direction; const D3DXPLANE* plane; float t; } cases[] = {
        {"straight down",               {0, 0, 5},  {0, 0, -1}, &ground, 5},
        {"away from the plane",         {0, 0, 5},  {0, 0, 1},  &ground, -1},
        {"parallel",                    {0, 0, 5},  {1, 0, 0},  &ground, -1},
        {"in units of the direction",   {0, 0, 5},  {0, 0, -2}, &ground, 2.5f},
        {"slanted",                     {3, 0, 4},  {0, 0.6f, -0.8f}, &ground, 5},
        {"origin behind the plane",     {0, 0, -3}, {0, 0, -1}, &ground, -3},
        {"unnormalised plane",          {0, 0, 5},  {0, 0, -1}, &raised, 3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RayPlaneDistance(c.origin, c.direction, *c.plane), c.t, 1e-6f) << c.name;
}

TEST(Geometry, PointInTriangle)
{
    const D3DXVECTOR3 flatA(0, 0, 0), flatB(4, 0, 0), flatC(0, 4, 0);        // in z = 0: (x, y)
    const D3DXVECTOR3 sideA(1, 0, 0), sideB(1, 4, 0), sideC(1, 0, 4);        // in x = 1: (y, z)
    const D3DXVECTOR3 wallA(0, 2, 0), wallB(4, 2, 0), wallC(0, 2, 4);        // in y = 2: (x, z)
    const D3DXVECTOR3 peakA(0, 0, 0), peakB(2, 2, 0), peakC(4, 0, 0);
    // Each triangle is tested in the plane of the two axes in which it lies. Points on an edge
    // count as inside, and the winding does not matter.
    const struct { const char* name; D3DXVECTOR3 p; const D3DXVECTOR3 *a, *b, *c; bool inside; } cases[] = {
        {"centroid",                 {4 / 3.0f, 4 / 3.0f, 0}, &flatA, &flatB, &flatC, true},
        {"beyond the long edge",     {3, 3, 0},    &flatA, &flatB, &flatC, false},
        {"beside a short edge",      {-1, 1, 0},   &flatA, &flatB, &flatC, false},
        {"on the long edge",         {2, 2, 0},    &flatA, &flatB, &flatC, true},
        {"wound the other way",      {1, 1, 0},    &flatA, &flatC, &flatB, true},
        {"projected onto y, z",      {1, 1, 1},    &sideA, &sideB, &sideC, true},
        {"outside in y, z",          {1, 3, 3},    &sideA, &sideB, &sideC, false},
        {"projected onto x, z",      {1, 2, 1},    &wallA, &wallB, &wallC, true},
        {"outside in x, z",          {3, 2, 3},    &wallA, &wallB, &wallC, false},
        // Below a corner both edges that meet there count, so the point is reported outside.
        {"under the apex",           {2, 1, 0},    &peakA, &peakB, &peakC, false},
        {"beside the apex",          {1.9f, 1, 0}, &peakA, &peakB, &peakC, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInTriangle(c.p, *c.a, *c.b, *c.c), c.inside) << c.name;
}

TEST(Geometry, ClampedInverseTrigonometry)
{
    const double pi = std::acos(-1.0);
    // Arguments outside [-1, 1] are clamped first, so 1.0001 gives acos 0 and -2 gives pi. The
    // 1e-12 tolerance shows the results keep double precision.
    const struct { float x; double acos, asin; } cases[] = {
        {1.0001f, 0,            pi / 2},
        {-2.0f,   pi,           -pi / 2},
        {0.5f,    std::acos(0.5), std::asin(0.5)},
        {-1.0f,   pi,           -pi / 2},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SafeAcos(c.x), c.acos, 1e-12) << c.x;
        EXPECT_NEAR(SafeAsin(c.x), c.asin, 1e-12) << c.x;
    }
    EXPECT_EQ(Fabs(-3.5f), 3.5f);
    EXPECT_EQ(Fabs(2.0f), 2.0f);
}
