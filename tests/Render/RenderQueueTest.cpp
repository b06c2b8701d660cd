// The render queue: layers, effect nodes and texture nodes as materials file themselves, layer
// cameras and matrices in the frame, and the dropping of idle nodes.
#include "RenderTestSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "core/PGlobalTimer.h"
#include "platform/math/PD3DXMath.h"

namespace {

class RenderQueueTest : public CPRenderTest {
protected:
    // An item that was never batched: it files its material and draws nothing.
    CPIVBlock* Item() { return item.Get(); }

    void SetUp() override
    {
        CPRenderTest::SetUp();
        InstallDemoData();
        game.Write("Data/Textures/a.tga", MakeTga(2, 2));
        game.Write("Data/Textures/b.tga", MakeTga(2, 2));
        ASSERT_TRUE(StartRender());
    }
    CPPtr<CPMaterial> Get(int layer, std::vector<std::string> textures, const std::string& effect = "sky.fx")
    {
        return materials->GetMaterial(layer, effect, std::move(textures));
    }
    // One frame with the frame counter at frame.
    void Frame(uint32_t frame)
    {
        g_frameCounter = frame;
        render->Execute();
    }
    static CPLayerNode& Layer(const CPRender& r, int key) { return const_cast<CPLayerNode&>(*r.GetQueue().FindLayer(key)); }

    CPPtr<CPIVBlock> item{new CPIVBlock};
};

TEST_F(RenderQueueTest, MaterialsOfOneLayerAndEffectShareAnEffectNode)
{
    CPPtr<CPMaterial> a = Get(20, {"a.tga"});
    CPPtr<CPMaterial> b = Get(20, {"b.tga"});
    a->Add(Item());
    b->Add(Item());

    CPLayerNode& layer = Layer(*render, 20);
    EXPECT_EQ(layer.GetKey(), 20);
    EXPECT_EQ(layer.GetCount(), 2);
    ASSERT_EQ(layer.GetEffectNodes().size(), 1u);
    CPEffectNode& effectNode = layer.GetEffectNodes().begin()->second;
    EXPECT_EQ(effectNode.GetEffect(), a->GetEffect());
    EXPECT_EQ(effectNode.GetCount(), 2);
    ASSERT_EQ(effectNode.GetTextureNodes().size(), 2u);
    CPTextureNode& node = effectNode.GetTextureNodes().at(a->GetTextureBlock());
    EXPECT_EQ(node.GetMaterial(), a.Get());
    EXPECT_EQ(node.GetCount(), 1);
    EXPECT_EQ(node.GetLastFrame(), -1);
    EXPECT_GE(CPRenderNode::GetCounter(EPRenderNodeKind::Texture).added, 2);
    EXPECT_GE(CPRenderNode::GetCounter(EPRenderNodeKind::Effect).added, 1);
    EXPECT_GE(CPRenderNode::GetCounter(EPRenderNodeKind::Layer).added, 1);
    EXPECT_GE(CPRenderNode::GetCounter(EPRenderNodeKind::Render).added, 4);
}

TEST_F(RenderQueueTest, LayersRunInSignedKeyOrder)
{
    CPPtr<CPMaterial> m = Get(16, {});
    m->Add(Item());
    render->SetLayerCamera(-5, CPPtr<CPBaseCamera>(new CPBaseCamera));
    render->GetQueue().SetLayerMatrix(D3DXMATRIX(), 0);
    std::vector<int32_t> keys;
    for (const auto& entry : render->GetQueue().GetLayers())
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<int32_t>{-5, 0, 16, 195}));
    EXPECT_EQ(render->GetQueue().FindLayer(-5)->GetCount(), 1);   // drawn from now on, without materials
    EXPECT_EQ(render->GetQueue().FindLayer(7), nullptr);
}

TEST_F(RenderQueueTest, LayerCamerasAndMatricesReachTheDevice)
{
    CPPtr<CPBaseCamera> camera(new CPBaseCamera);
    D3DXMATRIX view, world;
    camera->SetMatrix(*D3DXMatrixTranslation(&view, 0, 0, 5));
    render->SetLayerCamera(19, camera);
    render->GetQueue().SetLayerMatrix(*D3DXMatrixScaling(&world, 2, 2, 2), 17);
    EXPECT_GE(camera->GetRefCount(), 2);          // the layer holds it

    ClearCalls();
    Frame(1);
    // Frame start: world, view, projection; layer 17: world; layer 19: view and projection;
    // layer 195: view and projection of the screen camera.
    std::vector<std::string> transforms;
    for (const std::string& call : Calls())
        if (call.rfind("SetTransform", 0) == 0)
            transforms.push_back(call);
    EXPECT_EQ(transforms, (std::vector<std::string>{"SetTransform(256)", "SetTransform(2)", "SetTransform(3)",
                                                    "SetTransform(256)", "SetTransform(2)", "SetTransform(3)",
                                                    "SetTransform(2)", "SetTransform(3)"}));
    EXPECT_EQ(D3DXMATRIX(Recorder()->GetState().world), world);
    EXPECT_EQ(render->GetQueue().FindLayer(19)->GetLastFrame(), 1);

    CPPtr<CPBaseCamera> replacement(new CPBaseCamera);
    const int held = camera->GetRefCount();
    render->SetLayerCamera(19, replacement);
    EXPECT_EQ(camera->GetRefCount(), held - 1);   // the old camera is let go
    EXPECT_EQ(render->GetQueue().FindLayer(19)->GetCount(), 2);
}

TEST_F(RenderQueueTest, IdleTextureNodesLeaveAfterTenFramesAndTheirEffectNodeTenLater)
{
    CPPtr<CPMaterial> m = Get(20, {"a.tga"});
    m->Add(Item());
    Frame(100);                                  // drawn: last frame 100, items emptied
    EXPECT_TRUE(m->GetItems().empty());
    CPLayerNode& layer = Layer(*render, 20);
    CPEffectNode& effectNode = layer.GetEffectNodes().begin()->second;
    EXPECT_EQ(effectNode.GetTextureNodes().begin()->second.GetLastFrame(), 100);

    Frame(110);                                  // 10 frames idle: stays
    EXPECT_EQ(effectNode.GetTextureNodes().size(), 1u);
    EXPECT_TRUE(m->IsQueued());
    Frame(111);                                  // 11 frames idle: leaves
    EXPECT_TRUE(effectNode.GetTextureNodes().empty());
    EXPECT_FALSE(m->IsQueued());
    EXPECT_EQ(effectNode.GetCount(), 0);
    EXPECT_EQ(layer.GetCount(), 0);

    // The layer now has no count and is skipped; its effect node waits for the layer to be
    // drawn again. A new item files the material anew with a fresh texture node.
    m->Add(Item());
    EXPECT_TRUE(m->IsQueued());
    EXPECT_EQ(layer.GetCount(), 1);
    EXPECT_EQ(effectNode.GetTextureNodes().begin()->second.GetLastFrame(), -1);
    EXPECT_EQ(effectNode.GetTextureNodes().begin()->second.GetCount(), 1);
    Frame(112);

    Frame(123);                                  // texture node leaves (11 idle frames)
    EXPECT_EQ(effectNode.GetCount(), 0);
    render->SetLayerCamera(20, CPPtr<CPBaseCamera>());   // keeps the layer drawn
    Frame(133);
    EXPECT_EQ(layer.GetEffectNodes().size(), 1u);        // effect last drawn at 123: 10 frames
    Frame(134);
    EXPECT_TRUE(layer.GetEffectNodes().empty());
}

TEST_F(RenderQueueTest, ASkippedLayerKeepsItsCameraAndMatrix)
{
    CPPtr<CPMaterial> m = Get(30, {"a.tga"});
    m->Add(Item());
    Frame(1);
    Frame(12);                                   // the texture node leaves; layer count 0
    const CPLayerNode& layer = *render->GetQueue().FindLayer(30);
    ASSERT_EQ(layer.GetCount(), 0);
    D3DXMATRIX world;
    render->GetQueue().SetLayerMatrix(*D3DXMatrixTranslation(&world, 1, 2, 3), 30);   // count 1 again
    Frame(13);
    EXPECT_EQ(layer.GetLastFrame(), 13);
    EXPECT_TRUE(layer.HasMatrix());
}

TEST_F(RenderQueueTest, ItemsAreEmptiedEvenWhenTheEffectCannotBegin)
{
    CPPtr<CPMaterial> m = Get(20, {"a.tga"});
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        m->Add(Item());
        CPD3DBackend::Fail(EPD3DFault::EffectBegin);
        Frame(frame);
        EXPECT_TRUE(m->GetItems().empty()) << frame;
    }
    std::remove("Data/Effects/_default.fx");
    std::remove("Data/Effects/error.fx");
    CPPtr<CPMaterial> empty = Get(20, {"a.tga"}, "nothing.fx");   // no compiled effect at all
    ASSERT_EQ(empty->GetEffect()->GetEffect(), nullptr);
    empty->Add(Item());
    Frame(4);
    EXPECT_TRUE(empty->GetItems().empty());
    Frame(15);
    EXPECT_FALSE(empty->IsQueued());             // idle nodes leave as well
}

TEST_F(RenderQueueTest, TheRenderersEndUnfilesEveryMaterial)
{
    CPPtr<CPMaterial> m = Get(20, {"a.tga"});
    m->Add(Item());
    ASSERT_TRUE(m->IsQueued());
    const int liveTextureNodes = CPRenderNode::GetCounter(EPRenderNodeKind::Texture).live;
    Drop(render);
    EXPECT_FALSE(m->IsQueued());
    EXPECT_EQ(CPRenderNode::GetCounter(EPRenderNodeKind::Texture).live, liveTextureNodes - 1);
}

} // namespace
