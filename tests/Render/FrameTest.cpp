// The frame on the recording device: the golden outline of a small frame, lost devices and
// failed resets, instances and their world matrices, statistics and failing effect calls.
#include "FrameTestSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"

#include <functional>

namespace {

class FrameTest : public CPStartedRenderTest {
protected:
    // A quad batched under material.
    CPPtr<CPRenderObject> Quad(const CPPtr<CPMaterial>& material, float x = 0.0f)
    {
        CPPtr<CPRenderObject> quad = MakeQuad(x, 0, x + 1, 1, 0.5f, 0xFF00FF00);
        quad->SetMaterial(material);
        return quad;
    }
    // A triangle made into the static mesh of that name, placed by world.
    CPPtr<CPRenderObject> Instance(const CPPtr<CPMaterial>& material, const char* mesh, const D3DXMATRIX& world)
    {
        CPPtr<CPRenderObject> object(new CPRenderObject);
        object->SetGeometry({MakeVertex(0, 0, 0), MakeVertex(1, 0, 0), MakeVertex(0, 1, 0)}, {0, 1, 2});
        object->SetMaterial(material);
        object->SetWorldMatrix(world);
        EXPECT_TRUE(object->MakeStatic(mesh));
        return object;
    }
    // One pass of the main loop: the game hands its objects over, then the renderer draws.
    void Frame(const std::vector<CPPtr<CPRenderObject>>& objects)
    {
        ++g_frameCounter;
        for (const auto& object : objects)
            block->AddDrawable(object.Get());
        ClearCalls();
        render->Execute();
    }
    int Draws() const
    {
        int draws = 0;
        for (const std::string& call : Calls())
            draws += call.rfind("DrawIndexedPrimitive", 0) == 0 ? 1 : 0;
        return draws;
    }
    // The outline, with the statistics text's draw (its size depends on the text) abbreviated.
    std::vector<std::string> Outline() const
    {
        std::vector<std::string> outline = FrameOutline(Calls());
        for (std::string& call : outline)
            if (call.rfind("DrawPrimitiveUP(4, ", 0) == 0)
                call = "DrawPrimitiveUP(4, text)";
        return outline;
    }

};

TEST_F(FrameTest, ASmallFrameDrawsLayersBatchesInstancesAndOverlaysInOrder)
{
    D3DXMATRIX moved, doubled;
    D3DXMatrixTranslation(&moved, 3, 0, 0);
    render->SetLayerCamera(19, CPPtr<CPBaseCamera>(new CPBaseCamera));
    render->SetLayerMatrix(*D3DXMatrixScaling(&doubled, 2, 2, 2), 21);   // the renderer's own entry
    CPPtr<CPMaterial> world = Material(20), scaled = Material(21), screen = Material(200);
    const std::vector<CPPtr<CPRenderObject>> objects = {Quad(world), Instance(world, "rock", moved), Quad(scaled),
                                                        Quad(screen)};
    g_statistic = 1;
    render->SetFade(0.5f);
    Frame(objects);                                      // the first frame batches nothing yet
    EXPECT_EQ(Draws(), 0);

    render->AddLight(PointLight(1.0f));
    render->AddLight(PointLight(2.0f));
    Frame(objects);
    std::vector<std::string> expected = {
        "TestCooperativeLevel()", "SetTransform(256)", "SetTransform(2)", "SetTransform(3)", "BeginScene()",
        "Clear(0, 3, 4.27819008e+09, 1, 0)", "SetLight(0)", "LightEnable(0, 1)", "SetLight(1)", "LightEnable(1, 1)"};
    const std::vector<std::string> lightsOff = LightsOff(2);
    expected.insert(expected.end(), lightsOff.begin(), lightsOff.end());
    const std::vector<std::string> layers = {
        // layer 19: a camera and nothing else
        "SetTransform(2)", "SetTransform(3)",
        // layer 20: the material's batch from the shared buffers, then its instance
        "SetStreamSource(0, 1, 0, 48)", "SetIndices(1)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)",
        "SetTransform(256)", "SetStreamSource(0, 1, 0, 48)", "SetIndices(1)", "DrawIndexedPrimitive(4, 0, 0, 3, 0, 1)",
        // layer 21: its matrix, then again before the batch (an instance changed the world)
        "SetTransform(256)", "SetTransform(256)", "SetStreamSource(0, 1, 0, 48)", "SetIndices(1)",
        "DrawIndexedPrimitive(4, 0, 4, 4, 6, 2)",
        // the bloom (no bloom effects in this folder): the shrunken picture added onto the screen
        "DrawPrimitiveUP(5, 2, 28)",
        // layer 195: the screen camera; layer 200 binds again after the bloom point
        "SetTransform(2)", "SetTransform(3)", "SetStreamSource(0, 1, 0, 48)", "SetIndices(1)",
        "DrawIndexedPrimitive(4, 0, 8, 4, 12, 2)",
        // statistics on their backing, fade, end
        "DrawPrimitiveUP(5, 2, 28)", "DrawPrimitiveUP(4, text)", "DrawPrimitiveUP(5, 2, 28)", "EndScene()",
        "Present()"};
    expected.insert(expected.end(), layers.begin(), layers.end());
    EXPECT_EQ(Outline(), expected);
    EXPECT_EQ(render->GetDrawCalls(), 3);                // instances are not counted
    EXPECT_EQ(render->GetTriangles(), 6);
    EXPECT_EQ(render->GetLightCount(), 0);
    EXPECT_EQ(block->GetFrameBlockCount(), 0u);          // emptied after Present
    EXPECT_NE(render->GetStatisticsText().find("640x480x16"), std::string::npos);
    EXPECT_NE(render->GetStatisticsText().find("3 DRAWS"), std::string::npos);
}

TEST_F(FrameTest, ALostDeviceSkipsTheFrameAndTheNextFrameBatchesNothing)
{
    const std::vector<CPPtr<CPRenderObject>> objects = {Quad(Material(20))};
    Frame(objects);
    CPD3DBackend::SetCooperativeLevel(D3DERR_DEVICELOST);
    render->AddLight(PointLight());
    Frame(objects);
    EXPECT_EQ(Outline(), std::vector<std::string>{"TestCooperativeLevel()"});
    EXPECT_EQ(render->GetLightCount(), 0);
    EXPECT_EQ(block->GetFrameBlockCount(), 0u);

    CPD3DBackend::SetCooperativeLevel(D3D_OK);
    Frame(objects);                                      // the lost frame queued no batching
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(CountCalls("Present()"), 1);
    Frame(objects);
    EXPECT_EQ(Draws(), 1);
}

TEST_F(FrameTest, AfterAFailedResetNothingLocksTheReleasedBuffers)
{
    const std::vector<CPPtr<CPRenderObject>> objects = {Quad(Material(20))};
    Frame(objects);
    Frame(objects);
    block->AddDrawable(objects[0].Get());                // collected before the window's reset
    CPD3DBackend::Fail(EPD3DFault::Reset);
    render->ResetDevice();
    EXPECT_EQ(block->GetFrameBlockCount(), 0u);          // the failed reset dropped the collection
    EXPECT_EQ(block->GetBatchingBuffer()->GetVertexBuffer(0), nullptr);

    Frame(objects);                                      // batches first: the buffers are gone
    EXPECT_FALSE(block->GetBatchingBuffer()->IsLocked());
    EXPECT_EQ(CountCalls("BeginScene()"), 0);

    render->ResetDevice();
    Frame(objects);
    Frame(objects);
    EXPECT_EQ(Draws(), 1);
}

TEST_F(FrameTest, InstancesOfOneMeshShareABindingAndTakeTheLayerMatrix)
{
    D3DXMATRIX layerMatrix, first, second, expected;
    render->GetQueue().SetLayerMatrix(*D3DXMatrixScaling(&layerMatrix, 1, 1, 5), 30);
    D3DXMatrixTranslation(&first, 1, 0, 0);
    D3DXMatrixTranslation(&second, 0, 2, 0);
    CPPtr<CPMaterial> material = Material(30);
    const std::vector<CPPtr<CPRenderObject>> objects = {Instance(material, "pebble", first), Quad(material),
                                                        Instance(material, "stone", first),
                                                        Instance(material, "PEBBLE", second)};
    Frame(objects);
    Frame(objects);
    EXPECT_EQ(Draws(), 4);
    EXPECT_EQ(CountCalls("SetStreamSource(0, 1, 0, 48)"), 3);   // the batch, pebble (twice), stone
    EXPECT_EQ(CountCalls("DrawIndexedPrimitive(4, 0, 0, 3, 0, 1)"), 3);
    EXPECT_EQ(render->GetDrawCalls(), 1);
    // Both pebbles are drawn before the stone, so the stone's matrix is the last one set.
    D3DXMatrixMultiply(&expected, &first, &layerMatrix);
    EXPECT_EQ(D3DXMATRIX(Recorder()->GetState().world), expected);

    // The pairs are used in turn: this frame's batch lies in the other pair.
    CPIVBlock* ivBlock = block->FindBlock(material.Get());
    IDirect3DVertexBuffer9* previous = ivBlock->GetVertexBuffer();
    Frame(objects);
    EXPECT_NE(ivBlock->GetVertexBuffer(), previous);
}

// Every indexed draw of a frame is one group's batch or one instance: the frame's counts say so
// and say it to the observer, once for each frame drawn. A group with instances only, and a
// batch of a two-pass effect, show where draws and groups part.
TEST_F(FrameTest, TheFrameCountsEveryDrawAsABatchOrAnInstance)
{
    struct CPObserver : IPFrameObserver {
        void OnFrameDrawn(const SPFrameCounts& counts) override { seen.push_back(counts); }
        std::vector<SPFrameCounts> seen;
    } observer;
    CPRender::SetFrameObserver(&observer);
    D3DXMATRIX at;
    D3DXMatrixTranslation(&at, 1, 0, 0);
    CPPtr<CPMaterial> ground = Material(20), props = Material(21), rocks = Material(22), screen = Material(200);
    const std::vector<CPPtr<CPRenderObject>> objects = {
        Quad(ground), Quad(ground, 2), Instance(ground, "pebble", at), Quad(props), Instance(rocks, "stone", at),
        Instance(rocks, "stone", at), Quad(screen)};
    Frame(objects);
    Frame(objects);
    const SPFrameCounts& counts = render->GetFrameCounts();
    EXPECT_EQ(Draws(), counts.Draws());
    EXPECT_EQ(counts.batchDraws, 3) << "ground, props and screen, each in one draw";
    EXPECT_EQ(counts.instanceDraws, 3);
    EXPECT_EQ(counts.instanceTriangles, 3);
    EXPECT_EQ(counts.batchTriangles, 8);
    EXPECT_EQ(counts.groups, 4);
    EXPECT_EQ(counts.batchGroups, 3) << "the rocks have no batch";
    EXPECT_EQ(counts.Draws(), counts.batchGroups + counts.instanceDraws);
    ASSERT_EQ(observer.seen.size(), 2u);
    EXPECT_EQ(observer.seen[1].Draws(), 6);

    const std::vector<CPPtr<CPRenderObject>> twoPasses = {Quad(Material(23, "two.fx"))};
    Frame(twoPasses);
    Frame(twoPasses);
    EXPECT_EQ(render->GetFrameCounts().batchDraws, 2);
    EXPECT_EQ(render->GetFrameCounts().batchGroups, 1);
    CPRender::SetFrameObserver(nullptr);
    EXPECT_EQ(observer.seen.size(), 4u);
}

TEST_F(FrameTest, FailingEffectCallsSkipOnlyWhatTheyConcern)
{
    const std::vector<CPPtr<CPRenderObject>> objects = {Quad(Material(20, "two.fx")), Quad(Material(21))};
    Frame(objects);
    Frame(objects);
    EXPECT_EQ(Draws(), 3);                               // two passes, then one
    EXPECT_EQ(render->GetDrawCalls(), 3);

    CPD3DBackend::Fail(EPD3DFault::DrawIndexedPrimitive);
    Frame(objects);
    EXPECT_TRUE(log.Contains("DXError if Render\\PRender on line 337"));
    EXPECT_EQ(Draws(), 3);                               // the failed draw did not stop the others

    CPD3DBackend::Fail(EPD3DFault::EffectBeginPass);
    Frame(objects);
    EXPECT_EQ(Draws(), 2);                               // one pass skipped
    EXPECT_EQ(render->GetDrawCalls(), 2);

    CPD3DBackend::Fail(EPD3DFault::EffectBegin);
    Frame(objects);
    EXPECT_EQ(Draws(), 1);                               // one effect skipped for the frame
    for (const CPPtr<CPMaterial>& m : {Material(20, "two.fx"), Material(21)})
        EXPECT_TRUE(m->GetItems().empty());              // its items are emptied all the same
    Frame(objects);
    EXPECT_EQ(Draws(), 3);
}

} // namespace
