// The render device task on the recording device: device creation windowed and full screen,
// refusals, the device states, lights, the fade, the minimal frame and lost devices.
#include "RenderTestSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "platform/math/PD3DXMath.h"
#include "support/FakePlatform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// No additions: the render, window, log and recorded calls come from the base fixture.
class RenderDeviceTest : public CPRenderTest {};

// Byte comparison, so matrices must match bit for bit; +0.0 and -0.0 count as different.
bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

TEST_F(RenderDeviceTest, WindowedStartMakesTheDeviceAndShowsOneBlackFrame)
{
    InstallDemoData();
    // Starts windowed with the default 640 by 480 at 16 bits, as the mode text shows.
    ASSERT_TRUE(StartRender());

    EXPECT_TRUE(render->IsRunning());
    EXPECT_EQ(render->GetModeText(), "640x480x16");
    EXPECT_TRUE(log.Contains("Инициализация рендеринга"));
    const D3DPRESENT_PARAMETERS& pp = render->GetPresentParameters();
    EXPECT_TRUE(pp.Windowed);
    EXPECT_EQ(pp.hDeviceWindow, window.GetNativeHandle());
    EXPECT_EQ(pp.BackBufferWidth, 640u);
    EXPECT_EQ(pp.BackBufferHeight, 480u);
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    // Starting draws one frame on its own: the first four recorded calls are a whole scene,
    // cleared and presented.
    const std::vector<std::string> blackFrame = {"BeginScene()", "Clear(0, 3, 4.27819008e+09, 1, 0)", "EndScene()",
                                                 "Present()"};
    ASSERT_GE(Calls().size(), blackFrame.size());
    EXPECT_TRUE(std::equal(blackFrame.begin(), blackFrame.end(), Calls().begin()));
    EXPECT_EQ(Recorder()->GetPresentCount(), 1);
    EXPECT_TRUE(render->AreShadersAvailable());

    // The start also makes the shadow material: layer 16, its effect from shad.fx loaded, and no
    // textures.
    CPMaterial* shadow = render->GetShadowMaterial().Get();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetLayer(), 16);
    EXPECT_EQ(shadow->GetClassName(), "CPMaterial - shad.fx");
    EXPECT_NE(shadow->GetEffect()->GetEffect(), nullptr);
    EXPECT_EQ(shadow->GetTextureBlock()->GetCount(), 0);
}

TEST_F(RenderDeviceTest, SetupGivesTheStatesTheDefaultCameraAndTheScreenCamera)
{
    // Set before the start so the screen camera is built for 800 by 600.
    g_screenWidth = 800;
    g_screenHeight = 600;
    ASSERT_TRUE(StartRender());
    const SPDeviceState& s = Recorder()->GetState();

    const struct { D3DRENDERSTATETYPE state; DWORD value; } renderStates[] = {
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_DITHERENABLE, FALSE}, {D3DRS_CLIPPING, TRUE},
        {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_AMBIENT, 0xFF787878},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL}, {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    };
    // Each failure names the state that differs.
    for (const auto& r : renderStates)
        EXPECT_EQ(s.renderStates[r.state], r.value) << "render state " << r.state;
    const struct { DWORD stage; D3DTEXTURESTAGESTATETYPE state; DWORD value; } stageStates[] = {
        {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
        {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {1, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {1, D3DTSS_COLORARG2, D3DTA_CURRENT},
        {1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {1, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
    };
    for (const auto& t : stageStates)
        EXPECT_EQ(s.stageStates[t.stage][t.state], t.value) << "stage " << t.stage << " state " << t.state;
    // Both samplers filter linearly for magnification, minification and mipmaps.
    for (DWORD sampler : {0u, 1u})
        for (D3DSAMPLERSTATETYPE filter : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER})
            EXPECT_EQ(s.samplerStates[sampler][filter], DWORD(D3DTEXF_LINEAR)) << "sampler " << sampler;
    EXPECT_EQ(s.fvf, 0x2D2u);
    // Spot checks of the device material: one channel each of diffuse, ambient, specular and
    // emissive, and the power.
    const D3DMATERIAL9& m = s.material;
    EXPECT_EQ(m.Diffuse.r, 1.0f);
    EXPECT_EQ(m.Ambient.g, 1.0f);
    EXPECT_EQ(m.Specular.b, 0.5f);
    EXPECT_EQ(m.Specular.a, 1.0f);
    EXPECT_EQ(m.Emissive.r, 0.0f);
    EXPECT_EQ(m.Power, 10.0f);

    D3DXMATRIX view, projection, ortho, identity;
    // The default camera: eye 14.5 units along +z looking at the origin with -y as up, and a 4:3
    // perspective from 0.1 to 1000.
    const D3DXVECTOR3 eye(0, 0, 14.5f), at(0, 0, 0), up(0, -1, 0);
    EXPECT_TRUE(SameMatrix(s.view, *D3DXMatrixLookAtLH(&view, &eye, &at, &up)));
    EXPECT_TRUE(SameMatrix(s.projection, *D3DXMatrixPerspectiveFovLH(&projection, 1.0995574f, 4.0f / 3.0f, 0.1f, 1000.0f)));
    // Layer 195 is the screen layer; it carries its own camera and one entry.
    const CPLayerNode* screen = render->GetQueue().FindLayer(195);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetCamera(), nullptr);
    EXPECT_EQ(screen->GetCount(), 1);
    // The screen layers draw in the interface's 1024 x 768 units, here scaled to 800 x 600.
    EXPECT_EQ(screen->GetCamera()->GetViewMatrix(), *D3DXMatrixOrthoOffCenterLH(&ortho, 0, 1024, 768, 0, 0, 1));
    // The projection is identity because the orthographic mapping sits in the view matrix.
    EXPECT_EQ(screen->GetCamera()->GetProjectionMatrix(), *D3DXMatrixIdentity(&identity));
}

// The screen camera fits the interface's 1024 x 768 units into the window, scaled alike on both
// axes and centred: the space's corners land on the window's corners at 4:3, between bars of
// the window's rest at other shapes. A reset takes a new window size.
TEST_F(RenderDeviceTest, TheScreenCameraFitsTheInterfaceIntoTheWindowCentred)
{
    // Scale is the smaller of width/1024 and height/768: at 1280x1024 it is 1.25, giving 960 rows,
    // so the top edge lands at 960/1024 = 0.9375; at 1920x1080 it is 1.40625, giving 1440 columns,
    // so the sides land at 1440/1920 = 0.75.
    const struct { int width, height; float left, top, right, bottom; } cases[] = {
        {1024, 768, -1.0f, 1.0f, 1.0f, -1.0f},
        {800, 600, -1.0f, 1.0f, 1.0f, -1.0f},
        {1280, 1024, -1.0f, 0.9375f, 1.0f, -0.9375f},    // 960 of 1024 rows: bars of 32 above and below
        {1920, 1080, -0.75f, 1.0f, 0.75f, -1.0f},        // 1440 of 1920 columns: bars of 240 at the sides
    };
    ASSERT_TRUE(StartRender());
    for (const auto& c : cases) {
        g_screenWidth = c.width;
        g_screenHeight = c.height;
        // ResetDevice reads the new window size from the globals.
        render->ResetDevice();
        const D3DXMATRIX& view = render->GetQueue().FindLayer(195)->GetCamera()->GetViewMatrix();
        // The interface's top-left and bottom-right corners, carried through the view matrix into
        // the -1..1 space.
        D3DXVECTOR3 topLeft(0, 0, 0), bottomRight(1024, 768, 0), a, b;
        D3DXVec3TransformCoord(&a, &topLeft, &view);
        D3DXVec3TransformCoord(&b, &bottomRight, &view);
        EXPECT_NEAR(a.x, c.left, 1e-6f) << c.width << "x" << c.height;
        EXPECT_NEAR(a.y, c.top, 1e-6f) << c.width << "x" << c.height;
        EXPECT_NEAR(b.x, c.right, 1e-6f) << c.width << "x" << c.height;
        EXPECT_NEAR(b.y, c.bottom, 1e-6f) << c.width << "x" << c.height;
    }
}

// The statistics line's frame rate is counted on the program's clock, not the game's: at a fixed
// frame delta and while the game is paused (delta 0) it reads the frames a real second draws.
TEST_F(RenderDeviceTest, TheStatisticsFrameRateCountsRealTime)
{
    // The fake platform's clock is advanced by hand, so the real time per frame is exact.
    CPFakePlatform platform;
    // Turns on the statistics line the test reads.
    g_statistic = 1;
    ASSERT_TRUE(StartRender());
    // The rate is 1 over the real seconds per frame: 1/0.025 = 40, 1/0.02 = 50, 1/0.1 = 10;
    // counting the game's 0.05 s delta instead would read 20 in the first case.
    const struct { const char* what; float delta; double seconds; const char* rate; } cases[] = {
        {"a fixed delta of 1/20 s, drawn 40 times a second", 0.05f, 0.025, "40.0 FPS"},
        {"paused: the game's time stands still, 50 frames a second", 0.0f, 0.02, "50.0 FPS"},
        {"a slow machine: 10 frames a second at the same delta", 0.05f, 0.1, "10.0 FPS"},
    };
    for (const auto& c : cases) {
        g_frameDelta = c.delta;
        for (int frame = 0; frame < 40; ++frame) {
            platform.Clock().AdvanceSeconds(c.seconds);
            ++g_frameCounter;
            render->Execute();
        }
        EXPECT_NE(render->GetStatisticsText().find(c.rate), std::string::npos)
            << c.what << ": " << render->GetStatisticsText();
    }
    // Puts the globals back so later tests start without statistics and with no frame delta.
    g_statistic = 0;
    g_frameDelta = 0.0f;
}

TEST_F(RenderDeviceTest, FullScreenChoosesOnlyFormatsTheAdapterAccepts)
{
    // Depth 24 counts as 32-bit; when both are accepted X1R5G5B5 is chosen over R5G6B5 and
    // A8R8G8B8 over X8R8G8B8; with only one depth's format accepted the other depth's is used, and
    // with none no device is made.
    const struct {
        std::vector<D3DFORMAT> accepted;
        int                    depth;
        D3DFORMAT              expected;         // D3DFMT_UNKNOWN: no device
    } cases[] = {
        {{D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}, 16, D3DFMT_R5G6B5},
        {{D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}, 32, D3DFMT_X8R8G8B8},
        {{D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}, 24, D3DFMT_X8R8G8B8},
        {{D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}, 16, D3DFMT_X1R5G5B5},
        {{D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}, 32, D3DFMT_A8R8G8B8},
        {{D3DFMT_A1R5G5B5}, 32, D3DFMT_A1R5G5B5},   // no 32-bit format: the 16-bit choice
        {{D3DFMT_A8R8G8B8}, 16, D3DFMT_A8R8G8B8},   // no 16-bit format: the 32-bit one, not a refused one
        {{}, 16, D3DFMT_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << ", formats accepted " << c.accepted.size());
        // The fake backend accepts only these formats for the next start.
        CPD3DBackend::SetAcceptedFormats(c.accepted);
        g_fullScreen = 1;
        g_screenBPP = c.depth;
        // Cleared so the refusal messages checked below come from this case only.
        log.Clear();
        const bool started = StartRender();
        EXPECT_EQ(started, c.expected != D3DFMT_UNKNOWN);
        if (started) {
            const D3DPRESENT_PARAMETERS& pp = render->GetPresentParameters();
            EXPECT_EQ(pp.BackBufferFormat, c.expected);
            EXPECT_FALSE(pp.Windowed);
            EXPECT_EQ(pp.Flags, D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL);
            EXPECT_EQ(pp.BackBufferWidth, 640u);
            // Stopped so the next case can start; a start while running is refused, as the refusal
            // test shows.
            render->Stop();
        } else {
            EXPECT_TRUE(log.Contains("Cannot found backbuffer format"));
            EXPECT_TRUE(log.Contains("DXError if Render\\PRender on line 91"));
            EXPECT_EQ(render->GetDevice(), nullptr);
        }
    }
}

TEST_F(RenderDeviceTest, RefusesToStartWithoutWindowOrDeviceAndWhenRunning)
{
    // With the handle null the start is refused; the handle is put back afterwards for the
    // remaining starts.
    window.SetHandle(nullptr);
    EXPECT_FALSE(StartRender());
    EXPECT_TRUE(log.Contains("no window"));
    EXPECT_EQ(render->GetDevice(), nullptr);
    window.SetHandle(&window);

    const struct { int fullScreen; const char* report; } failures[] = {
        {0, "DXError if Render\\PRender on line 594"}, {1, "DXError if Render\\PRender on line 703"}};
    for (const auto& f : failures) {
        g_fullScreen = f.fullScreen;
        log.Clear();
        // Device creation fails; windowed and full-screen starts report different places, and both
        // also report the common start failure.
        CPD3DBackend::Fail(EPD3DFault::CreateDevice);
        EXPECT_FALSE(StartRender());
        EXPECT_TRUE(log.Contains(f.report)) << f.report;
        EXPECT_TRUE(log.Contains("DXError if Render\\PRender on line 91"));
        EXPECT_FALSE(render->IsRunning());
        EXPECT_EQ(render->GetDevice(), nullptr);
    }

    g_fullScreen = 0;
    // With full screen off again and no fault set, a start succeeds.
    ASSERT_TRUE(StartRender());
    IDirect3DDevice9* device = render->GetDevice();
    EXPECT_FALSE(StartRender());                 // already running: the device stays
    EXPECT_EQ(render->GetDevice(), device);
}

TEST_F(RenderDeviceTest, ShadersAreAvailableFromVersionTwo)
{
    // The threshold is pixel shader 2.0: 1.4 is below it, 2.0 and 3.0 qualify.
    const struct { DWORD version; bool available; } cases[] = {
        {D3DPS_VERSION(1, 4), false}, {D3DPS_VERSION(2, 0), true}, {D3DPS_VERSION(3, 0), true}};
    for (const auto& c : cases) {
        CPD3DBackend::SetPixelShaderVersion(c.version);
        ASSERT_TRUE(StartRender());
        EXPECT_EQ(render->AreShadersAvailable(), c.available) << std::hex << c.version;
        // Stopped so the next version is picked up by a fresh start.
        render->Stop();
    }
}

TEST_F(RenderDeviceTest, StopReleasesTheDevice)
{
    ASSERT_TRUE(StartRender());
    render->Stop();
    EXPECT_EQ(render->GetDevice(), nullptr);
    // Stop also clears the device shared by the device resources, not just the render's own
    // pointer.
    EXPECT_EQ(IPDeviceResource::GetDevice(), nullptr);
    EXPECT_FALSE(render->IsRunning());
    render->Execute();                           // nothing to draw with: no crash
}

TEST_F(RenderDeviceTest, FadeLevelsAndTheQuad)
{
    // Level is value times 256 held to 0..256, NaN reading as 0: 0.5 gives 128. The quad is drawn
    // below 256, and its alpha in these cases is 255 minus the level, not below 0: 255 - 128 = 127
    // = 0x7F, and 255 - 255.5 gives 0.
    const struct { float value; float level; bool quad; D3DCOLOR colour; } cases[] = {
        {-1.0f, 0.0f, true, 0xFF000000},   {0.0f, 0.0f, true, 0xFF000000},
        {0.5f, 128.0f, true, 0x7F000000},  {255.5f / 256.0f, 255.5f, true, 0x00000000},
        {1.0f, 256.0f, false, 0},           {2.0f, 256.0f, false, 0},
        {std::nanf(""), 0.0f, true, 0xFF000000},
    };
    CPD3DBackend::SetPixelShaderVersion(D3DPS_VERSION(1, 4));   // no bloom: the fade is the one quad
    ASSERT_TRUE(StartRender());
    // Before any SetFade the level is 256, the value at which no quad is drawn.
    EXPECT_EQ(render->GetFadeLevel(), 256.0f);
    EXPECT_EQ(render->GetFadeRange(), 256);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        render->SetFade(c.value);
        EXPECT_EQ(render->GetFadeLevel(), c.level);
        // Only this frame's calls are counted.
        ClearCalls();
        render->Execute();
        EXPECT_EQ(CountCalls("DrawPrimitiveUP(5, 2, 28)"), c.quad ? 1 : 0);
        if (c.quad) {
            EXPECT_EQ(render->GetFadeColour(), c.colour);
        }
        // The quad's states are put back for the next frame.
        const SPDeviceState& s = Recorder()->GetState();
        EXPECT_EQ(s.renderStates[D3DRS_ZENABLE], DWORD(D3DZB_TRUE));
        EXPECT_EQ(s.renderStates[D3DRS_LIGHTING], DWORD(TRUE));
        EXPECT_EQ(s.renderStates[D3DRS_ZWRITEENABLE], DWORD(TRUE));
        EXPECT_EQ(s.renderStates[D3DRS_ALPHABLENDENABLE], DWORD(FALSE));
        EXPECT_EQ(s.renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
        EXPECT_EQ(s.stageStates[0][D3DTSS_ALPHAOP], DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(s.fvf, 0x2D2u);
    }
}

TEST_F(RenderDeviceTest, AFrameEnablesItsQueuedLightsAndDropsTheThirtyFirst)
{
    ASSERT_TRUE(StartRender());
    for (int i = 0; i < 31; ++i)
        render->AddLight(PointLight(float(i)));
    // Only 30 lights are queued; the 31st, range 30, is dropped and the last kept has range 29.
    EXPECT_EQ(render->GetLightCount(), 30);
    EXPECT_EQ(render->GetLight(29).Range, 29.0f);

    render->Execute();
    // s is bound by reference, and the checks after the later frames expect it to show those
    // frames' settings.
    const SPDeviceState& s = Recorder()->GetState();
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(s.lightEnabled[i]) << i;
        EXPECT_EQ(s.lights[i].Range, float(i));
    }
    EXPECT_EQ(render->GetLightCount(), 0);       // lights are queued anew every frame

    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    render->AddLight(light);
    render->Execute();
    // One directional light takes slot 0 and every other slot is off.
    EXPECT_TRUE(s.lightEnabled[0]);
    EXPECT_EQ(std::count(std::begin(s.lightEnabled), std::end(s.lightEnabled), true), 1);
    render->Execute();
    // A frame with no queued lights leaves every slot off, so lights never carry over from the
    // frame before.
    EXPECT_EQ(std::count(std::begin(s.lightEnabled), std::end(s.lightEnabled), true), 0);
}

TEST_F(RenderDeviceTest, AFrameIsOneSceneThatEndsInPresent)
{
    ASSERT_TRUE(StartRender());
    ClearCalls();
    render->Execute();
    const std::vector<std::string>& calls = Calls();
    ASSERT_FALSE(calls.empty());
    // The frame begins by testing the cooperative level, before any scene, and ends by presenting.
    EXPECT_EQ(calls.front(), "TestCooperativeLevel()");
    EXPECT_EQ(calls.back(), "Present()");
    EXPECT_EQ(CountCalls("BeginScene()"), 1);
    EXPECT_EQ(CountCalls("EndScene()"), 1);
    EXPECT_EQ(CountCalls("Clear(0, 3, 4.27819008e+09, 1, 0)"), 1);
    // Slot 29, the last of the 30, is switched off once in a frame with no lights queued.
    EXPECT_EQ(CountCalls("LightEnable(29, 0)"), 1);
}

TEST_F(RenderDeviceTest, EveryFrameStartsFromTheDefaultCamera)
{
    ASSERT_TRUE(StartRender());
    render->Execute();                           // the screen camera of layer 195 is left set
    D3DXMATRIX ortho;
    // After a frame the device's view is still the screen camera's orthographic mapping.
    EXPECT_EQ(D3DXMATRIX(Recorder()->GetState().view), *D3DXMatrixOrthoOffCenterLH(&ortho, 0, 1024, 768, 0, 0, 1));

    ClearCalls();
    render->Execute();
    // World, view and projection are set before the scene begins, so layers in front of the
    // first camera never see the screen camera of the previous frame.
    const std::vector<std::string> start = {"TestCooperativeLevel()", "SetTransform(256)", "SetTransform(2)",
                                            "SetTransform(3)", "BeginScene()"};
    ASSERT_GE(Calls().size(), start.size());
    EXPECT_TRUE(std::equal(start.begin(), start.end(), Calls().begin()));
    D3DXMATRIX view;
    const D3DXVECTOR3 eye(0, 0, 14.5f), at(0, 0, 0), up(0, -1, 0);
    // The default view is a static value, the same look-at as the start sets.
    EXPECT_EQ(CPRender::GetDefaultView(), *D3DXMatrixLookAtLH(&view, &eye, &at, &up));
}

TEST_F(RenderDeviceTest, ALostDeviceDrawsNothingAndDropsTheLights)
{
    ASSERT_TRUE(StartRender());
    // Both lost states behave alike.
    for (HRESULT lost : {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET}) {
        CPD3DBackend::SetCooperativeLevel(lost);
        render->AddLight(PointLight());
        ClearCalls();
        render->Execute();
        // A lost device is only tested: no scene, no state, no present.
        EXPECT_EQ(Calls(), std::vector<std::string>{"TestCooperativeLevel()"});
        // The queued light is dropped even though no frame was drawn.
        EXPECT_EQ(render->GetLightCount(), 0);
    }
}

TEST_F(RenderDeviceTest, StaticMeshesAreMadeOncePerNameInManagedBuffers)
{
    ASSERT_TRUE(StartRender());
    const SPVertex box[3] = {{0, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                             {1, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 1, 0, 0, 0},
                             {0, 1, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 1, 0, 0}};
    const uint16_t indices[7] = {0, 1, 2, 2, 1, 0, 1};
    const SPVertex other[1] = {};
    const uint16_t otherIndices[3] = {0, 0, 0};
    ClearCalls();

    // Seven indices make 2 triangles: 7 / 3 rounds down, and the extra index is still kept in the
    // copy.
    SPMesh* mesh = render->GetMeshCache().CreateMesh("Box", box, indices, 3, 7);
    ASSERT_NE(mesh, nullptr);
    // Names are matched regardless of case; the second call returns the first mesh and its data
    // are ignored.
    EXPECT_EQ(render->GetMeshCache().CreateMesh("BOX", other, otherIndices, 1, 3), mesh);
    EXPECT_EQ(mesh->vertexCount, 3);
    EXPECT_EQ(mesh->triangleCount, 2);
    ASSERT_EQ(mesh->vertices.size(), 3u);
    EXPECT_EQ(mesh->vertices[1].u, 1.0f);
    EXPECT_EQ(mesh->indices, std::vector<uint16_t>(indices, indices + 7));
    // 144 bytes over 3 vertices is 48 each, and 14 bytes is 7 two-byte indices; each buffer is
    // created once.
    EXPECT_EQ(CountCalls("CreateVertexBuffer(144, 8, 722, 1)"), 1);
    EXPECT_EQ(CountCalls("CreateIndexBuffer(14, 8, 101, 1)"), 1);
    D3DVERTEXBUFFER_DESC desc = {};
    mesh->vertexBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    void* data = nullptr;
    ASSERT_EQ(mesh->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    // The buffer holds the given vertices unchanged.
    EXPECT_EQ(std::memcmp(data, box, sizeof(box)), 0);
    mesh->vertexBuffer->Unlock();
}

TEST_F(RenderDeviceTest, MeshesThatCannotBeMadeAreRefusedAndNotKept)
{
    ASSERT_TRUE(StartRender());
    const SPVertex vertex[1] = {};
    const uint16_t indices[3] = {0, 0, 0};
    const struct { const char* what; const SPVertex* vertices; const uint16_t* indices; int vertexCount; int indexCount; }
        // 65537 vertices is past the 65536 a 16-bit index can reach.
        refused[] = {
            {"no vertices", nullptr, indices, 1, 3}, {"no indices", vertex, nullptr, 1, 3},
            {"vertex count 0", vertex, indices, 0, 3}, {"index count -3", vertex, indices, 1, -3},
            {"more vertices than 16-bit indices reach", vertex, indices, 65537, 3},
        };
    for (const auto& r : refused) {
        log.Clear();
        EXPECT_EQ(render->GetMeshCache().CreateMesh("bad", r.vertices, r.indices, r.vertexCount, r.indexCount), nullptr) << r.what;
        // Each refusal is logged with the mesh's name.
        EXPECT_TRUE(log.Contains("mesh \"bad\"")) << r.what;
    }
    // Failing to create or to lock either buffer refuses the mesh.
    for (EPD3DFault fault : {EPD3DFault::CreateVertexBuffer, EPD3DFault::CreateIndexBuffer,
                             EPD3DFault::LockVertexBuffer, EPD3DFault::LockIndexBuffer}) {
        CPD3DBackend::Fail(fault);
        EXPECT_EQ(render->GetMeshCache().CreateMesh("unlucky", vertex, indices, 1, 3), nullptr) << int(fault);
    }
    EXPECT_NE(render->GetMeshCache().CreateMesh("unlucky", vertex, indices, 1, 3), nullptr);  // not kept: made now

    // Arrays handed over: a new mesh keeps them, a known name or a refusal leaves them.
    std::vector<SPVertex> given(2);
    given[1].u = 0.5f;
    std::vector<uint16_t> order = {0, 1, 1};
    CPD3DBackend::Fail(EPD3DFault::LockIndexBuffer);
    // The index lock fails, so the handed vectors must come back untouched.
    EXPECT_EQ(render->GetMeshCache().CreateMesh("handed", std::move(given), std::move(order)), nullptr);
    // The test relies on a refusal not moving from the vectors.
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(order, (std::vector<uint16_t>{0, 1, 1}));
    SPMesh* handed = render->GetMeshCache().CreateMesh("handed", std::move(given), std::move(order));
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->vertices.size(), 2u);
    EXPECT_EQ(handed->vertices[1].u, 0.5f);
    EXPECT_EQ(handed->triangleCount, 1);
    std::vector<SPVertex> again(1);
    std::vector<uint16_t> againOrder = {0, 0, 0};
    // A known name, in any case, returns the kept mesh and leaves the new vectors as they were.
    EXPECT_EQ(render->GetMeshCache().CreateMesh("HANDED", std::move(again), std::move(againOrder)), handed);
    EXPECT_EQ(again.size(), 1u);
}

} // namespace
