// The recording back-end: the state and call log it keeps, the platform's rules it enforces,
// and the failures tests can inject.
#include "D3DTestSupport.h"

#include "platform/PDXError.h"
#include "platform/d3d/PIndexBuffer9.h"
#include "platform/d3d/PRecordingDevice.h"
#include "platform/d3d/PTexture9.h"
#include "support/CappedPayer.h"
#include "support/LogCapture.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Fixture for the recording back-end. Tests that build the shared vb and ib with MakeBuffers end
// with ReleaseBuffers, so both buffers are gone before the test finishes.
class RecordingDeviceTest : public CPD3DTest {
protected:
    void SetUp() override { UseRecordingDevice(); }

    // A vertex buffer of n mesh vertices and an index buffer holding the given indices.
    void MakeBuffers(UINT vertices, const std::vector<WORD>& indices, D3DPOOL pool = D3DPOOL_MANAGED)
    {
        // Each mesh vertex takes 48 bytes, the same stride later passed to SetStreamSource, so 4
        // vertices give a 192-byte buffer. Each 16-bit index takes 2 bytes, so six indices give 12
        // bytes.
        ASSERT_EQ(device->CreateVertexBuffer(vertices * 48, D3DUSAGE_WRITEONLY, kMeshFvf, pool, &vb, nullptr), D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(UINT(indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, pool, &ib,
                                            nullptr), D3D_OK);
        void* data = nullptr;
        // Size 0 locks the whole buffer, and every index is written in this first lock. The unlock
        // then records these indices' largest value, which the draw checks rely on. An ASSERT
        // failing here returns only from this helper, not from the test.
        ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, indices.data(), indices.size() * 2);
        ib->Unlock();
    }
    // The null checks and the resets let this run twice, or after a MakeBuffers that stopped
    // before creating both buffers.
    void ReleaseBuffers()
    {
        if (vb)
            vb->Release();
        if (ib)
            ib->Release();
        vb = nullptr;
        ib = nullptr;
    }

    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9*  ib = nullptr;
};

// A new buffer or texture level reads as zeros wherever its first lock did not write it whole;
// a first lock of the whole of it for writing hands its bytes to the writer.
TEST_F(RecordingDeviceTest, NewBufferReadsAsZerosOutsideWhatWasWritten)
{
    // Two passes over a 4x4 A8R8G8B8 texture (64 bytes). The first locks it all read-only and
    // writes nothing. The second locks only the 1x1 corner for writing and fills its one 4-byte
    // texel. Either way, every byte not written must read 0.
    for (bool readFirst : {true, false}) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        const RECT corner = {0, 0, 1, 1};
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, readFirst ? nullptr : &corner, readFirst ? D3DLOCK_READONLY : 0), D3D_OK);
        if (!readFirst)
            std::memset(locked.pBits, 0xAB, 4);
        texture->UnlockRect(0);
        // GetLevelData exposes the back-end's own copy of the level, so this reads what the device
        // holds rather than going through another lock.
        const auto& texels = static_cast<CPTexture9*>(texture)->GetLevelData(0);
        for (size_t i = 0; i < texels.size(); ++i)
            ASSERT_EQ(texels[i], !readFirst && i < 4 ? 0xAB : 0) << "read first " << readFirst << " byte " << i;
        texture->Release();
    }

    // zeroed says the bytes outside the written range must read 0. When the whole buffer is
    // written, every byte is checked as 0xAB anyway, so the flag does not matter for those rows.
    struct Case { UINT offset, size; DWORD flags; bool zeroed; } cases[] = {
        {0, 0, D3DLOCK_READONLY, true},          // read first
        {16, 8, 0, true},                        // a part written first
        {0, 64, 0, false},                       // written whole: all the writer's
        {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, kMeshFvf, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(c.offset, c.size, &data, c.flags), D3D_OK);
        if (!(c.flags & D3DLOCK_READONLY))
            std::memset(data, 0xAB, c.size ? c.size : 64);
        buffer->Unlock();
        ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (UINT i = 0; i < 64; ++i) {
            // For the case 16+8, bytes 16 to 23 must be 0xAB and the other 56 must be 0. A
            // read-only first lock writes nothing, so all 64 bytes must be 0.
            const bool written = !(c.flags & D3DLOCK_READONLY) && i >= c.offset && i < c.offset + (c.size ? c.size : 64);
            if (written || c.zeroed) {
                ASSERT_EQ(bytes[i], written ? 0xAB : 0) << "case " << c.offset << "+" << c.size << " byte " << i;
            }
        }
        buffer->Unlock();
        buffer->Release();
    }
}

TEST_F(RecordingDeviceTest, KeepsTheStateAndLogsEveryCallOfAFrame)
{
    // Four vertices and two triangles, the draw made below with NumVertices 4 and PrimCount 2.
    MakeBuffers(4, {0, 1, 2, 0, 2, 3});
    // Clearing here keeps the buffer creation and index lock out of the frame's expected log.
    recorder->ClearCallLog();
    D3DMATRIX view = IdentityMatrix();
    view._43 = 14.5f;
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_POINT;
    light.Range = 30.0f;

    device->SetTransform(D3DTS_VIEW, &view);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF787878);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetLight(3, &light);
    device->LightEnable(3, TRUE);
    device->SetFVF(kMeshFvf);
    device->SetStreamSource(0, vb, 0, 48);
    device->SetIndices(ib);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    device->EndScene();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The log keeps call names and plain values only. SetTransform and SetLight show just their
    // index, both buffers appear as 1 where their pointer was passed, and Clear's 1.0f is written
    // as 1. Scene and present calls carry no arguments.
    const std::vector<std::string> expected = {
        CPDevice9::FormatCall("SetTransform", {D3DTS_VIEW}),
        CPDevice9::FormatCall("SetRenderState", {D3DRS_AMBIENT, 0xFF787878}),
        CPDevice9::FormatCall("SetTextureStageState", {1, D3DTSS_COLORARG2, D3DTA_CURRENT}),
        CPDevice9::FormatCall("SetSamplerState", {0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR}),
        CPDevice9::FormatCall("SetLight", {3}),
        CPDevice9::FormatCall("LightEnable", {3, 1}),
        CPDevice9::FormatCall("SetFVF", {kMeshFvf}),
        CPDevice9::FormatCall("SetStreamSource", {0, 1, 0, 48}),
        CPDevice9::FormatCall("SetIndices", {1}),
        "BeginScene()",
        CPDevice9::FormatCall("Clear", {0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0}),
        CPDevice9::FormatCall("DrawIndexedPrimitive", {D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2}),
        "EndScene()",
        "Present()",
    };
    EXPECT_EQ(recorder->GetCallLog(), expected);
    const SPDeviceState& state = recorder->GetState();
    EXPECT_EQ(state.view._43, 14.5f);
    EXPECT_EQ(state.renderStates[D3DRS_AMBIENT], 0xFF787878u);
    // Neither LIGHTING nor stage 0's COLOROP was set in this test, so these values are the
    // device's starting state.
    EXPECT_EQ(state.renderStates[D3DRS_LIGHTING], DWORD(TRUE));          // a default kept
    EXPECT_EQ(state.stageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
    EXPECT_TRUE(state.lightEnabled[3]);
    EXPECT_EQ(state.lights[3].Range, 30.0f);
    EXPECT_EQ(recorder->GetPresentCount(), 1);

    // With the log off the state is still kept; turned on again, calls are logged again.
    recorder->ClearCallLog();
    // Logging only controls the log; the state below must still follow the call made while it is
    // off.
    recorder->SetCallLogging(false);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF101010);
    EXPECT_TRUE(recorder->GetCallLog().empty());
    EXPECT_EQ(recorder->GetState().renderStates[D3DRS_AMBIENT], 0xFF101010u);
    recorder->SetCallLogging(true);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    EXPECT_EQ(recorder->GetCallLog(),
              std::vector<std::string>{CPDevice9::FormatCall("SetRenderState", {D3DRS_AMBIENT, 0xFF202020})});
    ReleaseBuffers();
}

TEST_F(RecordingDeviceTest, RefusesCallsThePlatformRefuses)
{
    // The second triangle reaches index 3, which is past a three-vertex buffer. Draws starting at
    // index 3 therefore have to be refused.
    MakeBuffers(3, {0, 1, 2, 0, 1, 3});           // index 3 lies past the three vertices
    device->SetFVF(kMeshFvf);
    device->SetStreamSource(0, vb, 0, 48);
    device->SetIndices(ib);
    D3DLIGHT9 light = {};
    // A draw outside BeginScene/EndScene is refused before any index is looked at.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL); // no scene
    device->BeginScene();
    // The braced list evaluates its calls in order, so the nested BeginScene and the Present run
    // inside the scene opened above. "indices past the buffer" reads 6 indices from index 3 of a
    // 6-index buffer. With base vertex 1, indices 0, 1, 2 become vertices 1, 2, 3.
    const struct { const char* what; HRESULT result; } cases[] = {
        {"good triangle", device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1)},
        {"index past the vertices", device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 3, 1)},
        {"indices past the buffer", device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 3, 2)},
        {"base vertex moves past the end", device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 3, 0, 1)},
        {"scene inside a scene", device->BeginScene()},
        {"thirty-first light", device->SetLight(kD3DMaxLights, &light)},
        {"light of no type", device->SetLight(0, &light)},
        {"clear with a count but no rectangles", device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0)},
        {"stencil without a stencil buffer", device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0)},
        {"present inside a scene", device->Present(nullptr, nullptr, nullptr, nullptr)},
    };
    EXPECT_EQ(cases[0].result, D3D_OK);
    for (size_t i = 1; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result, D3DERR_INVALIDCALL) << cases[i].what;

    void* data = nullptr;
    // A buffer may hold one lock at a time, and a draw is refused while its vertex buffer is
    // locked.
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL) << "locked twice";
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL) << "locked";
    vb->Unlock();
    // The buffer holds 3 x 48 = 144 bytes, and offset 100 plus size 100 reaches byte 200.
    EXPECT_EQ(vb->Lock(100, 100, &data, 0), D3DERR_INVALIDCALL) << "range past the end";
    device->EndScene();
    ReleaseBuffers();
}

// The index check of a draw compares the buffer's largest index, kept at each unlock: a lock
// of the whole buffer sets it, a partial one can only raise it (the draw then checks its own
// indices one by one).
TEST_F(RecordingDeviceTest, IndexBufferKeepsItsLargestIndexAcrossUnlocks)
{
    // MakeBuffers wrote all six indices in one whole-buffer lock, so the largest starts at 7.
    MakeBuffers(4, {0, 1, 2, 7, 1, 2});
    auto* indices = static_cast<CPIndexBuffer9*>(ib);
    EXPECT_EQ(indices->GetLargestIndex(), 7u);
    // Offset 6 with size 2 covers exactly the fourth index. Offset 0 with size 12 spans all six
    // indices, so it counts as a whole-buffer lock and can lower the value.
    const struct { UINT offset, size; std::vector<WORD> values; UINT largest; } unlocks[] = {
        {0, 0, {0, 1, 2, 0, 2, 3}, 3},            // the whole buffer: lowered
        {6, 2, {9}, 9},                           // part of it: raised
        {6, 2, {0}, 9},                           // part of it: never lowered
        {0, 12, {1, 1, 1, 1, 1, 1}, 1},
    };
    for (const auto& u : unlocks) {
        void* data = nullptr;
        ASSERT_EQ(ib->Lock(u.offset, u.size, &data, 0), D3D_OK);
        std::memcpy(data, u.values.data(), u.values.size() * 2);
        ib->Unlock();
        EXPECT_EQ(indices->GetLargestIndex(), u.largest) << u.offset << "+" << u.size;
    }
    void* data = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
    // After this whole-buffer write the largest index is 4, equal to the vertex count. The first
    // draw's own indices 0, 1, 2 stay below 3, so it passes. The second draw reads index 4 against
    // 4 vertices.
    const WORD stray[6] = {0, 1, 2, 0, 2, 4};      // 4 lies past the four vertices
    std::memcpy(data, stray, sizeof(stray));
    ib->Unlock();
    device->SetFVF(kMeshFvf);
    device->SetStreamSource(0, vb, 0, 48);
    device->SetIndices(ib);
    device->BeginScene();
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3D_OK) << "its own indices are fine";
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    device->EndScene();
    ReleaseBuffers();
}

// Drawing from user memory must leave stream 0 unbound even though vb was bound before.
TEST_F(RecordingDeviceTest, DrawingFromMemoryUnbindsStreamZero)
{
    MakeBuffers(3, {0, 1, 2});
    device->SetStreamSource(0, vb, 0, 48);
    const SPTestScreenVertex quad[4] = {};
    device->SetFVF(kScreenFvf);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SPTestScreenVertex)), D3D_OK);
    // A stride smaller than the vertex format needs is refused. The refused call still leaves
    // stream 0 unbound from the draw before it.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 20), D3DERR_INVALIDCALL) << "stride too small";
    device->EndScene();
    EXPECT_EQ(recorder->GetStreamSource(), nullptr);
    ReleaseBuffers();
}

TEST_F(RecordingDeviceTest, ResetNeedsTheDefaultPoolReleasedAndRestoresDefaults)
{
    // A default-pool render target that the test holds; its reference is what blocks Reset below.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(256, 192, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr), D3D_OK);
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    // Levels 0 asks for the full chain, so 8x8 gives 8, 4, 2 and 1, which is 4 levels.
    EXPECT_EQ(managed->GetLevelCount(), 4u);
    device->SetTexture(0, target);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    D3DPRESENT_PARAMETERS pp = recorder->GetPresentParameters();

    CPLogCapture log;
    // While any default-pool resource is still held outside the device, Reset is refused and
    // logged. The device then stays waiting for a reset.
    EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL) << "the render target is still held";
    EXPECT_TRUE(log.Contains("Reset refused"));
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    target->Release();                            // only the device's binding is left
    pp.BackBufferWidth = 800;
    // A binding from SetTexture does not block Reset. The reset drops that binding, restores the
    // render-state defaults and resizes the back buffer to the new width.
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(recorder->GetState().renderStates[D3DRS_LIGHTING], DWORD(TRUE));
    EXPECT_EQ(recorder->GetBoundTexture(0), nullptr);
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 800u);
    back->Release();
    EXPECT_EQ(recorder->CountResources(), 1u) << "the managed texture survives, the target is gone";
    managed->Release();
}

TEST_F(RecordingDeviceTest, InjectedFaultsAnswerOnceAndCanActOutALostDevice)
{
    MakeBuffers(3, {0, 1, 2});
    void* data = nullptr;
    // A fault answers the next matching call only. The failed lock leaves data null, and the lock
    // after it succeeds.
    CPD3DBackend::Fail(EPD3DFault::LockVertexBuffer, D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK) << "a fault answers once";
    vb->Unlock();

    IDirect3DVertexBuffer9* dynamic = nullptr;
    CPD3DBackend::Fail(EPD3DFault::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->CreateVertexBuffer(480, D3DUSAGE_DYNAMIC, kMeshFvf, D3DPOOL_DEFAULT, &dynamic, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(dynamic, nullptr);

    // While the level is DEVICELOST, Present reports it and Reset is refused. Reset works only
    // once the level reads DEVICENOTRESET.
    CPD3DBackend::SetCooperativeLevel(D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp = recorder->GetPresentParameters();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST) << "not yet resettable";
    CPD3DBackend::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    // A fault given without a code answers D3DERR_INVALIDCALL, as the next line expects.
    CPD3DBackend::Fail(EPD3DFault::Reset);
    EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << "a failed reset leaves it lost";
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    ReleaseBuffers();
}

TEST_F(RecordingDeviceTest, ResourcesOutliveTheDeviceThatMadeThem)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    device->SetTexture(0, texture);
    // The device is released while the texture and its surface are still held, and while it still
    // binds the texture.
    device->Release();                            // the renderer stops the device first
    device = nullptr;
    EXPECT_EQ(texture->Release(), 1u) << "the surface still holds the texture";
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The pitch is 4 texels of 4 bytes. The level's data stays usable after the device is gone.
    EXPECT_EQ(locked.Pitch, 16);
    texture->UnlockRect(0);
    EXPECT_EQ(surface->Release(), 0u);            // the texture, then the device, go now
}

// What a step builds is its script's memory: each resource costs its builder its bytes and the
// back-end's copy of them until it is deleted; past the cap the call throws as operator new does.
TEST_F(RecordingDeviceTest, AResourceCostsItsBuilderItsBytesAndTheBackEndsCopyOfThem)
{
    // The cap is 1 MiB. The payer's used count is checked against twice each resource's bytes.
    auto payer = std::make_shared<SPCappedPayer>(size_t(1) << 20);
    IDirect3DTexture9* texture = nullptr;
    {
        // Resources made while this builder is in scope are charged to the payer. Those made after
        // its scope ends are not charged.
        CPMemoryBuilder builder(payer);
        ASSERT_EQ(device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        // The chain from 64x64 down to 1x1 holds 4096 + 1024 + 256 + 64 + 16 + 4 + 1 = 5461
        // texels. At 4 bytes each that is 21844 bytes, or 43688 once doubled.
        EXPECT_EQ(payer->used, 2u * 4 * (64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1)) << "every level";
        MakeBuffers(100, {0, 1, 2});
        // The buffers add 100 x 48 vertex bytes and 3 x 2 index bytes, giving 2 x 26650 = 53300 in
        // all.
        EXPECT_EQ(payer->used, 2u * (4 * 5461 + 100 * 48 + 3 * 2));
        IDirect3DTexture9* tooLarge = nullptr;
        // One 512x512 level is 1 MiB, so doubled it is 2 MiB, past the cap. The call throws and
        // the texture pointer stays null.
        EXPECT_THROW(device->CreateTexture(512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tooLarge, nullptr),
                     std::bad_alloc);
        EXPECT_EQ(tooLarge, nullptr);
    }
    IDirect3DTexture9* unpaid = nullptr;
    ASSERT_EQ(device->CreateTexture(512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &unpaid, nullptr), D3D_OK)
        << "outside a step nobody pays";
    unpaid->Release();
    ReleaseBuffers();
    // Releasing the buffers returns their 9612 bytes and leaves only the texture's charge.
    EXPECT_EQ(payer->used, 2u * 4 * 5461);
    texture->Release();
    EXPECT_EQ(payer->used, 0u) << "given back when it goes, whoever holds it then";
}

TEST(Direct3D, AdapterQueriesAndDeviceCreation)
{
    // The accepted formats decide CheckDeviceType below. The 1.4 pixel shader version is what
    // GetDeviceCaps reports.
    CPD3DBackend::SetType(EPD3DBackend::Recording);
    CPD3DBackend::SetAcceptedFormats({D3DFMT_R5G6B5, D3DFMT_X8R8G8B8});
    CPD3DBackend::SetPixelShaderVersion(D3DPS_VERSION(1, 4));
    // Any version other than D3D_SDK_VERSION yields no object.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // X1R5G5B5 is not among the accepted formats: it is refused full-screen but allowed windowed.
    // D16 is refused even windowed.
    const struct { D3DFORMAT format; BOOL windowed; HRESULT result; } cases[] = {
        {D3DFMT_R5G6B5, FALSE, D3D_OK},
        {D3DFMT_X1R5G5B5, FALSE, D3DERR_NOTAVAILABLE},
        {D3DFMT_X1R5G5B5, TRUE, D3D_OK},
        {D3DFMT_D16, TRUE, D3DERR_NOTAVAILABLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, c.format, c.format, c.windowed), c.result)
            << c.format;
    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_LT(caps.PixelShaderVersion, D3DPS_VERSION(2, 0));

    D3DPRESENT_PARAMETERS pp = WindowedParameters(0, 0);
    IDirect3DDevice9* device = nullptr;
    // The device creation fault answers once, so the same call right after succeeds.
    CPD3DBackend::Fail(EPD3DFault::CreateDevice, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 32, &pp, &device), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 32, &pp, &device), D3D_OK);
    // The zero width and unset format passed in are written back into pp by CreateDevice: 640 wide
    // and X8R8G8B8.
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8) << "the desktop's format is filled in";
    EXPECT_EQ(pp.BackBufferWidth, 640u);
    device->Release();
    d3d->Release();
    CPD3DBackend::Reset();
}

TEST(DXError, NamesDescribesAndReports)
{
    EXPECT_STREQ(DXGetErrorString9A(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
    EXPECT_STREQ(DXGetErrorString9A(E_FAIL), "E_FAIL");
    // A code with no known name is written as its hex value, and its description is "Unknown
    // error.".
    EXPECT_STREQ(DXGetErrorString9A(HRESULT(0x8000FFFFu)), "0x8000FFFF");
    EXPECT_STREQ(DXGetErrorDescription9A(HRESULT(0x8000FFFFu)), "Unknown error.");
    static const SPDXErrorString sound[] = {{HRESULT(0x8878000Au), "DSERR_BUFFERLOST", "The buffer memory has been lost."}};
    // Registered tables extend the lookup, so a sound error code gets a name from here on.
    DXRegisterErrorStrings(sound, 1);
    EXPECT_STREQ(DXGetErrorString9A(HRESULT(0x8878000Au)), "DSERR_BUFFERLOST");

    CPLogCapture log;
    // LogDXError returns the code it was given and logs one line joining the file, line number,
    // error name and description with newlines.
    EXPECT_EQ(LogDXError("Render\\PRender", 337, D3DERR_INVALIDCALL), D3DERR_INVALIDCALL);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "DXError if Render\\PRender on line 337\nD3DERR_INVALIDCALL\nThe method call is invalid.\n");
}

} // namespace
