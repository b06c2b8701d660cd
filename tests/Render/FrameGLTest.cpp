// The frame on the OpenGL back-end (Mesa off-screen): batched quads of two materials drawn from
// the shared buffers, read back pixel by pixel.
#include "FrameTestSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "platform/d3d/PGLDevice.h"

#include <memory>

namespace {

constexpr int kSize = 64;

class FrameGLTest : public CPGLRenderTest {
protected:
    void SetUp() override
    {
        CPRenderTest::SetUp();
        if (!OpenWindow(kSize, kSize, "frame"))
            return;
        InstallDemoData();
        InstallTestEffects(game);
        if (!StartGLRender())
            return;
    }
    // The back buffer's pixel as 0xRRGGBB.
    DWORD Pixel(int x, int y) const
    {
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
        return pixels.at(size_t(y) * width + size_t(x)) & 0xFFFFFF;
    }

    // One pass of the game: the objects handed to the render block, then the frame.
    void Frame(const std::vector<CPPtr<CPRenderObject>>& objects)
    {
        ++g_frameCounter;
        for (const auto& object : objects)
            render->GetRenderBlock()->AddDrawable(object.Get());
        render->Execute();
    }

};

TEST_F(FrameGLTest, BatchedQuadsOfTwoMaterialsReachTheirPixels)
{
    CPPtr<CPMaterial> first = materials->GetMaterial(200, "one.fx", {});
    CPPtr<CPMaterial> second = materials->GetMaterial(201, "one.fx", {});
    const struct { float x0, y0, x1, y1; D3DCOLOR colour; const CPPtr<CPMaterial>& material; } quads[] = {
        {8, 8, 24, 24, 0xFFFF0000, first},
        {40, 8, 56, 24, 0xFF00FF00, first},
        {8, 40, 56, 56, 0xFF0000FF, second},
    };
    std::vector<CPPtr<CPRenderObject>> objects;
    for (const auto& q : quads) {
        objects.push_back(MakeScreenQuad(q.x0, q.y0, q.x1, q.y1, 0.5f, q.colour));
        objects.back()->SetMaterial(q.material);
    }
    for (int frame = 0; frame < 2; ++frame) {            // the first frame only collects
        ++g_frameCounter;
        for (const auto& object : objects)
            render->GetRenderBlock()->AddDrawable(object.Get());
        render->Execute();
    }
    EXPECT_EQ(render->GetDrawCalls(), 2);                // one per material
    const struct { int x, y; DWORD colour; } probes[] = {
        {16, 16, 0xFF0000}, {8, 8, 0xFF0000}, {23, 23, 0xFF0000}, {24, 24, 0x000000},
        {48, 16, 0x00FF00}, {32, 48, 0x0000FF}, {32, 30, 0x000000}, {2, 60, 0x000000},
    };
    for (const auto& p : probes)
        EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// Frames of different objects in one material. An object without vertices (indices only, as a
// particle object with no live particles has) must announce no indices: otherwise the batch
// counts index slots it never wrote, and the slots left from the frame that last used the same
// buffer pair draw that frame's object again.
TEST_F(FrameGLTest, AnObjectWithoutVerticesBringsBackNoEarlierObject)
{
    CPPtr<CPMaterial> material = materials->GetMaterial(200, "one.fx", {});
    CPPtr<CPRenderObject> left = MakeScreenQuad(4, 4, 20, 20, 0.5f, 0xFFFF0000);
    CPPtr<CPRenderObject> right = MakeScreenQuad(40, 40, 60, 60, 0.5f, 0xFF00FF00);
    CPPtr<CPRenderObject> empty(new CPRenderObject);
    empty->SetGeometry({}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    for (const auto& object : {left, right, empty})
        object->SetMaterial(material);
    EXPECT_EQ(empty->GetIndexCount(), 0);

    auto* device = static_cast<CPGLDevice*>(render->GetDevice());
    for (bool caching : {true, false}) {
        device->SetCaching(caching);
        Frame({left, right});                    // collects
        Frame({left, right});                    // both drawn, into one pair
        EXPECT_EQ(Pixel(50, 50), 0x00FF00u) << caching;
        Frame({left});                           // the other pair
        log.Clear();
        Frame({empty, left});                    // the first pair again
        EXPECT_EQ(Pixel(10, 10), 0xFF0000u) << caching;
        EXPECT_EQ(Pixel(50, 50), 0x000000u) << caching << ": the right quad came back";
        EXPECT_FALSE(log.Contains("ERROR IN INDICES")) << caching;
        Frame({});
        Frame({});
    }
}

} // namespace

