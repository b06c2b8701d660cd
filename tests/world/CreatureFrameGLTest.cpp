// The fifteen demo creatures side by side, mid-run, drawn on the OpenGL back-end (Mesa
// off-screen) from the chase camera behind the parked car they run at: two rows on an open
// level, half a second after they set off. The frame is written to <build>/test-pictures/
// creatures.png to look at; the test checks that the creatures' own colours show.
#include "CreatureRunFixture.h"

#include "platform/d3d/PGLDevice.h"
#include "support/PngFile.h"
#include "support/Snapshot.h"

#include <array>

namespace {

class CreatureFrameGLTest : public CreatureRunFixture {
protected:
    CreatureFrameGLTest() { m_gl = true; }
};

std::array<int, 3> Rgb(DWORD p) { return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)}; }

}   // namespace

TEST_F(CreatureFrameGLTest, TheFifteenRunSideBySide)
{
    CPLevel* level = StartPens(0, 0.0f, -9.0f, 180.0f);   // the car faces +y, toward them
    ASSERT_NE(level, nullptr);
    const std::vector<std::string> names = DemoTypeNames();
    ASSERT_EQ(names.size(), 15u);
    for (size_t i = 0; i < names.size(); ++i) {
        const bool back = i % 2 == 1;
        const float x = (float(i) - 7.0f) * 2.1f;
        CPPtr<AI_Entity> enemy = ai->AddEnemy(names[i], x, back ? 9.0f : 5.0f);
        ASSERT_TRUE(enemy) << names[i];
        // Only running here: no shots and no blasts in front of them.
        enemy->EditTypeValues().canFire = false;
        enemy->EditTypeValues().canMelee = false;
    }
    level->GetCamera()->SetDistance(17.0f);
    for (int frame = 0; frame < 20; ++frame) {   // they set off and are in stride
        g_totalTime += kFrame;
        Pass();
    }

    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
    ASSERT_EQ(size_t(width) * height, pixels.size());
    SaveSnapshot(pixels, int(width), int(height), "creatures");
    EXPECT_TRUE(WritePng(TestPicturePath("creatures"), std::vector<uint32_t>(pixels.begin(), pixels.end()),
                         int(width), int(height)));

    // Colours the ground never has: the tankjr's yellow, the pgirl's pink, the shotgunner's
    // blue coat, the snower's white, the oran's orange.
    int yellow = 0, pink = 0, blue = 0, white = 0, orange = 0;
    for (DWORD p : pixels) {
        const auto c = Rgb(p);
        yellow += c[0] > 150 && c[1] > 120 && c[2] < 80;
        pink += c[0] > 150 && c[2] > 100 && c[1] < 100;
        blue += c[2] > 90 && c[2] > c[0] + 40 && c[2] > c[1] + 20;
        white += c[0] > 190 && c[1] > 190 && c[2] > 190;
        orange += c[0] > 150 && c[1] > 60 && c[1] < 120 && c[2] < 50;
    }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(pink, 20);
    EXPECT_GT(blue, 20);
    EXPECT_GT(white, 20);
    EXPECT_GT(orange, 20);
}
