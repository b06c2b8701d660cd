// The statistics line (config "statistic = 1") on the OpenGL back-end (Mesa off-screen) at
// 800 x 600, over a dark night-blue scene: its glyphs stand out from what lies round them (a
// contrast of at least 4.5 : 1 between the glyphs' colour and the mean of the other pixels of
// the line's box), so the line reads on any scene. The frame goes to
// build/test-pictures/statistics-dark.png.
#include "FrameTestSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "platform/d3d/PGLDevice.h"
#include "support/PngFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr DWORD kGlyph = 0x0000FF;               // the line's colour

// Relative luminance of a 0xRRGGBB colour, 0 (black) to 1 (white).
double Luminance(DWORD rgb)
{
    auto linear = [](DWORD c) {
        const double v = double(c & 0xFF) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

class StatisticsGLTest : public CPGLRenderTest {
protected:
    void SetUp() override
    {
        CPRenderTest::SetUp();
        if (!OpenWindow(kWidth, kHeight, "statistics"))
            return;
        InstallDemoData();
        InstallTestEffects(game);
        if (!StartGLRender())
            return;
        g_statistic = 1;
    }
    void TearDown() override
    {
        g_statistic = 0;
        CPGLRenderTest::TearDown();
    }
};

}   // namespace

TEST_F(StatisticsGLTest, TheLineReadsOnADarkScene)
{
    CPPtr<CPRenderObject> night = MakeScreenQuad(0, 0, 1024, 768, 0.5f, 0xFF101830);
    night->SetMaterial(materials->GetMaterial(200, "one.fx", {}));
    for (int frame = 0; frame < 2; ++frame) {    // the first frame only collects
        ++g_frameCounter;
        render->GetRenderBlock()->AddDrawable(night.Get());
        render->Execute();
    }
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
    ASSERT_EQ(width, UINT(kWidth));
    EXPECT_TRUE(WritePng(TestPicturePath("statistics-dark"), std::vector<uint32_t>(pixels.begin(), pixels.end()),
                         kWidth, kHeight));

    // The box of the glyphs, then the mean luminance of everything else in it.
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1, glyphs = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((pixels[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF) == kGlyph) {
                ++glyphs;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    ASSERT_GT(glyphs, 100) << "the line is drawn";
    double around = 0;
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (const DWORD p = pixels[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF; p != kGlyph) {
                around += Luminance(p);
                ++count;
            }
    ASSERT_GT(count, 0);
    around /= count;
    const double glyph = Luminance(kGlyph);
    const double contrast = (std::max(glyph, around) + 0.05) / (std::min(glyph, around) + 0.05);
    EXPECT_GE(contrast, 4.5) << "glyphs " << glyph << " on " << around;
}
