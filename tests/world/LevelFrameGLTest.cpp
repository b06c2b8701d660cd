// One frame of a level built from code (200 x 200: land carpet, fog ring, the tree over them)
// drawn on the OpenGL back-end (Mesa off-screen) from the chase camera at rest, read back pixel
// by pixel. The frame is written as a PNG when KORSAVIA_SNAPSHOT_DIR names a folder.
#include "LevelTestSupport.h"

#include "Render/cameras/PCurrentCamera.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/PRandom.h"
#include "platform/d3d/PGLDevice.h"
#include "support/GameSourceFile.h"
#include "support/ImageFiles.h"
#include "support/OffscreenGL.h"
#include "support/Snapshot.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A 64 x 64 ARGB texture painted texel by texel.
template <class Paint>
std::string Dds(Paint paint)
{
    image_files::Bytes b = image_files::DdsHeader(64, 64, 0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image_files::Put32(b, paint(x, y));
    return std::string(b.begin(), b.end());
}

DWORD Grey(int value)
{
    const DWORD v = DWORD(std::clamp(value, 0, 255));
    return 0xFF000000 | v << 16 | v << 8 | v;
}

class LevelFrameGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : {"Data/Meshes/land.rdf", "Data/Meshes/land.p3d", "Data/Meshes/fog.rdf",
                                 "Data/Meshes/fog.p3d", "Data/Meshes/fogu.rdf", "Data/Meshes/fogu.p3d",
                                 "Data/Effects/_default.fx", "Data/Effects/error.fx", "Data/Effects/shad.fx",
                                 "Data/Effects/land.fx", "Data/Effects/fog.fx", "Data/Textures/error.tga",
                                 "Data/Textures/fog.tga"})
            game.Write(file, ReadStagedFile(file));
        // The demo level's ground: a colour map of fields and a track, two grain textures.
        SeedRand(3);
        game.Write("Data/Textures/demo/color.dds", Dds([](int x, int y) {
            const bool track = std::abs(x - 32 - (y - 32) / 3) < 2;
            const bool field = ((x / 16) + (y / 16)) % 3 == 0;
            return track ? 0xFF5E5040u : (field ? 0xFF3E5224u : 0xFF34481Fu);
        }));
        game.Write("Data/Textures/demo/detail1.dds", Dds([](int, int) { return Grey(112 + Rand() % 32); }));
        game.Write("Data/Textures/demo/detail2.dds", Dds([](int x, int y) { return Grey(120 + ((x * 7 + y * 3) % 16)); }));

        kernel = new CPKernel;
        if (!gl.Open(kWidth, kHeight, "level"))
            return;
        kernel->SetWindow(gl.Window());
        materials = new CPMaterialManager;
        render = new CPRender;
        if (!StartGLRender(*render))
            return;
        loader = std::make_unique<CPRenderObjectLoader>();
    }
    void TearDown() override
    {
        level.reset();
        SetCurrentCamera(nullptr);
        loader.reset();
        IPMMObject::DeleteReleasedObjects();
        if (render && render->IsRunning())
            render->Stop();
        render.Reset();
        IPMMObject::DeleteReleasedObjects();
        delete materials;
        IPMMObject::DeleteReleasedObjects();
        delete kernel;
        gl.Close();
        g_frameCounter = 0;
    }

    // The level as its loader builds it, without objects of its own: fog ring, land carpet, tree.
    void BuildLevel(float width, float depth)
    {
        level = std::make_unique<CPLevel>();
        level->SetExtent(width, depth);
        level->BuildFogBorder();
        level->BuildLandTiles("demo");
        level->BuildTree();
        level->CreateCamera();
        sun = D3DLIGHT9{};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        sun.Diffuse = {0.4f, 0.38f, 0.33f, 1.0f};
        sun.Ambient = {0.2f, 0.2f, 0.22f, 1.0f};
        sun.Direction = {0.35f, 0.45f, -0.82f};
    }
    // The chase camera at rest behind a car at (x, y) heading along yaw.
    void Follow(float x, float y, float yaw)
    {
        CPPtr<CPCamera> camera = level->GetCamera();
        camera->SetDistance(30.0f);
        camera->SetYaw(yaw);
        camera->SetTargetYaw(yaw);
        camera->SetTarget(Vec3(x, y, 0.1f));
        camera->Update(1.0f / 60.0f);
        camera->Attach(CPRender::kShadowLayer);
    }
    void Draw()
    {
        for (int frame = 0; frame < 2; ++frame) {      // the first frame only collects
            ++g_frameCounter;
            render->AddLight(sun);                // the level's light updater with our sun
            level->DrawTree();
            render->Execute();
        }
    }
    std::vector<DWORD> Pixels() const
    {
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
        EXPECT_EQ(size_t(width) * height, pixels.size());
        return pixels;
    }
    CPTempDir                             game;
    CPKernel*                             kernel = nullptr;
    CPOffscreenGL                         gl;
    CPMaterialManager*                    materials = nullptr;
    CPPtr<CPRender>                       render;
    std::unique_ptr<CPRenderObjectLoader> loader;
    std::unique_ptr<CPLevel>              level;
    D3DLIGHT9                             sun{};
};

}   // namespace

TEST_F(LevelFrameGLTest, TheChaseCameraSeesTheLandAndTheFogAtTheEdge)
{
    BuildLevel(200, 200);
    Follow(62, 76, 1.0f);
    Draw();
    const std::vector<DWORD> pixels = Pixels();
    SaveSnapshot(pixels, kWidth, kHeight, "level_edge");
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    auto at = [&](int x, int y) {
        const DWORD p = pixels[size_t(y) * kWidth + size_t(x)];
        return std::array<int, 3>{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    };
    // The lower half is the land carpet: green; the top corners are the fog ring: blue-grey.
    int land = 0, fog = 0;
    for (int y = 130; y < kHeight; y += 10)
        for (int x = 0; x < kWidth; x += 10) {
            const auto c = at(x, y);
            land += c[1] > c[0] && c[1] > c[2] + 30;
        }
    for (auto xy : {std::pair{5, 5}, {315, 5}, {300, 60}, {40, 5}}) {
        const auto c = at(xy.first, xy.second);
        fog += c[2] > c[1] && c[2] > c[0] && c[0] > 100;
    }
    EXPECT_EQ(land, 11 * 32) << "every sample of the lower half shows land";
    EXPECT_EQ(fog, 4) << "the corners of the view show the fog";
}
