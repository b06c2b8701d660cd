// One frame of the demo level "level1" drawn on the OpenGL back-end (Mesa off-screen) as a
// player first sees it: the level loaded and started, the car settled on its wheels, the
// chase camera behind it. The frame is written to <build>/test-pictures/level1.png to look at;
// the test checks what must show: land, the fog border ahead, the first checkpoint's banner
// and the jeep.
#include "LevelRunFixture.h"

#include "platform/d3d/PGLDevice.h"
#include "support/PngFile.h"
#include "support/Snapshot.h"

#include <array>

namespace {

class Level1FrameGLTest : public LevelRunFixture {
protected:
    Level1FrameGLTest() { m_gl = true; }
};

std::array<int, 3> Rgb(DWORD p) { return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)}; }

}   // namespace

TEST_F(Level1FrameGLTest, TheStartShowsLandFogCheckpointAndJeep)
{
    CPLevel* level = StartShippedLevel("level1");
    ASSERT_TRUE(level);
    // The physics places the wheel nodes at the ground contact: centres at the tyre radius.
    for (const char* wheel : {"fr", "lf", "rr", "lr"}) {
        CPPtr<CPGameObject> node = level->GetPlayer()->GetChild(wheel);
        ASSERT_TRUE(node) << wheel;
        EXPECT_NEAR(node->GetWorldMatrix()._43, 0.8f, 0.05f) << wheel << ": its tyre touches the ground";
    }

    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
    ASSERT_EQ(size_t(width) * height, pixels.size());
    SaveSnapshot(pixels, int(width), int(height), "level1");
    EXPECT_TRUE(WritePng(TestPicturePath("level1"), std::vector<uint32_t>(pixels.begin(), pixels.end()),
                         int(width), int(height)));

    int land = 0, fog = 0, red = 0;
    for (UINT y = 0; y < height; y += 4)
        for (UINT x = 0; x < width; x += 4) {
            const auto c = Rgb(pixels[size_t(y) * width + x]);
            land += y > height / 2 && c[1] > c[2] + 20;          // fields and road below the horizon
            fog += y < height / 3 && c[2] >= c[0] && c[2] > 90;  // the blue-grey wall far ahead
            red += c[0] > 120 && c[0] > c[1] + 50 && c[0] > c[2] + 50;   // banner, jeep
        }
    EXPECT_GT(land, int(width * height / 16 / 4)) << "the lower half is land";
    EXPECT_GT(fog, 10) << "the fog border shows ahead";
    EXPECT_GT(red, 5) << "the checkpoint's banner or the jeep shows";
}
