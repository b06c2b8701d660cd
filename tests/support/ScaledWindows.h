// ScaledWindows.h - window sizes other than 1024 x 768 for the tests of the scaled interface,
// each with where the interface's 1024 x 768 units land in it, worked out by hand (not by the
// code under test): pixels per unit and the pixel of the unit (0, 0).
#pragma once
#include <gtest/gtest.h>

#include <string>

struct SPWindowCase {
    int   width, height;
    float scale, left, top;

    int PixelX(float unitX) const { return int(left + unitX * scale); }
    int PixelY(float unitY) const { return int(top + unitY * scale); }
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// 800 x 600: the same shape, scaled by 0.78125. 1280 x 1024: 1.25, bars of 32 rows above and
// below.
inline ::testing::internal::ValueArray<SPWindowCase, SPWindowCase> ScaledWindows()
{
    return ::testing::Values(SPWindowCase{800, 600, 0.78125f, 0.0f, 0.0f}, SPWindowCase{1280, 1024, 1.25f, 0.0f, 32.0f});
}

// The test name of a case: "800x600".
inline std::string ScaledWindowName(const ::testing::TestParamInfo<SPWindowCase>& info)
{
    return info.param.Name();
}
