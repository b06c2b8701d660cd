// The bloom on the OpenGL back-end (Mesa off-screen) with the game's bloom effects: bright
// spots of the world layers spread into their surroundings, a dim square and a screen layer do
// not. The frame is written to test-pictures/bloom.png to be looked at.
#include "FrameTestSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "platform/d3d/PGLDevice.h"
#include "support/PngFile.h"

#include <memory>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;

class BloomGLTest : public CPGLRenderTest {
protected:
    void SetUp() override
    {
        CPRenderTest::SetUp();
        if (!OpenWindow(kWidth, kHeight, "bloom"))
            return;
        InstallDemoData();
        InstallTestEffects(game);
    }
    // Draws two frames of the scene (the first only collects) and reads the back buffer.
    std::vector<DWORD> DrawScene()
    {
        CPPtr<CPMaterial> world = materials->GetMaterial(20, "one.fx", {});
        CPPtr<CPMaterial> screen = materials->GetMaterial(200, "one.fx", {});
        // The world layer 20 in screen pixels too, so the spots sit where the probes look.
        CPPtr<CPBaseCamera> camera(new CPBaseCamera);
        D3DXMATRIX ortho;
        camera->SetMatrix(*D3DXMatrixOrthoOffCenterLH(&ortho, 0.0f, float(kWidth), float(kHeight), 0.0f, 0.0f, 1.0f));
        render->SetLayerCamera(20, camera);
        const struct { float x0, y0, x1, y1; D3DCOLOR colour; const CPPtr<CPMaterial>& material; } quads[] = {
            {40, 40, 48, 48, 0xFFFFFFFF, world},       // a white spot
            {180, 40, 192, 52, 0xFFFF8C00, world},     // an orange one
            {100, 110, 124, 134, 0xFF404040, world},   // dim: below the threshold
            {20, 170, 236, 176, 0xFFFFFFFF, screen},   // a screen layer: drawn after the bloom
        };
        std::vector<CPPtr<CPRenderObject>> objects;
        for (const auto& q : quads) {
            objects.push_back(&q.material == &screen ? MakeScreenQuad(q.x0, q.y0, q.x1, q.y1, 0.5f, q.colour)
                                                     : MakeQuad(q.x0, q.y0, q.x1, q.y1, 0.5f, q.colour));
            objects.back()->SetMaterial(q.material);
        }
        for (int frame = 0; frame < 2; ++frame) {
            ++g_frameCounter;
            for (const auto& object : objects)
                render->GetRenderBlock()->AddDrawable(object.Get());
            render->Execute();
        }
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
        EXPECT_EQ(width, UINT(kWidth));
        EXPECT_EQ(height, UINT(kHeight));
        return pixels;
    }
    static int Red(const std::vector<DWORD>& pixels, int x, int y) { return int(pixels.at(size_t(y) * kWidth + x) >> 16 & 0xFF); }
    static int Green(const std::vector<DWORD>& pixels, int x, int y) { return int(pixels.at(size_t(y) * kWidth + x) >> 8 & 0xFF); }

};

TEST_F(BloomGLTest, BrightSpotsSpreadAndTheRestStaysDark)
{
    for (const char* file : {"Data/Effects/bloom.fx", "Data/Effects/bloom2.fx"})
        game.Write(file, ReadGameFile(file));
    if (!StartGLRender())
        return;
    ASSERT_TRUE(render->AreShadersAvailable());
    ASSERT_TRUE(render->GetBloom().IsOn());
    ASSERT_NE(render->GetBloom().GetEffect(0), nullptr) << "bloom.fx must compile";
    ASSERT_NE(render->GetBloom().GetEffect(1), nullptr) << "bloom2.fx must compile";
    const std::vector<DWORD> pixels = DrawScene();
    EXPECT_TRUE(WritePng(TestPicturePath("bloom"), std::vector<uint32_t>(pixels.begin(), pixels.end()), kWidth,
                         kHeight));

    EXPECT_EQ(Red(pixels, 44, 44), 255);         // the spot itself, saturated
    // Around the white spot the glow falls off with the distance, on every side.
    const int right3 = Red(pixels, 50, 44), right6 = Red(pixels, 53, 44), below3 = Red(pixels, 44, 50);
    const int left3 = Red(pixels, 37, 44), above3 = Red(pixels, 44, 37);
    EXPECT_GT(right3, 20);
    EXPECT_GT(right6, 0);
    EXPECT_GT(right3, right6);
    EXPECT_GT(below3, 20);
    EXPECT_GT(left3, 20);
    EXPECT_GT(above3, 20);
    EXPECT_GT(Red(pixels, 195, 46), Green(pixels, 195, 46));   // the orange spot glows orange
    EXPECT_EQ(pixels[size_t(10) * kWidth + 10] & 0xFFFFFF, 0u);  // far away: black
    EXPECT_EQ(Red(pixels, 98, 122), 0);          // beside the dim square: no glow
    EXPECT_EQ(Red(pixels, 112, 122), 0x40);      // and the square is not brightened
    EXPECT_EQ(Red(pixels, 128, 168), 0);         // the screen layer does not glow
    EXPECT_EQ(Red(pixels, 128, 173), 255);
}

} // namespace
