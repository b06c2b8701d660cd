// An animated model drawn only through the render block, with its material on the world layer
// (20) where the level's own objects are drawn too: each of its parts is drawn every frame,
// whatever else the layer holds.
#include "FrameTestSupport.h"

#include "ModelTestSupport.h"

#include "Render/animation/PAnimatedObject.h"
#include "Render/animation/PAnimationLibrary.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PNodeDrawables.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PGlobalTimer.h"
#include "platform/d3d/PGLDevice.h"
#include "scene/PAnimationRequest.h"
#include "support/PngFile.h"

#include <memory>

namespace {

class WorldLayerTest : public CPStartedRenderTest {
protected:
    void SetUp() override
    {
        CPStartedRenderTest::SetUp();
        SaveModel(DemoModel("emp_sphere"));
        for (const char* file : {"Data/Effects/glow.fx", "Data/Textures/emp.tga"})
            game.Write(file, ReadGameFile(file));
        loader = std::make_unique<CPRenderObjectLoader>();
        library = std::make_unique<CPAnimationLibrary>();
    }
    void TearDown() override
    {
        loader.reset();
        IPMMObject::DeleteReleasedObjects();
        library.reset();
        CPStartedRenderTest::TearDown();
    }
    CPPtr<CPGameObject> Load(const char* name, int32_t layer)
    {
        CPPtr<CPGameObject> root;
        loader->Load(root, name, layer);
        if (!root)
            for (const std::string& line : log.Lines())
                ADD_FAILURE() << line;
        return root;
    }
    // Instance draws of this frame (every draw of a static or animated mesh from its own buffers).
    int Draws() const
    {
        int draws = 0;
        for (const std::string& call : Calls())
            draws += call.rfind("DrawIndexedPrimitive", 0) == 0 ? 1 : 0;
        return draws;
    }
    // Frames of the main loop in which the game files only the nodes given; the draws of the last.
    int Frames(int count, const std::vector<CPPtr<CPGameObject>>& nodes)
    {
        for (int frame = 0; frame < count; ++frame) {
            ++g_frameCounter;
            g_frameDelta = 1.0f / 60.0f;
            g_totalTime += g_frameDelta;
            for (const CPPtr<CPGameObject>& node : nodes)
                block->AddObjectTree(node.Get());
            ClearCalls();
            render->Execute();
        }
        return Draws();
    }

    std::unique_ptr<CPRenderObjectLoader> loader;
    std::unique_ptr<CPAnimationLibrary>   library;
};

TEST_F(WorldLayerTest, AnAnimatedModelPlayingOnceDrawsItsPartsOnTheWorldLayer)
{
    // The EMP's model has "type = 4": loaded 4 below the world layer its parts land on layer 20.
    for (int32_t layer : {20, 16}) {
        SCOPED_TRACE(layer);
        const CPPtr<CPGameObject> model = Load("emp_sphere.rdf", layer);
        ASSERT_TRUE(model);
        CPAnimatedObject* body = GetAnimatedObject(*model);
        ASSERT_TRUE(body);
        ASSERT_EQ(body->GetMaterial()->GetLayer(), layer + 4);
        SPAnimationRequest request;
        request.name = "exp";
        request.cycleLimit = 1;
        model->SetAnimation(request, true);
        EXPECT_EQ(Frames(3, {model}), 4) << "the core and its three shards";
    }
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("already draws"), std::string::npos) << line;
}

// A glow (added onto what lies behind, writing no depth) in front of a wall, both on the world
// layer, drawn in pixels on OpenGL. Within a layer the order of the effects is the renderer's
// choice; whatever it is, a glow filed later than the wall must not be painted over by it.
class WorldLayerGLTest : public CPGLRenderTest {
protected:
    static constexpr int kSize = 64;
    void SetUp() override
    {
        CPRenderTest::SetUp();
        if (!OpenWindow(kSize, kSize, "layer20"))
            return;
        InstallDemoData();
        InstallTestEffects(game);
        game.Write("Data/Effects/add.fx", "// add.fx - vertex colour added, no depth written\n"
                                          "technique add\n{\n    pass p0 { Lighting = false; ZWriteEnable = false;"
                                          " AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;"
                                          " ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; }\n}\n");
        if (!StartGLRender())
            return;
        CPPtr<CPBaseCamera> pixels(new CPBaseCamera);   // layer 20 in pixels, depth 0 .. 1
        D3DXMATRIX ortho;
        pixels->SetMatrix(*D3DXMatrixOrthoOffCenterLH(&ortho, 0.0f, float(kSize), float(kSize), 0.0f, 0.0f, 1.0f));
        render->SetLayerCamera(20, pixels);
    }
    void Frame(const std::vector<CPPtr<CPRenderObject>>& objects)
    {
        ++g_frameCounter;
        for (const auto& object : objects)
            render->GetRenderBlock()->AddDrawable(object.Get());
        render->Execute();
    }
    std::vector<DWORD> Pixels() const
    {
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
        EXPECT_TRUE(WritePng(TestPicturePath("world_layer"), std::vector<uint32_t>(pixels.begin(), pixels.end()),
                             int(width), int(height)));
        return pixels;
    }
};

TEST_F(WorldLayerGLTest, AGlowFiledAfterAWallOnTheSameLayerShowsInFrontOfIt)
{
    CPPtr<CPRenderObject> wall = MakeQuad(0, 0, 64, 64, 0.9f, 0xFF400000);
    wall->SetMaterial(materials->GetMaterial(20, "one.fx", {}));
    CPPtr<CPRenderObject> glow = MakeQuad(16, 16, 48, 48, 0.5f, 0xFF0000C0);
    glow->SetMaterial(materials->GetMaterial(20, "add.fx", {}));
    Frame({wall});
    Frame({wall});
    for (int frame = 0; frame < 3; ++frame)
        Frame({wall, glow});
    const std::vector<DWORD> pixels = Pixels();
    // The bloom adds its share over the whole picture: the colours are compared, not pinned.
    const DWORD centre = pixels.at(32 * kSize + 32), corner = pixels.at(4 * kSize + 4);
    EXPECT_GE(centre & 0xFF, 0xC0u) << "the glow shows: " << std::hex << centre;
    EXPECT_EQ((centre >> 16) & 0xFF, (corner >> 16) & 0xFF) << "added onto the wall: " << std::hex << centre;
    EXPECT_GE((corner >> 16) & 0xFF, 0x40u) << "the wall: " << std::hex << corner;
    EXPECT_EQ(corner & 0xFF, 0u) << "no glow beside it: " << std::hex << corner;
}

} // namespace
