// The render block: which nodes of a tree are filed under which material, shadow casters, and
// the collection's way through a frame (batching, handing to materials, emptying).
#include "FrameTestSupport.h"

#include "Render/textures/PFadeTextureEffect.h"
#include "Render/PLight.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/PRenderBlock.h"
#include "core/PGlobalTimer.h"
#include "scene/PGameObject.h"

#include <memory>

namespace {

// Light stub that is a point light with only its range set, so a test can tell from the range
// which light the render queued.
class CPFakeLight : public CPLight {
public:
    explicit CPFakeLight(float range) { light.Type = D3DLIGHT_POINT; light.Range = range; }
    const D3DLIGHT9* GetLight() override { return &light; }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPFakeLight"; }

    // Zero-initialised, so every field but Type and Range, set in the constructor, is zero.
    D3DLIGHT9 light = {};
};

// Adds helpers to build node trees and to count what the fixture's block filed under each
// material.
class RenderBlockTest : public CPStartedRenderTest {
protected:
    // A node showing a batched drawable of 4 vertices and 6 indices under material.
    CPPtr<CPGameObject> MeshNode(const std::string& name, const CPPtr<CPMaterial>& material, int kind = kDrawableMesh)
    {
        CPPtr<CPGameObject> node(new CPGameObject(name));
        // kind picks the drawable slot, so the same fake can be filed as a mesh or, as in the tree
        // test, as a sprite.
        node->SetDrawable(kind, CPPtr<CPFakeDrawable>(new CPFakeDrawable(material, 0, 4, 6)));
        return node;
    }
    // A node with no drawable, used as a parent or given a light or particle drawable afterwards.
    static CPPtr<CPGameObject> Group(const std::string& name)
    {
        return CPPtr<CPGameObject>(new CPGameObject(name));
    }
    size_t Filed(const CPPtr<CPMaterial>& material) const
    {
        // A material without a block and a block holding no drawables both read as 0.
        CPIVBlock* found = block->FindBlock(material.Get());
        return found ? found->GetDrawables().size() : 0;
    }

};

TEST_F(RenderBlockTest, ATreeFilesTheDrawablesOfItsVisibleNodes)
{
    CPPtr<CPMaterial> a = Material(20), b = Material(21), c = Material(22), d = Material(23), f = Material(24);
    CPPtr<CPGameObject> root = Group("root"), lamp = Group("lamp"), hidden = Group("hidden"), smoke = Group("smoke");
    CPPtr<CPGameObject> bare = Group("bare");
    lamp->SetDrawable(kDrawableLight, CPPtr<CPFakeLight>(new CPFakeLight(7.0f)));
    // The particles slot holds an empty pointer; the test expects the walk to go on into its child
    // d anyway.
    smoke->SetDrawable(kDrawableParticles, CPPtr<IPMMObject>());
    bare->SetDrawable(kDrawableMesh, CPPtr<CPFakeDrawable>(new CPFakeDrawable(CPPtr<CPMaterial>(), 0, 4, 6)));
    hidden->SetVisible(false);
    root->AddChild(MeshNode("a", a));
    root->AddChild(lamp);
    lamp->AddChild(MeshNode("b under the light", b));
    root->AddChild(hidden);
    hidden->AddChild(MeshNode("c under a hidden node", c));
    root->AddChild(smoke);
    smoke->AddChild(MeshNode("d under particles", d));
    root->AddChild(MeshNode("f, a sprite", f, kDrawableSprite));
    root->AddChild(bare);                                // a drawable without material

    // The walk files a and f directly, b under the lamp and d under the smoke node, skips the
    // hidden subtree and the material-less drawable, and queues the lamp's light.
    block->AddObjectTree(root.Get());
    block->AddObject(root->GetChild("a").Get());         // the same node twice: drawn twice

    const struct { const char* what; CPPtr<CPMaterial> material; size_t filed; } expected[] = {
        {"a", a, 2}, {"b", b, 1}, {"c", c, 0}, {"d", d, 1}, {"f", f, 1},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Filed(e.material), e.filed) << e.what;
    // Four frame blocks, one each for a, b, d and f: c was hidden and bare had no material.
    EXPECT_EQ(block->GetFrameBlockCount(), 4u);
    // Eight vertices: a's four, filed twice.
    EXPECT_EQ(block->FindBlock(a.Get())->GetVertexCount(), 8);
    ASSERT_EQ(render->GetLightCount(), 1);
    // Range 7 shows the queued light is the lamp's.
    EXPECT_EQ(render->GetLight(0).Range, 7.0f);
}

TEST_F(RenderBlockTest, ShadowCastersGoUnderTheGivenMaterial)
{
    CPPtr<CPMaterial> own = Material(20), shadow = render->GetShadowMaterial();
    CPPtr<CPGameObject> body = MeshNode("body", own), wheel = MeshNode("wheel", own), flat = MeshNode("flat", own);
    CPPtr<CPGameObject> ghost = MeshNode("ghost", own), lamp = Group("lamp");
    body->SetShadow(false);                              // casts none itself, its children do
    flat->SetShadow(false);
    ghost->SetVisible(false);
    lamp->SetDrawable(kDrawableLight, CPPtr<CPFakeLight>(new CPFakeLight(1.0f)));
    body->AddChild(wheel);
    body->AddChild(flat);
    body->AddChild(ghost);
    body->AddChild(lamp);

    // body is skipped for its own flag, flat for its flag, ghost for being invisible, and the
    // lamp's light is not queued.
    block->AddShadowCasterTree(shadow.Get(), body.Get());
    EXPECT_EQ(Filed(shadow), 1u);                        // the wheel only
    EXPECT_EQ(Filed(own), 0u);
    // The very drawable of the wheel is filed, not a copy.
    EXPECT_EQ(block->FindBlock(shadow.Get())->GetDrawables()[0], wheel->GetDrawable());
    EXPECT_EQ(render->GetLightCount(), 0);               // shadows queue no lights
}

TEST_F(RenderBlockTest, AFramesCollectionIsBatchedHandedOverAndEmptied)
{
    CPPtr<CPMaterial> a = Material(20);
    CPPtr<CPGameObject> x = MeshNode("x", a), y = MeshNode("y", a), z = MeshNode("z", a);
    for (const auto& node : {x, y, z})
        block->AddObject(node.Get());
    CPFakeDrawable* drawable = static_cast<CPFakeDrawable*>(x->GetDrawable().Get());
    // Reference count while the three nodes are filed, used after EndFrame to show the frame held
    // exactly one reference to x's drawable.
    const int held = drawable->GetRefCount();
    CPIVBlock* ivBlock = block->FindBlock(a.Get());

    // The first batch of a dirty block fills x's drawable once and clears the dirty flag.
    block->BatchFrame();
    EXPECT_EQ(drawable->fills, 1);
    EXPECT_FALSE(block->IsDirty());
    block->BatchFrame();                                 // not dirty: nothing again
    EXPECT_EQ(drawable->fills, 1);
    block->BeginFrame();
    EXPECT_EQ(a->GetItems(), std::vector<CPIVBlock*>{ivBlock});   // one item for three drawables
    EXPECT_TRUE(a->IsQueued());
    a->ClearItems();

    // Ending the frame lets go of the filed drawable, unbatches and empties the block, but keeps
    // the block for its material.
    block->EndFrame();
    EXPECT_EQ(drawable->GetRefCount(), held - 1);        // the frame let go of it
    EXPECT_EQ(block->GetFrameBlockCount(), 0u);
    EXPECT_FALSE(ivBlock->IsBatched());
    EXPECT_EQ(ivBlock->GetVertexCount(), 0);
    EXPECT_TRUE(block->IsDirty());
    block->AddObject(x.Get());
    EXPECT_EQ(block->FindBlock(a.Get()), ivBlock);       // the material keeps its block
    EXPECT_EQ(block->GetBlockCount(), 1u);

    // A lost device marks the block dirty, so the next BatchFrame fills again; the second
    // BatchFrame above showed it fills only when dirty.
    block->OnLostDevice();
    EXPECT_TRUE(block->IsDirty());
}

// A node that is drawn and also casts a shadow is written twice in one frame; its texture
// effect must still move once.
TEST_F(RenderBlockTest, AnEffectMovesOnceOnANodeThatAlsoCastsAShadow)
{
    CPPtr<CPGameObject> node = Group("dissolving");
    // A one-quad mesh of four vertices; its fade effect at 100 per second changes the vertex alpha
    // as frames pass.
    CPPtr<CPRenderObject> mesh = MakeQuad(0, 0, 1, 1, 0, 0xFFFFFFFF, node.Get());
    mesh->SetMaterial(Material(20));
    mesh->AddVertexEffect(std::make_unique<CPFadeTextureEffect>(100.0f));
    node->SetDrawable(kDrawableMesh, mesh);
    // Half a second per frame, so two frames move the fade by 100 in all.
    g_frameDelta = 0.5f;
    for (uint32_t frame = 1; frame <= 2; ++frame) {
        // A new frame number each pass; the node is written twice per pass, once drawn and once as
        // a shadow caster.
        g_frameCounter = frame;
        block->AddObject(node.Get());
        block->AddShadowCaster(render->GetShadowMaterial().Get(), node.Get());
        block->BatchFrame();
        block->EndFrame();
    }
    // Two frames of 0.5 s at 100 per second: 155, and the shadow's copy shows the same alpha.
    CPIVertexBuffer* buffer = block->GetBatchingBuffer();
    void* data = nullptr;
    // Read-only lock to read back the written vertices; vertex 0 and vertex 4 start the two
    // four-vertex copies of the quad.
    ASSERT_EQ(buffer->GetVertexBuffer(1)->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const SPVertex* written = static_cast<const SPVertex*>(data);
    EXPECT_EQ(written[0].diffuse, 0x9BFFFFFFu);
    EXPECT_EQ(written[4].diffuse, 0x9BFFFFFFu);
    buffer->GetVertexBuffer(1)->Unlock();
}

} // namespace
