// The bloom on the recording device: its targets and quads, the route of its effect stages
// through the targets, missing and broken effects, targets that cannot be made, the states it
// leaves, its place in the frame and the device reset.
#include "RenderTestSupport.h"

#include "Render/PBloom.h"
#include "core/PConfig.h"
#include "platform/d3d/PSurface9.h"
#include "platform/d3d/PTexture9.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// A device that hands every call to the recording device and notes, at each draw from memory,
// the render target and the textures of stages 0 and 1.
class CPDrawWatchDevice final : public IDirect3DDevice9 {
public:
    // One record per DrawPrimitiveUP call, taken before the call is forwarded, so it shows the
    // state the draw actually used.
    struct SPDraw {
        // The recording device's current render target at the moment of the draw.
        CPSurface9* target;
        // Textures bound to stages 0 and 1, or null where a stage is empty.
        CPTexture9* textures[2];
    };

    // The inner device is not owned here; AddRef and Release are forwarded, so the reference count
    // is the inner device's own.
    explicit CPDrawWatchDevice(CPDevice9* inner) : m_inner(inner) {}

    // Grows by one entry for each draw from memory, in call order, and is never cleared.
    std::vector<SPDraw> draws;

    ULONG AddRef() override { return m_inner->AddRef(); }
    ULONG Release() override { return m_inner->Release(); }
    HRESULT TestCooperativeLevel() override { return m_inner->TestCooperativeLevel(); }
    HRESULT Reset(D3DPRESENT_PARAMETERS* pp) override { return m_inner->Reset(pp); }
    HRESULT Present(const RECT* s, const RECT* d, HWND w, const void* r) override { return m_inner->Present(s, d, w, r); }
    HRESULT BeginScene() override { return m_inner->BeginScene(); }
    HRESULT EndScene() override { return m_inner->EndScene(); }
    HRESULT Clear(DWORD n, const RECT* r, DWORD f, D3DCOLOR c, float z, DWORD s) override
    {
        return m_inner->Clear(n, r, f, c, z, s);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX* m) override { return m_inner->SetTransform(t, m); }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) override { return m_inner->GetTransform(t, m); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override { return m_inner->SetRenderState(s, v); }
    HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override { return m_inner->GetRenderState(s, v); }
    HRESULT SetSamplerState(DWORD i, D3DSAMPLERSTATETYPE t, DWORD v) override { return m_inner->SetSamplerState(i, t, v); }
    HRESULT GetSamplerState(DWORD i, D3DSAMPLERSTATETYPE t, DWORD* v) override { return m_inner->GetSamplerState(i, t, v); }
    HRESULT SetTextureStageState(DWORD i, D3DTEXTURESTAGESTATETYPE t, DWORD v) override
    {
        return m_inner->SetTextureStageState(i, t, v);
    }
    HRESULT GetTextureStageState(DWORD i, D3DTEXTURESTAGESTATETYPE t, DWORD* v) override
    {
        return m_inner->GetTextureStageState(i, t, v);
    }
    HRESULT SetLight(DWORD i, const D3DLIGHT9* l) override { return m_inner->SetLight(i, l); }
    HRESULT GetLight(DWORD i, D3DLIGHT9* l) override { return m_inner->GetLight(i, l); }
    HRESULT LightEnable(DWORD i, BOOL e) override { return m_inner->LightEnable(i, e); }
    HRESULT GetLightEnable(DWORD i, BOOL* e) override { return m_inner->GetLightEnable(i, e); }
    HRESULT SetMaterial(const D3DMATERIAL9* m) override { return m_inner->SetMaterial(m); }
    HRESULT GetMaterial(D3DMATERIAL9* m) override { return m_inner->GetMaterial(m); }
    HRESULT SetFVF(DWORD f) override { return m_inner->SetFVF(f); }
    HRESULT GetFVF(DWORD* f) override { return m_inner->GetFVF(f); }
    HRESULT CreateVertexBuffer(UINT l, DWORD u, DWORD f, D3DPOOL p, IDirect3DVertexBuffer9** b, HANDLE* h) override
    {
        return m_inner->CreateVertexBuffer(l, u, f, p, b, h);
    }
    HRESULT CreateIndexBuffer(UINT l, DWORD u, D3DFORMAT f, D3DPOOL p, IDirect3DIndexBuffer9** b, HANDLE* h) override
    {
        return m_inner->CreateIndexBuffer(l, u, f, p, b, h);
    }
    HRESULT CreateTexture(UINT w, UINT h, UINT l, DWORD u, D3DFORMAT f, D3DPOOL p, IDirect3DTexture9** t,
                          HANDLE* s) override
    {
        return m_inner->CreateTexture(w, h, l, u, f, p, t, s);
    }
    HRESULT CreatePixelShader(const char* g, IDirect3DPixelShader9** s, std::string* e) override
    {
        return m_inner->CreatePixelShader(g, s, e);
    }
    HRESULT SetStreamSource(UINT n, IDirect3DVertexBuffer9* b, UINT o, UINT s) override
    {
        return m_inner->SetStreamSource(n, b, o, s);
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* i) override { return m_inner->SetIndices(i); }
    HRESULT SetTexture(DWORD s, IDirect3DBaseTexture9* t) override { return m_inner->SetTexture(s, t); }
    HRESULT GetTexture(DWORD s, IDirect3DBaseTexture9** t) override { return m_inner->GetTexture(s, t); }
    HRESULT SetPixelShader(IDirect3DPixelShader9* s) override { return m_inner->SetPixelShader(s); }
    HRESULT GetPixelShader(IDirect3DPixelShader9** s) override { return m_inner->GetPixelShader(s); }
    HRESULT SetPixelShaderConstantF(UINT r, const float* d, UINT n) override
    {
        return m_inner->SetPixelShaderConstantF(r, d, n);
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE t, INT b, UINT m, UINT n, UINT s, UINT p) override
    {
        return m_inner->DrawIndexedPrimitive(t, b, m, n, s, p);
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE t, UINT n, const void* v, UINT s) override
    {
        // Only DrawPrimitiveUP is watched, because every draw made by bloom is a screen quad drawn
        // from memory. DrawIndexedPrimitive goes through unrecorded.
        draws.push_back({m_inner->GetCurrentRenderTarget(), {m_inner->GetBoundTexture(0), m_inner->GetBoundTexture(1)}});
        return m_inner->DrawPrimitiveUP(t, n, v, s);
    }
    HRESULT GetRenderTarget(DWORD i, IDirect3DSurface9** s) override { return m_inner->GetRenderTarget(i, s); }
    HRESULT SetRenderTarget(DWORD i, IDirect3DSurface9* s) override { return m_inner->SetRenderTarget(i, s); }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** s) override { return m_inner->GetDepthStencilSurface(s); }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* s) override { return m_inner->SetDepthStencilSurface(s); }
    HRESULT StretchRect(IDirect3DSurface9* s, const RECT* sr, IDirect3DSurface9* d, const RECT* dr,
                        D3DTEXTUREFILTERTYPE f) override
    {
        return m_inner->StretchRect(s, sr, d, dr, f);
    }

private:
    // Every call is forwarded through this pointer. The recording device must therefore outlive
    // the watch and anything that holds the watch.
    CPDevice9* m_inner;
};

// Assumes the target was created by the recording device, so the cast to its texture class holds.
CPTexture9* TargetOf(const CPBloom& bloom, int index) { return static_cast<CPTexture9*>(bloom.GetTarget(index)); }
// Level 0 of the target, which is the surface that a render-target switch receives and that the
// recorder reports as current.
CPSurface9* SurfaceOf(const CPBloom& bloom, int index) { return &TargetOf(bloom, index)->GetSurface(0); }

class BloomTest : public CPRenderTest {
protected:
    void SetUp() override
    {
        CPRenderTest::SetUp();
        InstallDemoData();
        // Both bloom effects are copied into the test game directory, so every test starts with
        // both of them compilable.
        for (const char* file : {"Data/Effects/bloom.fx", "Data/Effects/bloom2.fx"})
            game.Write(file, ReadGameFile(file));
    }
    void TearDown() override
    {
        // The fixture's second bloom is released before the base teardown runs, while the device
        // it was made on is still there.
        bloom.Release();
        CPRenderTest::TearDown();
    }
    // Checks a screen quad in triangle-strip order: top-right, bottom-right, top-left,
    // bottom-left. The -0.5 origin and the size-minus-half edges apply the Direct3D 9 half-pixel
    // offset, which lines texels up with pixels. Depth and rhw are 1, the colour is opaque white,
    // and u and v span 0 to 1.
    void ExpectQuad(const SPScreenVertex* quad, float right, float bottom) const
    {
        const SPScreenVertex expected[4] = {
            {right, -0.5f, 1, 1, 0xFFFFFFFF, 1, 0},
            {right, bottom, 1, 1, 0xFFFFFFFF, 1, 1},
            {-0.5f, -0.5f, 1, 1, 0xFFFFFFFF, 0, 0},
            {-0.5f, bottom, 1, 1, 0xFFFFFFFF, 0, 1},
        };
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(quad[i].x, expected[i].x);
            EXPECT_EQ(quad[i].y, expected[i].y);
            EXPECT_EQ(quad[i].z, 1.0f);
            EXPECT_EQ(quad[i].rhw, 1.0f);
            EXPECT_EQ(quad[i].colour, 0xFFFFFFFFu);
            EXPECT_EQ(quad[i].u, expected[i].u);
            EXPECT_EQ(quad[i].v, expected[i].v);
        }
    }
    // Reads the top mip level, the only size the bloom targets are checked by.
    static UINT Width(IDirect3DTexture9* texture)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        return desc.Width;
    }
    static UINT Height(IDirect3DTexture9* texture)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        return desc.Height;
    }

    CPBloom bloom;                               // a second bloom on the renderer's device
};

// The renderer's own bloom is made during StartRender, so its sizes follow the 800x600 back
// buffer: targets 0 and 1 are the fixed 256x192 pair and target 2 matches the back buffer. Each
// quad is offset by half a pixel, so 256x192 gives 255.5 and 191.5, and 800x600 gives 799.5 and
// 599.5.
TEST_F(BloomTest, InitMakesTheTargetsAndQuadsAtTheBackBufferSize)
{
    g_screenWidth = 800;
    g_screenHeight = 600;
    ASSERT_TRUE(StartRender());
    const CPBloom& own = render->GetBloom();     // the renderer made its bloom with the device
    ASSERT_TRUE(own.IsOn());
    // Index, then the expected width and height of each target.
    const struct { int index; UINT width, height; } targets[] = {{0, 256, 192}, {1, 256, 192}, {2, 800, 600}};
    for (const auto& t : targets) {
        ASSERT_NE(own.GetTarget(t.index), nullptr);
        EXPECT_EQ(Width(own.GetTarget(t.index)), t.width);
        EXPECT_EQ(Height(own.GetTarget(t.index)), t.height);
        // All three must be usable as render targets, because the bloom draws into them or copies
        // into them.
        EXPECT_TRUE(TargetOf(own, t.index)->IsRenderTarget());
    }
    ASSERT_NE(own.GetEffect(0), nullptr);
    ASSERT_NE(own.GetEffect(1), nullptr);
    // Each bloom effect exposes exactly one texture handle.
    EXPECT_EQ(own.GetTextureHandleCount(0), 1u);
    EXPECT_EQ(own.GetTextureHandleCount(1), 1u);
    ExpectQuad(own.GetSmallQuad(), 255.5f, 191.5f);
    ExpectQuad(own.GetFullQuad(), 799.5f, 599.5f);

    // With no device, Init fails before creating anything. The full quad keeps the 1024x768 values
    // it already had.
    EXPECT_EQ(bloom.Init(nullptr), E_FAIL);      // no device: nothing else happens
    EXPECT_FALSE(bloom.IsOn());
    ExpectQuad(bloom.GetFullQuad(), 1023.5f, 767.5f);
}

TEST_F(BloomTest, TheEffectStagesNeverSampleTheTargetTheyDrawInto)
{
    ASSERT_TRUE(StartRender());
    // The bloom is initialised on the watch, so every device call it makes passes through the
    // watch and every draw is recorded.
    CPDrawWatchDevice watch(Recorder());
    ASSERT_EQ(bloom.Init(&watch), S_OK);
    CPSurface9* back = &Recorder()->GetBackBufferSurface();
    // The call log is cleared after Init, so the counts below cover only Capture and Apply.
    ClearCalls();
    bloom.Capture();
    EXPECT_EQ(Recorder()->GetCurrentRenderTarget(), SurfaceOf(bloom, 1));   // B between the two steps
    bloom.Apply();

    // bloom.fx draws A into B, bloom2.fx B into A, and A is added onto the back buffer.
    ASSERT_EQ(watch.draws.size(), 3u);
    // Draw i is expected to render into target and to sample texture on stage 0. A is target 0 and
    // B is target 1.
    const struct { CPSurface9* target; CPTexture9* texture; } route[] = {
        {SurfaceOf(bloom, 1), TargetOf(bloom, 0)},
        {SurfaceOf(bloom, 0), TargetOf(bloom, 1)},
        {back, TargetOf(bloom, 0)},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CPDrawWatchDevice::SPDraw& draw = watch.draws[i];
        EXPECT_EQ(draw.target, route[i].target);
        EXPECT_EQ(draw.textures[0], route[i].texture);
        // Sampling a texture while rendering into its surface is undefined in Direct3D 9, so
        // neither watched stage may hold the current target.
        for (CPTexture9* bound : draw.textures) {
            if (bound) {
                EXPECT_NE(&bound->GetSurface(0), draw.target) << "a stage samples the target being drawn";
            }
        }
    }
    EXPECT_EQ(CountCalls("StretchRect(2)"), 2);  // the whole back buffer into A, linear, twice
    // Triangle strips of two triangles with a 28-byte vertex stride, one per route step.
    EXPECT_EQ(CountCalls("DrawPrimitiveUP(5, 2, 28)"), 3);
    // Apply must hand the back buffer back as the render target.
    EXPECT_EQ(Recorder()->GetCurrentRenderTarget(), back);
    EXPECT_EQ(Recorder()->GetBoundTexture(0), nullptr);   // no target stays bound into the next frame
    bloom.Release();                             // its effects hold the watch
}

TEST_F(BloomTest, MissingEffectsAreLeftOutAndTheLastPictureIsStillAdded)
{
    ASSERT_TRUE(StartRender());
    // first and second say which effect files exist. draws is the expected draw count. added is
    // the index of the target whose texture is added onto the back buffer.
    const struct { bool first, second; size_t draws; int added; } cases[] = {
        {true, false, 2, 1},                     // bloom.fx alone: A into B, B added
        {false, true, 2, 1},                     // bloom2.fx alone, the same route
        {false, false, 1, 0},                    // neither: the shrunken picture A added as it is
    };
    for (const auto& c : cases) {
        // Makes the three cases distinguishable in failures: 2*10+1 = 21, 2*10+0 = 20, 1*10+0 =
        // 10.
        SCOPED_TRACE(c.draws * 10 + c.first);
        // Both files are removed from the game directory first, so each case starts from neither
        // effect being present.
        std::remove((game.Path() + "/Data/Effects/bloom.fx").c_str());
        std::remove((game.Path() + "/Data/Effects/bloom2.fx").c_str());
        if (c.first)
            game.Write("Data/Effects/bloom.fx", ReadGameFile("Data/Effects/bloom.fx"));
        if (c.second)
            game.Write("Data/Effects/bloom2.fx", ReadGameFile("Data/Effects/bloom2.fx"));
        // A fresh watch per case, so the draw counts do not carry over. The bloom is released
        // before the watch goes out of scope at the end of the iteration.
        CPDrawWatchDevice watch(Recorder());
        log.Clear();
        ASSERT_EQ(bloom.Init(&watch), S_OK);
        EXPECT_EQ(bloom.GetEffect(0) != nullptr, c.first);
        EXPECT_EQ(bloom.GetEffect(1) != nullptr, c.second);
        EXPECT_TRUE(log.Lines().empty());        // a missing file is no error
        bloom.Capture();
        bloom.Apply();
        ASSERT_EQ(watch.draws.size(), c.draws);
        // Whatever stages are left out, the last draw still goes onto the back buffer.
        EXPECT_EQ(watch.draws.back().target, &Recorder()->GetBackBufferSurface());
        EXPECT_EQ(watch.draws.back().textures[0], TargetOf(bloom, c.added));
        bloom.Release();
    }
}

TEST_F(BloomTest, ABrokenEffectIsReportedAndLeftOut)
{
    // An unknown state name makes the second effect fail to compile, while the first effect is
    // left intact.
    game.Write("Data/Effects/bloom2.fx", "technique { pass { Lightning = true; } }");
    ASSERT_TRUE(StartRender());
    ASSERT_EQ(bloom.Init(Recorder()), S_OK);
    EXPECT_NE(bloom.GetEffect(0), nullptr);
    // Only the broken effect is dropped. The bloom still starts and stays on.
    EXPECT_EQ(bloom.GetEffect(1), nullptr);
    EXPECT_TRUE(log.Contains("DXError if Render\\Bloom on line 1103"));
    // The log carries the compiler's own message, which names the unknown state.
    EXPECT_TRUE(log.Contains("Lightning"));
    EXPECT_TRUE(bloom.IsOn());
}

TEST_F(BloomTest, TargetsThatCannotBeMadeSwitchTheBloomOffWithALogLine)
{
    ASSERT_TRUE(StartRender());
    // Resource count taken before the failing Init, to prove afterwards that a partial build is
    // undone.
    const size_t resources = Recorder()->CountResources();
    // Texture creation is made to fail with out-of-video-memory. Init passes that code through
    // unchanged.
    CPD3DBackend::Fail(EPD3DFault::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
    log.Clear();
    EXPECT_EQ(bloom.Init(Recorder()), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(bloom.IsOn());
    EXPECT_EQ(bloom.GetTarget(0), nullptr);
    EXPECT_TRUE(log.Contains("DXError if Render\\Bloom"));
    EXPECT_TRUE(log.Contains("Bloom: the render targets cannot be made, bloom is off"));
    ClearCalls();
    // Once off, Capture and Apply return success without a single device call.
    EXPECT_EQ(bloom.Capture(), S_OK);            // off: nothing is asked of the device
    EXPECT_EQ(bloom.Apply(), S_OK);
    EXPECT_TRUE(Calls().empty());
    bloom.Release();
    EXPECT_EQ(Recorder()->CountResources(), resources);   // nothing was left behind

    // In the renderer: a reset whose targets fail leaves frames without bloom, drawn all the same.
    CPD3DBackend::Fail(EPD3DFault::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
    render->ResetDevice();
    EXPECT_FALSE(render->GetBloom().IsOn());
    ClearCalls();
    // A frame still runs and presents without bloom: there is no StretchRect, but there is one
    // Present.
    render->Execute();
    EXPECT_EQ(CountCalls("StretchRect(2)"), 0);
    EXPECT_EQ(CountCalls("Present()"), 1);
    render->ResetDevice();                       // the next reset tries again
    // Bloom is not disabled for good. The next successful reset builds it again.
    EXPECT_TRUE(render->GetBloom().IsOn());
}

TEST_F(BloomTest, AfterApplyTheWorldStatesAreBack)
{
    ASSERT_TRUE(StartRender());
    ASSERT_EQ(bloom.Init(Recorder()), S_OK);
    bloom.Capture();
    bloom.Apply();
    // Apply restores the states the world pass expects: lighting, depth test and depth writes on,
    // alpha blending off. The blend factors stay as the additive step set them.
    const SPDeviceState& s = Recorder()->GetState();
    EXPECT_EQ(s.renderStates[D3DRS_LIGHTING], DWORD(TRUE));
    EXPECT_EQ(s.renderStates[D3DRS_ZENABLE], DWORD(D3DZB_TRUE));
    EXPECT_EQ(s.renderStates[D3DRS_ZWRITEENABLE], DWORD(TRUE));
    EXPECT_EQ(s.renderStates[D3DRS_ALPHABLENDENABLE], DWORD(FALSE));
    EXPECT_EQ(s.renderStates[D3DRS_SRCBLEND], DWORD(D3DBLEND_ONE));   // left as the add set them
    EXPECT_EQ(s.renderStates[D3DRS_DESTBLEND], DWORD(D3DBLEND_ONE));
    EXPECT_EQ(s.stageStates[0][D3DTSS_ALPHAOP], DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(s.samplerStates[0][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(s.samplerStates[0][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(s.fvf, 0x2D2u);
    EXPECT_EQ(Recorder()->GetCurrentRenderTarget(), &Recorder()->GetBackBufferSurface());
    // The depth surface must be bound again after the bloom steps.
    EXPECT_NE(Recorder()->GetCurrentDepthSurface(), nullptr);
}

TEST_F(BloomTest, TheFrameRunsItOnceBeforeTheScreenLayersOnlyWithShaders)
{
    // Bloom needs pixel shader 2.0. With 1.4 the renderer starts with bloom off, and frames carry
    // no bloom calls.
    for (const DWORD version : {D3DPS_VERSION(2, 0), D3DPS_VERSION(1, 4)}) {
        SCOPED_TRACE(version);
        CPD3DBackend::SetPixelShaderVersion(version);
        ASSERT_TRUE(StartRender());
        const bool shaders = version >= D3DPS_VERSION(2, 0);
        EXPECT_EQ(render->GetBloom().IsOn(), shaders);
        // Two frames are run, to show the bloom runs in every frame and not only the first.
        for (int frame = 0; frame < 2; ++frame) {
            ClearCalls();
            render->Execute();
            EXPECT_EQ(CountCalls("StretchRect(2)"), shaders ? 2 : 0);
            // bloom.fx, bloom2.fx and the add; nothing else of this empty frame draws from memory
            EXPECT_EQ(CountCalls("DrawPrimitiveUP(5, 2, 28)"), shaders ? 3 : 0);
        }
        // Stopping releases the bloom along with the device. The next iteration starts a fresh
        // renderer.
        render->Stop();
        EXPECT_FALSE(render->GetBloom().IsOn());  // released with the device
    }
}

TEST_F(BloomTest, AResetRebuildsTheTargetsAtTheNewSize)
{
    ASSERT_TRUE(StartRender());
    // Default-pool resources must be released before IDirect3DDevice9::Reset, so a bloom that kept
    // its targets would make the reset fail.
    render->ResetDevice();                       // refused if a default-pool target were still held
    EXPECT_FALSE(log.Contains("Reset refused"));
    EXPECT_TRUE(render->GetBloom().IsOn());
    EXPECT_NE(render->GetBloom().GetEffect(0), nullptr);

    // The same steps by hand on a device of its own, with a new back-buffer size.
    IDirect3DDevice9* device = nullptr;
    {
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = {};
        pp.Windowed = TRUE;
        pp.BackBufferWidth = 640;
        pp.BackBufferHeight = 480;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.GetNativeHandle(),
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
        d3d->Release();
        ASSERT_EQ(bloom.Init(device), S_OK);
        // Released before the reset for the same reason: default-pool targets would otherwise
        // block it.
        bloom.Release();
        pp.BackBufferWidth = 1024;
        pp.BackBufferHeight = 768;
        ASSERT_EQ(device->Reset(&pp), D3D_OK);
    }
    // A fresh Init after the reset reads the new 1024x768 back buffer, so the full-size target and
    // the full quad follow it.
    ASSERT_EQ(bloom.Init(device), S_OK);
    EXPECT_EQ(Width(bloom.GetTarget(2)), 1024u);
    EXPECT_EQ(Height(bloom.GetTarget(2)), 768u);
    ExpectQuad(bloom.GetFullQuad(), 1023.5f, 767.5f);
    EXPECT_NE(bloom.GetEffect(1), nullptr);      // compiled again
    bloom.Release();
    device->Release();
}

} // namespace
