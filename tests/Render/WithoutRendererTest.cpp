// The renderer's parts built on their own, without the renderer task: resources on a device the
// test makes, the render queue, and a render block with a sink of its own.
#include "RenderTestSupport.h"
#include "support/RecordingDevice.h"

#include "Render/PLight.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PMeshCache.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderQueue.h"
#include "scene/PGameObject.h"

namespace {

class CPRecordingSink : public IPFrameSink {
public:
    void AddLight(const D3DLIGHT9& light) override { lights.push_back(light); }
    void QueueForBatching(CPRenderBlock* block) override { queued.push_back(block); }

    std::vector<D3DLIGHT9>      lights;
    std::vector<CPRenderBlock*> queued;
};

class CPLampLight : public CPLight {
public:
    const D3DLIGHT9* GetLight() override { return &light; }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPLampLight"; }

    D3DLIGHT9 light = PointLight(9.0f);
};

// A recording device installed in the resource registry, with the material manager, in a game
// folder holding the demo effects; no renderer exists.
class WithoutRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = InstallRecordingDevice();
        for (const char* file : {"Data/Effects/_default.fx", "Data/Effects/error.fx", "Data/Textures/error.tga"})
            game.Write(file, ReadGameFile(file));
        game.Write("Data/Textures/a.tga", MakeTga(2, 2));
        materials = new CPMaterialManager;
    }
    void TearDown() override
    {
        delete materials;
        IPMMObject::DeleteReleasedObjects();
        UninstallRecordingDevice(device);
    }

    CPTempDir          game;
    CPLogCapture       log;
    CPRecordingDevice* device = nullptr;
    CPMaterialManager* materials = nullptr;
};

TEST_F(WithoutRendererTest, ResourcesAreMadeOnTheRegistrysDevice)
{
    EXPECT_EQ(CPRender::GetInstance(), nullptr);
    CPPtr<CPMaterial> material = materials->GetMaterial(20, "_default.fx", {"a.tga"});
    ASSERT_TRUE(material);
    EXPECT_TRUE(material->GetEffect()->GetEffect());              // compiled on our device
    EXPECT_EQ(material->GetTextureBlock()->GetCount(), 1);

    CPMeshCache meshes;
    const SPVertex vertices[3] = {};
    const uint16_t indices[3] = {0, 1, 2};
    const SPMesh* mesh = meshes.CreateMesh("Tri", vertices, indices, 3, 3);
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(mesh->vertexBuffer, nullptr);
    EXPECT_EQ(meshes.CreateMesh("TRI", nullptr, nullptr, 0, 0), mesh);   // shared by name
}

TEST_F(WithoutRendererTest, MaterialsFileThemselvesInAQueueOfTheirOwn)
{
    CPPtr<CPMaterial> material = materials->GetMaterial(20, "_default.fx", {"a.tga"});
    CPPtr<CPIVBlock> item(new CPIVBlock);
    material->Add(item.Get());                   // no queue yet: dropped, not filed
    EXPECT_FALSE(material->IsQueued());
    EXPECT_TRUE(material->GetItems().empty());

    CPRenderQueue queue;
    material->Add(item.Get());
    EXPECT_TRUE(material->IsQueued());
    ASSERT_NE(queue.FindLayer(20), nullptr);
    EXPECT_EQ(queue.FindLayer(20)->GetCount(), 1);
    queue.Clear();
    EXPECT_FALSE(material->IsQueued());
}

TEST_F(WithoutRendererTest, ARenderBlockHandsLightsAndBatchingToItsSink)
{
    CPRecordingSink sink;
    CPPtr<CPRenderBlock> block(new CPRenderBlock(&sink));
    CPPtr<CPGameObject> lamp(new CPGameObject("lamp"));
    lamp->SetDrawable(kDrawableLight, CPPtr<IPMMObject>(new CPLampLight));
    block->AddObjectTree(lamp.Get());
    block->BeginFrame();
    ASSERT_EQ(sink.lights.size(), 1u);
    EXPECT_EQ(sink.lights[0].Range, 9.0f);
    EXPECT_EQ(sink.queued, std::vector<CPRenderBlock*>{block.Get()});

    CPPtr<CPRenderBlock> silent(new CPRenderBlock);
    silent->AddObject(lamp.Get());               // no sink: nothing to hand on, nothing breaks
    silent->BeginFrame();
    EXPECT_EQ(sink.lights.size(), 1u);
}

} // namespace
