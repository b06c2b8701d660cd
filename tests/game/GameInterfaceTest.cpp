// The head-up display's helpers: the screen-edge point, the segment crossing and the texts.
#include "core/PConfig.h"
#include "game/PGameInterface.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

class ScreenEdgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        width = g_screenWidth;
        height = g_screenHeight;
        g_screenWidth = 1024;
        g_screenHeight = 768;
    }
    void TearDown() override
    {
        g_screenWidth = width;
        g_screenHeight = height;
    }
    int width = 0, height = 0;
};

TEST_F(ScreenEdgeTest, TheIndicatorStandsFifteenPixelsInsideWhereTheDirectionLeaves)
{
    const struct { D3DXVECTOR2 target; bool toward; float x, y; } cases[] = {
        {{1500.0f, 384.0f}, true, 1009.0f, 384.0f},                 // straight right
        {{1500.0f, 384.0f}, false, 15.0f, 384.0f},                  // away: the left edge
        {{512.0f, 0.0f}, true, 512.0f, 15.0f},                      // up
        {{512.0f, 700.0f}, true, 512.0f, 753.0f},                   // down
    };
    for (const auto& c : cases) {
        const D3DXVECTOR3 at = CPGameInterface::ScreenEdgePoint(c.target, c.toward);
        EXPECT_NEAR(at.x, c.x, 1e-3f) << c.target.x << "," << c.target.y << " " << c.toward;
        EXPECT_NEAR(at.y, c.y, 1e-3f) << c.target.x << "," << c.target.y << " " << c.toward;
        EXPECT_EQ(at.z, 0.0f);
    }
}

// The display is laid out in 1024 x 768 units scaled to the window and centred: in a window of
// another shape the border the arrow keeps to is the window's, in the bars beyond the display.
TEST_F(ScreenEdgeTest, InAnyWindowTheIndicatorStandsInsideTheWindowsBorder)
{
    const struct { int width, height; D3DXVECTOR2 target; float x, y; } cases[] = {
        {800, 600, {512.0f, 700.0f}, 512.0f, 753.0f},              // 4:3: the display's own edges
        {800, 600, {1500.0f, 384.0f}, 1009.0f, 384.0f},
        {1280, 1024, {512.0f, 700.0f}, 512.0f, 778.6f},            // the window's bottom at 793.6 units
        {1280, 1024, {512.0f, 0.0f}, 512.0f, -10.6f},              // its top at -25.6
        {1280, 1024, {1500.0f, 384.0f}, 1009.0f, 384.0f},
        {1920, 1080, {1500.0f, 384.0f}, 1179.6667f, 384.0f},       // its right at 1194.67
        {1920, 1080, {0.0f, 384.0f}, -155.6667f, 384.0f},
    };
    for (const auto& c : cases) {
        g_screenWidth = c.width;
        g_screenHeight = c.height;
        const D3DXVECTOR3 at = CPGameInterface::ScreenEdgePoint(c.target, true);
        EXPECT_NEAR(at.x, c.x, 1e-2f) << c.width << "x" << c.height << " " << c.target.x << "," << c.target.y;
        EXPECT_NEAR(at.y, c.y, 1e-2f) << c.width << "x" << c.height << " " << c.target.x << "," << c.target.y;
    }
}

TEST_F(ScreenEdgeTest, TheCornerBelongsToTheEarlierEdgeAndTheCentreGivesNothing)
{
    // Toward the top-right corner: the top edge (tested first) takes it.
    const D3DXVECTOR3 corner = CPGameInterface::ScreenEdgePoint({512.0f + 512.0f, 384.0f - 384.0f}, true);
    const float dx = 512.0f / std::sqrt(512.0f * 512.0f + 384.0f * 384.0f);
    const float dy = -384.0f / std::sqrt(512.0f * 512.0f + 384.0f * 384.0f);
    EXPECT_NEAR(corner.x, 1024.0f - 15.0f * dx, 1e-2f);
    EXPECT_NEAR(corner.y, 0.0f - 15.0f * dy, 1e-2f);
    const D3DXVECTOR3 none = CPGameInterface::ScreenEdgePoint({512.0f, 384.0f}, true);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
}

TEST_F(ScreenEdgeTest, FarAlongADirectionTheArrowAgreesWithItsAngle)
{
    // The display passes centre + 2048 d: the point lies on the ray from the centre along d.
    const D3DXVECTOR2 d(0.6f, 0.8f);
    const D3DXVECTOR3 at = CPGameInterface::ScreenEdgePoint(D3DXVECTOR2(512.0f, 384.0f) + d * 2048.0f, true);
    EXPECT_NEAR((at.x - 512.0f) * d.y - (at.y - 384.0f) * d.x, 0.0f, 1e-2f);
    EXPECT_NEAR(at.y, 768.0f - 15.0f * 0.8f, 1e-2f);                 // the bottom edge
}

TEST(IntersectSegments, TouchingEndsMeetParallelOnesDoNot)
{
    D3DXVECTOR2 at(-1.0f, -1.0f);
    EXPECT_TRUE(CPGameInterface::IntersectSegments({0, 0}, {10, 0}, {10, 0}, {10, 10}, at));
    EXPECT_EQ(at, D3DXVECTOR2(10.0f, 0.0f));
    EXPECT_TRUE(CPGameInterface::IntersectSegments({0, 0}, {10, 10}, {0, 10}, {10, 0}, at));
    EXPECT_EQ(at, D3DXVECTOR2(5.0f, 5.0f));
    at = D3DXVECTOR2(-1.0f, -1.0f);
    EXPECT_FALSE(CPGameInterface::IntersectSegments({0, 0}, {10, 0}, {0, 1}, {10, 1}, at));   // parallel
    EXPECT_FALSE(CPGameInterface::IntersectSegments({0, 0}, {10, 0}, {0, 0}, {10, 0}, at));   // on one line
    EXPECT_FALSE(CPGameInterface::IntersectSegments({0, 0}, {10, 0}, {11, -1}, {11, 1}, at)); // short of it
    EXPECT_EQ(at, D3DXVECTOR2(-1.0f, -1.0f));
}

TEST(GameInterfaceTexts, TimeLeftAndLife)
{
    const struct { float seconds; const char* text; } times[] = {
        {125.5f, "02:05"}, {59.99f, "00:59"}, {60.0f, "01:00"}, {0.0f, "00:00"}, {-3.0f, "00:00"}, {600.0f, "10:00"}};
    for (const auto& t : times)
        EXPECT_EQ(CPGameInterface::TimeText(t.seconds), t.text) << t.seconds;
    const struct { float health, max; const char* text; } lives[] = {
        {37.9f, 100.0f, "037"}, {100.0f, 150.0f, "066"}, {100.0f, 100.0f, "100"}, {50.0f, 0.0f, "000"}};
    for (const auto& l : lives)
        EXPECT_EQ(CPGameInterface::LifeText(l.health, l.max), l.text) << l.health << "/" << l.max;
}

TEST(GameInterfaceTexts, CursorPerWeaponType)
{
    const char* const expected[] = {"bullet", "bullet", "bullet", "rocket", "rocket",
                                    "plazma", "bullet", "plazma", "shotgun"};
    for (int type = 0; type < 9; ++type)
        EXPECT_STREQ(CPGameInterface::CursorForWeaponType(type), expected[type]) << type;
    EXPECT_EQ(CPGameInterface::CursorForWeaponType(9), nullptr);
    EXPECT_EQ(CPGameInterface::CursorForWeaponType(-1), nullptr);
}

} // namespace
