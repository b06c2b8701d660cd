// The batching buffer: creation, pairs used in turn, ranges and draw lists of blocks, frames
// that overflow a pair, failed locks and lost devices.
#include "FrameTestSupport.h"

#include "Render/PIVertexBuffer.h"
#include "Render/materials/PMaterialManager.h"

#include <cstring>

namespace {

class BatchingTest : public CPStartedRenderTest {
protected:
    // Clearing the log after setup lets later checks such as an empty log, or a log holding
    // exactly one line, see only what the test itself causes.
    void SetUp() override
    {
        CPStartedRenderTest::SetUp();
        // Every drawable made by Drawable shares this one material.
        material = Material(20);
        log.Clear();
    }
    // A buffer of small capacity (or the defaults with 0).
    CPPtr<CPIVertexBuffer> Buffer(bool single, uint32_t vertices, uint32_t indices)
    {
        // Create's result is checked here, so a test fails at once if construction fails, rather
        // than when the buffer is used later.
        CPPtr<CPIVertexBuffer> buffer(new CPIVertexBuffer);
        EXPECT_TRUE(buffer->Create(single, vertices, indices));
        return buffer;
    }
    CPPtr<CPFakeDrawable> Drawable(int32_t mode, int32_t vertices, int32_t indices, float tag = 0.0f,
                                   const SPMesh* mesh = nullptr)
    {
        // The tag reaches the written vertices, where VertexAt reads it back as the x of a
        // drawable's first vertex.
        return CPPtr<CPFakeDrawable>(new CPFakeDrawable(material, mode, vertices, indices, tag, mesh));
    }
    // A block holding the drawables, in order.
    static CPPtr<CPIVBlock> Block(std::initializer_list<CPPtr<CPFakeDrawable>> drawables)
    {
        // Instances are added in list order, which the range and draw-list checks depend on.
        CPPtr<CPIVBlock> block(new CPIVBlock);
        for (const auto& d : drawables)
            block->AddInstance(d);
        return block;
    }
    // The vertex at index of a pair's vertex buffer (read back from the buffer's memory).
    static SPVertex VertexAt(IDirect3DVertexBuffer9* buffer, int index)
    {
        void* data = nullptr;
        // A read-only lock of the whole buffer (offset and size 0); the index counts whole
        // SPVertex records, not bytes.
        EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        SPVertex v;
        std::memcpy(&v, static_cast<const SPVertex*>(data) + index, sizeof(v));
        buffer->Unlock();
        return v;
    }

    CPPtr<CPMaterial> material;
};

TEST_F(BatchingTest, CreateMakesTwoDynamicPairsOrOneStaticPairOnce)
{
    // Calls made earlier are cleared so that the counts below cover only these creations.
    ClearCalls();
    CPPtr<CPIVertexBuffer> buffer = Buffer(false, 0, 0);
    EXPECT_EQ(buffer->GetPairCount(), 2);
    EXPECT_EQ(buffer->GetVertexCapacity(), 65536u);
    EXPECT_EQ(buffer->GetIndexCapacity(), 262144u);
    // The default capacities give the sizes: 65536 vertices of 48 bytes is 3145728, and 262144
    // 16-bit indices is 524288. Two of each means one per pair.
    EXPECT_EQ(CountCalls("CreateVertexBuffer(3145728, 552, 722, 0)"), 2);    // dynamic, write-only, no clip
    EXPECT_EQ(CountCalls("CreateIndexBuffer(524288, 520, 101, 0)"), 2);
    // Calling Create a second time returns false and makes no new buffers, as the unchanged count
    // shows.
    EXPECT_FALSE(buffer->Create(false, 0, 0));           // keeps what it has
    EXPECT_EQ(CountCalls("CreateVertexBuffer(3145728, 552, 722, 0)"), 2);

    CPPtr<CPIVertexBuffer> single = Buffer(true, 100, 300);
    EXPECT_EQ(single->GetPairCount(), 1);
    // With one pair and 100 vertices the size is 100 times 48, which is 4800.
    EXPECT_EQ(CountCalls("CreateVertexBuffer(4800, 40, 722, 0)"), 1);

    const struct { EPD3DFault fault; const char* report; } failures[] = {
        {EPD3DFault::CreateVertexBuffer, "DXError if Render\\PIVertexBuffer on line 86"},
        {EPD3DFault::CreateIndexBuffer, "DXError if Render\\PIVertexBuffer on line 97"},
    };
    // Each case injects one fault into a fresh buffer. Create must return false and log the
    // report, yet pair 1 still ends up with a vertex buffer.
    for (const auto& f : failures) {
        log.Clear();
        CPD3DBackend::Fail(f.fault);
        CPPtr<CPIVertexBuffer> broken(new CPIVertexBuffer);
        EXPECT_FALSE(broken->Create(false, 16, 16));
        EXPECT_TRUE(log.Contains(f.report)) << f.report;
        EXPECT_NE(broken->GetVertexBuffer(1), nullptr);  // one failure does not stop the others
    }
}

TEST_F(BatchingTest, FramesWriteThePairsInTurn)
{
    // Both layouts are run through three frames, each with a lock, a batch and an unlock.
    for (bool single : {false, true}) {
        CPPtr<CPIVertexBuffer> buffer = Buffer(single, 64, 64);
        std::vector<IDirect3DVertexBuffer9*> written;
        for (int frame = 0; frame < 3; ++frame) {
            CPPtr<CPIVBlock> block = Block({Drawable(0, 3, 3)});
            ASSERT_TRUE(buffer->Lock(0, 0));
            buffer->Batch(*block);
            buffer->Unlock();
            written.push_back(block->GetVertexBuffer());
        }
        // With two pairs the frames alternate 0, 1, 0; with a single pair every frame reuses pair
        // 0.
        IDirect3DVertexBuffer9* second = buffer->GetVertexBuffer(single ? 0 : 1);
        EXPECT_EQ(written, (std::vector<IDirect3DVertexBuffer9*>{buffer->GetVertexBuffer(0), second,
                                                                 buffer->GetVertexBuffer(0)}))
            << (single ? "single" : "two pairs");
    }
}

TEST_F(BatchingTest, BatchWritesOneRangePerBlockAndGroupsInstancesByMesh)
{
    SPMesh meshA, meshB;
    CPPtr<CPIVertexBuffer> buffer = Buffer(false, 0, 0);
    CPPtr<CPFakeDrawable> first = Drawable(0, 4, 6, 1.0f), second = Drawable(0, 3, 3, 2.0f);
    CPPtr<CPFakeDrawable> a1 = Drawable(1, 100, 100, 0, &meshA), b1 = Drawable(1, 100, 100, 0, &meshB);
    CPPtr<CPFakeDrawable> a2 = Drawable(2, 0, 0, 0, &meshA), b2 = Drawable(1, 0, 0, 0, &meshB);
    CPPtr<CPFakeDrawable> a3 = Drawable(1, 0, 0, 0, &meshA), meshless = Drawable(1, 0, 0);
    CPPtr<CPIVBlock> lead = Block({Drawable(0, 5, 9)});
    CPPtr<CPIVBlock> mixed = Block({first, a1, b1, second, a2, b2, a3, meshless});
    CPPtr<CPIVBlock> empty = Block({});
    // Only the two drawables of mode 0 add geometry, 4+3 vertices and 6+3 indices. The mesh
    // instances add none.
    EXPECT_EQ(mixed->GetVertexCount(), 7);               // instances add nothing
    EXPECT_EQ(mixed->GetIndexCount(), 9);

    // All three blocks go into one frame, so their ranges follow one another in pair 0.
    ASSERT_TRUE(buffer->Lock(0, 0));
    for (CPIVBlock* block : {lead.Get(), mixed.Get(), empty.Get()})
        EXPECT_TRUE(buffer->Batch(*block));
    // The ranges stack up: lead takes vertices 0–4 and indices 0–8, mixed begins at 5 and 9, and
    // empty begins at 5+7=12 and 9+9=18 with nothing in it.
    const struct { CPIVBlock* block; int vertexStart, indexStart, vertices, indices; } ranges[] = {
        {lead.Get(), 0, 0, 5, 9}, {mixed.Get(), 5, 9, 7, 9}, {empty.Get(), 12, 18, 0, 0},
    };
    for (const auto& r : ranges) {
        EXPECT_TRUE(r.block->IsBatched());
        EXPECT_EQ(r.block->GetVertexStart(), r.vertexStart);
        EXPECT_EQ(r.block->GetIndexStart(), r.indexStart);
        EXPECT_EQ(r.block->GetVertexCount(), r.vertices);
        EXPECT_EQ(r.block->GetIndexCount(), r.indices);
        EXPECT_EQ(r.block->GetVertexBuffer(), buffer->GetVertexBuffer(0));
    }
    // A base is the vertex where the drawable starts. For first that is the block start 5, and for
    // second it is 5+4=9.
    EXPECT_EQ(first->bases, std::vector<uint16_t>{5});   // indices offset by the vertices before
    EXPECT_EQ(second->bases, std::vector<uint16_t>{9});
    EXPECT_EQ(a2->fills, 1);                             // an animated drawable advances here
    // a2, of mode 2, is filled once and gets base 12, the end of the block's vertices, even though
    // it adds none.
    EXPECT_EQ(a2->bases, std::vector<uint16_t>{12});
    EXPECT_EQ(a1->fills, 0);
    // The draw list keeps only the mesh instances, grouped by mesh in the order each mesh is first
    // seen. The meshless instance is not in it.
    const std::vector<CPPtr<CPDrawable>> expected = {a1, a2, a3, b1, b2};   // by mesh, first seen first
    EXPECT_EQ(mixed->GetDrawList(), expected);
    buffer->Unlock();
    // Vertex 9 is 5 from lead plus 4 from first, so it holds second's tag.
    EXPECT_EQ(VertexAt(buffer->GetVertexBuffer(0), 9).x, 2.0f);   // second's first vertex
    EXPECT_TRUE(log.Lines().empty());                    // every index was good
}

// A frame that outgrows its pair moves to the other pair once, but never wipes a pair it has
// written: what fits nowhere is skipped and the earlier geometry survives.
TEST_F(BatchingTest, AFullFrameNeverRelocksAPairItWrote)
{
    // With room for 16 vertices, two blocks of 10 cannot share one pair.
    CPPtr<CPIVertexBuffer> buffer = Buffer(false, 16, 64);
    CPPtr<CPIVBlock> one = Block({Drawable(0, 10, 12, 1.0f)});
    CPPtr<CPIVBlock> two = Block({Drawable(0, 10, 12, 2.0f)});
    CPPtr<CPIVBlock> three = Block({Drawable(0, 10, 12, 3.0f)});
    ASSERT_TRUE(buffer->Lock(0, 0));
    for (CPIVBlock* block : {one.Get(), two.Get(), three.Get()})
        buffer->Batch(*block);
    // Block one took vertices 0–9 of pair 0. Block two would need 10+10=20 of 16, so it moves to
    // pair 1.
    EXPECT_EQ(two->GetVertexBuffer(), buffer->GetVertexBuffer(1));
    EXPECT_EQ(two->GetVertexStart(), 0);                 // a fresh pair starts at 0
    // Block three fits in neither pair and stays empty, and it is counted as skipped.
    EXPECT_EQ(three->GetVertexCount(), 0);               // no third pair in a frame
    EXPECT_EQ(buffer->GetSkippedCount(), 1);
    buffer->Unlock();
    // Pair 0 was not locked again when the frame moved on, so block one's vertices are still
    // there.
    EXPECT_EQ(VertexAt(buffer->GetVertexBuffer(0), 0).x, 1.0f);
    EXPECT_EQ(VertexAt(buffer->GetVertexBuffer(1), 0).x, 2.0f);
    EXPECT_TRUE(log.Contains("batching buffers are full"));

    // One block larger than a pair keeps one range in its pair; the drawable that overflows is
    // left out.
    CPPtr<CPIVBlock> big = Block({Drawable(0, 6, 6, 4.0f), Drawable(0, 12, 12, 5.0f), Drawable(0, 6, 6, 6.0f)});
    ASSERT_TRUE(buffer->Lock(0, 0));
    // In this frame the drawables of 6, 12 and 6 vertices are tried in turn. 6+12=18 overflows 16,
    // so the second one is left out and the third follows at vertex 6, giving 12 in all.
    buffer->Batch(*big);
    buffer->Unlock();
    EXPECT_EQ(big->GetVertexStart(), 0);
    EXPECT_EQ(big->GetVertexCount(), 12);
    EXPECT_EQ(big->GetIndexCount(), 12);
    EXPECT_EQ(VertexAt(big->GetVertexBuffer(), 6).x, 6.0f);
    EXPECT_EQ(buffer->GetSkippedCount(), 1);
}

TEST_F(BatchingTest, FailedLocksAndLostBuffersWriteNothing)
{
    SPMesh mesh;
    CPPtr<CPIVertexBuffer> buffer = Buffer(false, 64, 64);
    const struct { EPD3DFault fault; const char* report; } faults[] = {
        {EPD3DFault::LockVertexBuffer, "DXError if Render\\PIVertexBuffer on line 152"},
        {EPD3DFault::LockIndexBuffer, "DXError if Render\\PIVertexBuffer on line 157"},
    };
    // Each case makes one lock fail. Lock must report it, log it and leave the buffer unlocked,
    // and Batch and Unlock must then be harmless.
    for (const auto& f : faults) {
        log.Clear();
        CPD3DBackend::Fail(f.fault);
        EXPECT_FALSE(buffer->Lock(0, 0));
        EXPECT_TRUE(log.Contains(f.report));
        EXPECT_FALSE(buffer->IsLocked());
        CPPtr<CPFakeDrawable> batched = Drawable(0, 3, 3), instance = Drawable(1, 0, 0, 0, &mesh);
        CPPtr<CPIVBlock> block = Block({batched, instance});
        buffer->Batch(*block);
        buffer->Unlock();
        // Nothing is written: the batched drawable is never filled, and the block is still marked
        // batched with an empty range.
        EXPECT_EQ(batched->fills, 0);
        EXPECT_TRUE(block->IsBatched());
        EXPECT_EQ(block->GetVertexCount(), 0);
        EXPECT_EQ(block->GetDrawList().size(), 1u);      // instances are still drawn
    }

    // Losing the device releases every pair, so Lock has nothing to lock and batching writes
    // nothing.
    buffer->OnLostDevice();                              // a failed reset leaves it like this
    EXPECT_EQ(buffer->GetVertexBuffer(0), nullptr);
    EXPECT_FALSE(buffer->Lock(0, 0));
    CPPtr<CPIVBlock> block = Block({Drawable(0, 3, 3)});
    buffer->Batch(*block);
    buffer->Unlock();
    EXPECT_EQ(block->GetVertexCount(), 0);

    // Resetting rebuilds both pairs with the capacity from Create, 64, and starts again at pair 0.
    buffer->OnResetDevice();
    EXPECT_NE(buffer->GetVertexBuffer(1), nullptr);
    EXPECT_EQ(buffer->GetVertexCapacity(), 64u);
    EXPECT_EQ(buffer->GetCurrentPair(), 0);
    EXPECT_TRUE(buffer->Lock(0, 0));
    buffer->OnLostDevice();                              // while locked: unlocked and released
    EXPECT_FALSE(buffer->IsLocked());
}

TEST_F(BatchingTest, AnIndexPastTheWrittenVerticesIsReportedAtUnlock)
{
    CPPtr<CPIVertexBuffer> buffer = Buffer(false, 64, 64);
    CPPtr<CPFakeDrawable> bad = Drawable(0, 3, 3);
    // Three vertices take indices 0–2, so the shifted index 3 points past them.
    bad->indexShift = 1;                                 // writes 1, 2, 3 over three vertices
    CPPtr<CPIVBlock> block = Block({bad});
    ASSERT_TRUE(buffer->Lock(0, 0));
    buffer->Batch(*block);
    // Nothing is reported while the frame is being written. The check runs at Unlock, which logs
    // one line.
    EXPECT_TRUE(log.Lines().empty());
    buffer->Unlock();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "\n\n\nERROR IN INDICES" + std::string(53, '!') + "\n\n\n\n");
}

} // namespace
