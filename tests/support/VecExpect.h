// VecExpect.h - comparing vectors in tests, component by component within a tolerance.
#pragma once
#include "platform/steer/Vec3.h"

#include <gtest/gtest.h>

#include <string>

inline void ExpectNear(const Vec3& got, const Vec3& want, const std::string& what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}
