// The mesh drawable: world-space vertices from the owner node, texture effects in a chain,
// static meshes, copies and the mirror test.
#include "FrameTestSupport.h"

#include "Render/textures/PAnimTextureEffect.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/textures/PMovingTextureEffect.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "scene/PGameObject.h"

#include <cmath>
#include <memory>

namespace {

// Render fixture that does not start the render; the static-mesh test starts it itself.
class RenderObjectTest : public CPRenderTest {
protected:
    // Three vertices on the unit axes with matching unit normals and one diffuse colour. Only the
    // first has a specular colour and u 0.25. An owner is optional.
    static CPPtr<CPRenderObject> Triangle(CPGameObject* owner = nullptr)
    {
        CPPtr<CPRenderObject> object(new CPRenderObject(owner));
        object->SetGeometry({SPVertex{1, 0, 0, 1, 0, 0, 0xFF112233, 0x44556677, 0.25f, 0.75f, 0, 0},
                             SPVertex{0, 1, 0, 0, 1, 0, 0xFF112233, 0, 0.5f, 0.5f, 0, 0},
                             SPVertex{0, 0, 1, 0, 0, 1, 0xFF112233, 0, 1.0f, 0.0f, 0, 0}},
                            {0, 1, 2});
        return object;
    }
    // FillBuffers into fresh arrays (sentinel-filled, so that what is not written shows).
    struct SPFill {
        // Four slots for three vertices: a fourth vertex left at x -9 and an index left at 0xDEAD
        // show that nothing extra was written.
        std::vector<SPVertex> vertices = std::vector<SPVertex>(4, SPVertex{-9, -9, -9, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        std::vector<uint16_t> indices = std::vector<uint16_t>(4, 0xDEAD);
    };
    // The base is added to every written index.
    static SPFill Fill(CPRenderObject& object, uint16_t base = 0)
    {
        SPFill fill;
        object.FillBuffers(fill.vertices.data(), fill.indices.data(), base);
        return fill;
    }
};

TEST_F(RenderObjectTest, VerticesFollowTheOwnersWorldMatrixWhenItChanged)
{
    CPPtr<CPGameObject> node(new CPGameObject("crate"));
    CPPtr<CPRenderObject> object = Triangle(node.Get());
    node->SetDrawable(kDrawableMesh, object);
    const float h = std::sqrt(0.5f);
    // Vertex 0, (1,0,0), is turned to (0,1,0), moved by (10,0,0) to (10,1,0), then scaled by the
    // base matrix's 2 to (20,2,0).
    node->SetRotation(D3DXQUATERNION(0, 0, h, h));       // a quarter turn: x becomes y
    node->SetPosition(Vec3(10, 0, 0));
    D3DXMATRIX scale;
    node->SetBaseMatrix(*D3DXMatrixScaling(&scale, 2, 2, 2));
    node->UpdateMatrices();
    ASSERT_TRUE(node->NeedsVertexRefresh());

    const SPFill fill = Fill(*object, 65534);
    const SPVertex& v = fill.vertices[0];
    EXPECT_NEAR(v.x, 20.0f, 1e-4f);
    EXPECT_NEAR(v.y, 2.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    EXPECT_NEAR(v.nx, 0.0f, 1e-4f);
    EXPECT_NEAR(v.ny, 2.0f, 1e-4f);                      // turned and scaled, not renormalised
    EXPECT_EQ(v.diffuse, 0xFF112233u);
    EXPECT_EQ(v.specular, 0x44556677u);
    EXPECT_EQ(v.u, 0.25f);
    EXPECT_EQ(fill.vertices[3].x, -9.0f);                // exactly three written
    // The base 65534 plus indices 0, 1, 2 gives 65534, 65535 and then 0, because the 16-bit sum
    // wraps.
    EXPECT_EQ(fill.indices, (std::vector<uint16_t>{65534, 65535, 0, 0xDEAD}));   // the sum wraps
    // Filling consumes the owner's refresh flag and copies its world matrix.
    EXPECT_FALSE(node->NeedsVertexRefresh());
    EXPECT_TRUE(object->GetWorldMatrix() == node->GetWorldMatrix());
}

TEST_F(RenderObjectTest, WithoutOwnerOrInDrawModeOneNothingIsRecomputed)
{
    CPPtr<CPRenderObject> loose = Triangle();
    D3DXMATRIX moved;
    loose->SetWorldMatrix(*D3DXMatrixTranslation(&moved, 5, 5, 5));
    // Without an owner, a world matrix set by hand is stored but not applied to the vertices.
    EXPECT_EQ(Fill(*loose).vertices[0].x, 1.0f);         // written as it is, never refreshed
    EXPECT_TRUE(loose->GetWorldMatrix() == moved);

    // In static mode, FillBuffers writes neither vertices nor indices.
    loose->SetDrawMode(CPDrawable::kDrawStatic);
    const SPFill none = Fill(*loose);
    EXPECT_EQ(none.vertices[0].x, -9.0f);
    EXPECT_EQ(none.indices[0], 0xDEAD);
    EXPECT_EQ(loose->GetVertexCount(), 3);               // still announces its source size
}

TEST_F(RenderObjectTest, WorldVerticesWrittenByGameCodeStayUntilTheOwnerMoves)
{
    CPPtr<CPGameObject> node(new CPGameObject("beam"));
    CPPtr<CPRenderObject> object = Triangle(node.Get());
    node->SetDrawable(kDrawableMesh, object);
    node->UpdateMatrices();
    Fill(*object);                                // takes the owner's matrix once
    object->GetDrawnVertices()[0].x = 42.0f;      // a world position written by the game
    // Edits to the drawn vertices survive repeated fills while the owner stays still.
    EXPECT_EQ(Fill(*object).vertices[0].x, 42.0f);
    EXPECT_EQ(Fill(*object).vertices[0].x, 42.0f);
    node->SetPosition(Vec3(1, 0, 0));
    node->UpdateMatrices();
    // After the owner moves, the vertices are recomputed from the source: 1 + 1 = 2, and the edit
    // is lost.
    EXPECT_NEAR(Fill(*object).vertices[0].x, 2.0f, 1e-5f);   // the owner moved: recomputed
}

TEST_F(RenderObjectTest, EffectsChainEachOnTheOutputOfTheOneBefore)
{
    // Fixed frame counter, zero delta and a fixed seed keep the effects' output repeatable.
    g_frameCounter = 1;
    g_frameDelta = 0.0f;
    SeedRand(3);
    CPPtr<CPRenderObject> object = Triangle();
    object->AddVertexEffect(std::make_unique<CPAnimTextureEffect>(2, 1, 0.0f));   // u -> u / 2
    auto moving = std::make_unique<CPMovingTextureEffect>(0.0f, 0.0f);
    // The offset is read before ownership moves, after which `moving` is empty.
    const float offset = moving->GetOffsetU();
    object->AddVertexEffect(std::move(moving));
    object->AddVertexEffect(nullptr);                    // refused: nothing to own
    ASSERT_TRUE(object->HasVertexEffects());
    EXPECT_EQ(object->GetVertexEffectCount(), 2u);

    const SPFill fill = Fill(*object);
    // Each effect works on the previous one's output: u 1.0 is halved to 0.5 by the anim effect,
    // then the moving effect adds its offset.
    EXPECT_FLOAT_EQ(fill.vertices[2].u, 0.5f + offset);  // 1.0 halved, then moved
    EXPECT_EQ(object->GetDrawnVertices()[2].u, 1.0f);    // the object's own copy is untouched
}

TEST_F(RenderObjectTest, StaticMeshesAreSharedByNameAndCopied)
{
    CPPtr<CPRenderObject> early = Triangle();
    // Before the render starts there is no device, so MakeStatic fails and the object keeps its
    // three drawn vertices.
    EXPECT_FALSE(early->MakeStatic("crates.p3d:lid"));   // no device yet: stays batched
    EXPECT_EQ(early->GetDrawMode(), CPDrawable::kDrawBatched);
    EXPECT_EQ(early->GetDrawnVertices().size(), 3u);

    ASSERT_TRUE(StartRender());
    CPPtr<CPMaterial> material = materials->GetMaterial(20, "one.fx", {});
    CPPtr<CPRenderObject> source = Triangle();
    source->SetMaterial(material);
    source->AddVertexEffect(std::make_unique<CPMovingTextureEffect>(0.1f, 0.0f));
    ASSERT_TRUE(source->MakeStatic("Crates.p3d:lid"));
    EXPECT_EQ(source->GetDrawMode(), CPDrawable::kDrawStatic);
    // Going static frees the drawn vertices, but the vertex count still reports the source's 3.
    EXPECT_TRUE(source->GetDrawnVertices().empty());
    EXPECT_EQ(source->GetVertexCount(), 3);
    ASSERT_NE(source->GetInstanceMesh(), nullptr);

    CPPtr<CPRenderObject> copy(new CPRenderObject);
    // The copy shares the instance mesh and material, keeps the name's letter case and takes over
    // the effect count.
    copy->CopyFrom(source);
    EXPECT_EQ(copy->GetDrawMode(), CPDrawable::kDrawStatic);
    EXPECT_EQ(copy->GetInstanceMesh(), source->GetInstanceMesh());
    EXPECT_EQ(copy->GetStaticMeshName(), "Crates.p3d:lid");
    EXPECT_TRUE(copy->GetDrawnVertices().empty());
    EXPECT_EQ(copy->GetMaterial(), material);
    EXPECT_EQ(copy->GetVertexEffectCount(), 1u);
    EXPECT_TRUE(copy->HasVertexEffects());

    // Back to batching: the drawn vertices return, as many as the source vertices.
    copy->SetDrawMode(CPDrawable::kDrawBatched);
    ASSERT_EQ(copy->GetDrawnVertices().size(), 3u);
    EXPECT_EQ(copy->GetDrawnVertices()[1].y, 1.0f);
}

TEST_F(RenderObjectTest, MirroringIsANegativeDeterminant)
{
    // A matrix mirrors when the determinant of its upper 3x3 is negative. One negated axis gives
    // -1, two give +1 (a half turn), and scale (2,3,4) gives 24 with the translation row ignored.
    const struct { D3DXMATRIX m; bool mirrored; } cases[] = {
        {D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), false},
        {D3DXMATRIX(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), true},
        {D3DXMATRIX(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), true},
        {D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), true},
        {D3DXMATRIX(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), false},   // a half turn
        {D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 9, 9, 9, 1), false},     // translation ignored
    };
    // The case index is streamed so a failure names its row.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(CPRenderObject::IsMirrored(cases[i].m), cases[i].mirrored) << i;
}

} // namespace
