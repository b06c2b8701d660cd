// The demo levels "level2" and "level3" drawn on the OpenGL back-end (Mesa off-screen): each
// loaded and started, the car settled, one frame from the chase camera as the player first
// sees it and one from far above and behind over much of the level. The frames go to
// <build>/test-pictures/<level>.png and <level>_overview.png to look at; the test checks that
// the ground shows its own colours with contrast (not one flat tone), near the car and over
// the level. (DemoLevelsDriveTest drives them.)
#include "LevelRunFixture.h"

#include "platform/d3d/PGLDevice.h"
#include "support/PngFile.h"

#include <array>
#include <filesystem>

namespace {

class DemoLevelsFrameGLTest : public LevelRunFixture {
protected:
    DemoLevelsFrameGLTest() { m_gl = true; }

    std::vector<DWORD> Frame(const std::string& picture)
    {
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
        EXPECT_EQ(size_t(width) * height, pixels.size());
        EXPECT_TRUE(WritePng(TestPicturePath(picture), std::vector<uint32_t>(pixels.begin(), pixels.end()),
                             int(width), int(height)));
        m_frameWidth = int(width);
        return pixels;
    }
    int m_frameWidth = 0;
};

std::array<int, 3> Rgb(DWORD p) { return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)}; }

int Luma(DWORD p)
{
    const auto c = Rgb(p);
    return (c[0] * 3 + c[1] * 6 + c[2]) / 10;
}

}   // namespace

TEST_F(DemoLevelsFrameGLTest, EachNewLevelShowsItsOwnGroundAndScenery)
{
    struct SPCase {
        const char* level;
        bool (*ground)(const std::array<int, 3>&);   // a pixel of the level's own ground
    };
    const SPCase cases[] = {
        {"level2", [](const std::array<int, 3>& c) { return c[0] > c[2] + 20 && c[0] > 70; }},   // sand
        {"level3", [](const std::array<int, 3>& c) { return c[0] > 110 && c[2] >= c[0] - 4; }},  // snow
    };
    for (const SPCase& test : cases) {
        SCOPED_TRACE(test.level);
        const std::string file = std::string("Data/Levels/") + test.level + ".lvl";
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/" + file, file);
        CPLevel* level = Load(test.level);
        ASSERT_TRUE(level->Start());
        Passes(48);                              // the car settles, the camera swings in behind it
        const std::vector<DWORD> chase = Frame(test.level);
        const int width = m_frameWidth, height = int(chase.size()) / std::max(1, width);
        int ground = 0, low = 255, high = 0;
        for (int y = 0; y < height; y += 4)
            for (int x = 0; x < width; x += 4) {
                const DWORD p = chase[size_t(y) * size_t(width) + size_t(x)];
                const auto c = Rgb(p);
                ground += y > height / 2 && test.ground(c);
                if (y > height / 2) {
                    low = std::min(low, Luma(p));
                    high = std::max(high, Luma(p));
                }
            }
        EXPECT_GT(ground, width * height / 16 / 4) << "the lower half is the level's own ground";
        EXPECT_GT(high - low, 40) << "the ground is not one flat tone";

        // From far above and behind: the track and the scenery over much of the level.
        level->GetCamera()->SetDistance(150.0f);
        level->GetCamera()->SetYaw(0.785f);      // looking south-east, over the level
        Passes(2);
        const std::vector<DWORD> overview = Frame(std::string(test.level) + "_overview");
        int own = 0;
        for (size_t i = 0; i < overview.size(); i += 16)
            own += test.ground(Rgb(overview[i]));
        EXPECT_GT(own, int(overview.size() / 16 / 5)) << "a fifth of the overview (half is sky) is the ground";

        level->Stop();
        CPLevel::DeleteLevel();
        Passes(2);
    }
}
