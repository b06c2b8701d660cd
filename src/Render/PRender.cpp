#include "Render/PRender.h"

#include "Render/IPDeviceResource.h"
#include "Render/animation/PAnimatedObject.h"
#include "Render/PDeviceStates.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/PScreenSpace.h"
#include "Render/SPScreenVertex.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "base/PLog.h"
#include "platform/IPAppWindow.h"
#include "platform/IPPlatform.h"
#include "platform/PDXError.h"
#include "platform/d3d/PStatFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* const kSource = "Render\\PRender";
constexpr int kLineStart = 91;                   // the lines of the DirectX error reports
constexpr int kLineWindowed = 594;
constexpr int kLineFullScreen = 703;
constexpr int kLineDrawBatch = 337;

constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr DWORD    kClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
const char* const  kShadowEffect = "shad.fx";
constexpr D3DCOLOR kStatisticsColour = 0xFF0000FF;
// The statistics line's top left in the interface's units: the corner the mission's display
// leaves free at any window size (its panels stand along the bottom, along the top from 442
// units across, and its checkpoint banner from 312 across). Its pale backing makes the blue
// text read on any scene.
constexpr float    kStatisticsLeft = 16.0f;
constexpr float    kStatisticsTop = 16.0f;
constexpr D3DCOLOR kStatisticsBacking = 0xD8FFFFFF;
constexpr LONG     kStatisticsMargin = 3;        // pixels of backing round the text

// The statistics font's height in pixels: 16 of the interface's units (two pixels a glyph dot
// at 1024 x 768), in whole dots so the glyphs stay sharp, at least one.
int StatisticsFontHeight()
{
    const long dots = std::lround(2.0f * CPScreenSpace::Current().GetScale());
    return CPStatFont::kCellHeight * int(std::max(1L, dots));
}

// Full-screen back-buffer candidates, best first.
const D3DFORMAT k16BitFormats[] = {D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};
const D3DFORMAT k32BitFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};

// The native window of the kernel; null when there is none.
void* KernelWindow()
{
    CPKernel* kernel = CPKernel::GetInstance();
    IPAppWindow* window = kernel ? kernel->GetWindow() : nullptr;
    return window ? window->GetNativeHandle() : nullptr;
}

} // namespace

CPRender::CPRender() = default;

CPRender::~CPRender()
{
    m_renderBlock.Reset();
    m_blocksToBatch.clear();
    m_queue.Clear();
    m_shadowMaterial.Reset();
    m_meshCache.Clear();
    ReleaseDevice();
}

D3DXMATRIX CPRender::GetDefaultView()
{
    const D3DXVECTOR3 eye(0.0f, 0.0f, 14.5f), at(0.0f, 0.0f, 0.0f), up(0.0f, -1.0f, 0.0f);
    D3DXMATRIX view;
    return *D3DXMatrixLookAtLH(&view, &eye, &at, &up);
}

D3DXMATRIX CPRender::GetDefaultProjection()
{
    D3DXMATRIX projection;
    return *D3DXMatrixPerspectiveFovLH(&projection, 1.0995574f, 4.0f / 3.0f, 0.1f, 1000.0f);
}

// ---- start and stop -------------------------------------------------------------------------

bool CPRender::Start()
{
    if (IsRunning())
        return false;
    m_drawCalls = m_triangles = 0;
    GetLog().Printf(EPLogLevel::Report, EPLogTag::Render, "Инициализация рендеринга");
    if (!KernelWindow()) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Render, "Render: no window to draw in, the device is not created");
        return false;
    }
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_d3d)
        return false;
    const HRESULT hr = CreateDevice();
    if (FAILED(hr)) {
        LogDXError(kSource, kLineStart, hr);
        ReleaseDevice();
        return false;
    }
    CreateStatisticsFont();
    m_framesCounted = 0.0f;
    m_rateStart = GetClockSeconds();
    m_rateFrames = 0;
    m_frameRate = 0.0f;
    char mode[48];
    std::snprintf(mode, sizeof(mode), "%dx%dx%d", g_screenWidth, g_screenHeight, g_screenBPP);
    m_modeText = mode;
    m_blocksToBatch.clear();                     // a block of an earlier start is not batched
    m_renderBlock = new CPRenderBlock(this);
    m_renderBlock->Init(false, 0, 0);             // without buffers batches are skipped, not fatal
    SetupDeviceState();
    D3DCAPS9 caps = {};
    m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    m_shadersAvailable = caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);   // bloom starts here with them
    if (m_shadersAvailable)
        m_bloom.Init(m_device);                  // a failure is logged and leaves the bloom off
    if (CPMaterialManager* materials = CPMaterialManager::GetInstance())
        m_shadowMaterial = materials->GetMaterial(kShadowLayer, kShadowEffect, {});
    return IPTask::Start();
}

// Bold, 16 units of the interface high, the default face. Without it the statistics are simply
// not drawn.
void CPRender::CreateStatisticsFont()
{
    D3DXFONT_DESCA font = {};
    font.Height = StatisticsFontHeight();
    font.Weight = 700;
    font.Quality = 2;
    font.PitchAndFamily = 1;
    m_fontHeight = font.Height;
    D3DXCreateFontIndirectA(m_device, &font, &m_font);
}

// A window of another size wants the font at another height.
void CPRender::FitStatisticsFont()
{
    if (!m_font || m_fontHeight == StatisticsFontHeight())
        return;
    m_font->Release();
    m_font = nullptr;
    CreateStatisticsFont();
}

void CPRender::Stop()
{
    ReleaseDevice();
    IPTask::Stop();
}

void CPRender::ReleaseDevice()
{
    m_bloom.Release();
    if (m_font)
        m_font->Release();
    if (IPDeviceResource::GetDevice() == m_device)
        IPDeviceResource::SetDevice(nullptr);
    if (m_device)
        m_device->Release();
    if (m_d3d)
        m_d3d->Release();
    m_font = nullptr;
    m_device = nullptr;
    m_d3d = nullptr;
}

HRESULT CPRender::ChooseFullScreenFormat(D3DFORMAT& format) const
{
    auto firstAccepted = [this](const auto& candidates) {
        for (D3DFORMAT candidate : candidates)
            if (SUCCEEDED(m_d3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, candidate, candidate, FALSE)))
                return candidate;
        return D3DFMT_UNKNOWN;
    };
    D3DFORMAT format16 = firstAccepted(k16BitFormats);
    D3DFORMAT format32 = firstAccepted(k32BitFormats);
    if (format16 == D3DFMT_UNKNOWN && format32 == D3DFMT_UNKNOWN) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Render, "Cannot found backbuffer format\n");
        return E_FAIL;
    }
    // Each depth falls back to the other's choice, never to a format the adapter refused.
    if (format16 == D3DFMT_UNKNOWN)
        format16 = format32;
    if (format32 == D3DFMT_UNKNOWN)
        format32 = format16;
    format = g_screenBPP == 16 ? format16 : format32;
    return S_OK;
}

HRESULT CPRender::CreateDevice()
{
    D3DPRESENT_PARAMETERS& pp = m_presentParameters;
    std::memset(&pp, 0, sizeof(pp));
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferWidth = UINT(g_screenWidth);
    pp.BackBufferHeight = UINT(g_screenHeight);
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    pp.hDeviceWindow = KernelWindow();
    const bool windowed = g_fullScreen == 0;
    if (windowed) {
        pp.Windowed = TRUE;
        pp.BackBufferFormat = D3DFMT_UNKNOWN;    // the desktop's
    } else {
        const HRESULT chosen = ChooseFullScreenFormat(pp.BackBufferFormat);
        if (FAILED(chosen))
            return chosen;
        pp.Windowed = FALSE;
        pp.MultiSampleType = D3DMULTISAMPLE_NONE;
        pp.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
        pp.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    }
    const HRESULT hr = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, pp.hDeviceWindow, m_creationFlags,
                                           &pp, &m_device);
    if (FAILED(hr))
        return LogDXError(kSource, windowed ? kLineWindowed : kLineFullScreen, hr);
    IPDeviceResource::SetDevice(m_device);
    ShowBlackFrame();
    return hr;
}

void CPRender::ShowBlackFrame()
{
    m_device->BeginScene();
    m_device->Clear(0, nullptr, kClearFlags, kBlack, 1.0f, 0);
    m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

void CPRender::SetupDeviceState()
{
    const D3DXMATRIX view = GetDefaultView();
    const D3DXMATRIX projection = GetDefaultProjection();
    m_device->SetTransform(D3DTS_VIEW, &view);
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
    ApplySteps(m_device, {
        SS(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), SS(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR),
        SS(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR), SS(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR),
        SS(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), SS(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR),
        TS(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE), TS(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
        TS(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), TS(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
        TS(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
        RS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL), RS(D3DRS_DITHERENABLE, FALSE), RS(D3DRS_CLIPPING, TRUE),
        RS(D3DRS_CULLMODE, D3DCULL_CCW), RS(D3DRS_AMBIENT, 0xFF787878),
        FVF(kVertexFvf),
        TS(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE), TS(1, D3DTSS_COLORARG1, D3DTA_TEXTURE),
        TS(1, D3DTSS_COLORARG2, D3DTA_CURRENT), TS(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
        TS(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT),
    });
    D3DMATERIAL9 material = {};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
    material.Power = 10.0f;
    m_device->SetMaterial(&material);
    ApplySteps(m_device, {RS(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL),
                          RS(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL),
                          RS(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL)});
    // Layers from 195 on draw in the interface's units, y downwards: its 1024 x 768 space
    // scaled to the window and centred (at 1024 x 768 the pixels themselves).
    const CPScreenSpace space = CPScreenSpace::Current();
    CPPtr<CPBaseCamera> screen(new CPBaseCamera);
    D3DXMATRIX ortho;
    screen->SetMatrix(*D3DXMatrixOrthoOffCenterLH(&ortho, space.GetLeft(), space.GetRight(), space.GetBottom(),
                                                  space.GetTop(), 0.0f, 1.0f));
    m_queue.SetLayerCamera(kScreenLayer, screen);
}

// ---- reset ----------------------------------------------------------------------------------

void CPRender::ResetDevice()
{
    IPDeviceResource::NotifyLostDevice();
    if (!m_device)
        return;
    if (m_font)
        m_font->OnLostDevice();
    if (m_shadersAvailable)
        m_bloom.Release();                       // its targets are default-pool objects
    if (FAILED(m_device->Reset(&m_presentParameters))) {
        EndRenderBlockFrame();
        m_lightCount = 0;
        return;
    }
    IPDeviceResource::NotifyResetDevice();
    if (m_font)
        m_font->OnResetDevice();
    FitStatisticsFont();
    SetupDeviceState();
    if (m_shadersAvailable)
        m_bloom.Init(m_device);                  // at the new back-buffer size
}

// ---- lights, fade, meshes -------------------------------------------------------------------

void CPRender::AddLight(const D3DLIGHT9& light)
{
    if (m_lightCount < kMaxLights)
        m_lights[m_lightCount++] = light;
}

void CPRender::SetFade(float value)
{
    value = value > 0.0f ? std::min(value, 1.0f) : 0.0f;   // not a number: 0
    m_fadeLevel = float(m_fadeRange) * value;
}

D3DCOLOR CPRender::GetFadeColour() const { return D3DCOLOR(std::max(0, int(255.0f - m_fadeLevel))) << 24; }

// ---- the frame ------------------------------------------------------------------------------

namespace {
IPFrameObserver* g_frameObserver = nullptr;
} // namespace

void CPRender::SetFrameObserver(IPFrameObserver* observer) { g_frameObserver = observer; }
IPFrameObserver* CPRender::GetFrameObserver() { return g_frameObserver; }

void CPRender::QueueForBatching(CPRenderBlock* block)
{
    if (block)
        m_blocksToBatch.emplace_back(block);
}

void CPRender::EndRenderBlockFrame()
{
    if (m_renderBlock)
        m_renderBlock->EndFrame();
}

void CPRender::Execute()
{
    if (!m_device) {
        CPAnimatedObject::AdvanceWaiting();      // animations end and report undrawn too
        return;
    }
    BatchQueuedBlocks();
    CPAnimatedObject::AdvanceWaiting();          // those drawn just now have taken this step
    if (FAILED(m_device->TestCooperativeLevel())) {
        EndRenderBlockFrame();                   // lost: the reset comes from the window
        m_lightCount = 0;
        return;
    }
    SetFrameTransforms();
    if (m_renderBlock)
        m_renderBlock->BeginFrame();
    CountFrame();
    m_device->BeginScene();
    m_device->Clear(0, nullptr, kClearFlags, kBlack, 1.0f, 0);
    EnableLights();
    DrawLayers();
    DrawStatistics();
    m_lightCount = 0;
    if (m_fadeLevel < float(m_fadeRange))
        DrawFadeQuad();
    m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);   // a loss shows at the next frame
    EndRenderBlockFrame();
    m_counts.batchDraws = m_drawCalls;
    m_counts.batchTriangles = m_triangles;
    if (g_frameObserver)
        g_frameObserver->OnFrameDrawn(m_counts);
}

void CPRender::BatchQueuedBlocks()
{
    for (const CPPtr<CPRenderBlock>& block : m_blocksToBatch)
        block->BatchFrame();
    m_blocksToBatch.clear();
}

void CPRender::SetFrameTransforms()
{
    const D3DXMATRIX world = D3DXMATRIX::Identity();
    const D3DXMATRIX view = GetDefaultView();
    const D3DXMATRIX projection = GetDefaultProjection();
    m_device->SetTransform(D3DTS_WORLD, &world);
    m_device->SetTransform(D3DTS_VIEW, &view);
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
    m_worldDirty = false;
}

void CPRender::CountFrame()
{
    m_drawCalls = m_triangles = 0;
    m_counts = SPFrameCounts();
    ClearStreamCache();
    m_framesCounted += 1.0f;
    MeasureFrameRate();
}

// The frames drawn over at least kRateSpan seconds of the program's clock. The game's clock
// would not do: it stands still while the game is paused and advances by the fixed delta of
// automated runs whatever the real speed. A clock that went back (the millisecond clock
// wrapping) starts the span afresh.
void CPRender::MeasureFrameRate()
{
    ++m_rateFrames;
    const double now = GetClockSeconds();
    const double span = now - m_rateStart;
    if (span >= kRateSpan)
        m_frameRate = float(double(m_rateFrames) / span);
    if (span >= kRateSpan || span < 0.0) {
        m_rateStart = now;
        m_rateFrames = 0;
    }
}

void CPRender::EnableLights()
{
    for (int i = 0; i < kMaxLights; ++i) {
        if (i < m_lightCount)
            m_device->SetLight(DWORD(i), &m_lights[i]);
        m_device->LightEnable(DWORD(i), i < m_lightCount ? TRUE : FALSE);
    }
}

// The first screen layer (key 195 or more), drawn or not, is the bloom post-process's place in
// the frame, over what the world layers drew; bloom binds streams of its own, so the stream
// cache starts afresh there.
void CPRender::DrawLayers()
{
    bool bloomDone = false;
    for (auto& [key, layer] : m_queue.GetLayers()) {
        if (!bloomDone && key >= kScreenLayer) {
            if (m_shadersAvailable) {
                m_bloom.Capture();
                m_bloom.Apply();
            }
            ClearStreamCache();
            bloomDone = true;
        }
        DrawLayer(layer);
    }
}

void CPRender::DrawLayer(CPLayerNode& layer)
{
    if (layer.GetCount() < 1)
        return;
    if (CPBaseCamera* camera = layer.GetCamera()) {
        m_device->SetTransform(D3DTS_VIEW, &camera->GetViewMatrix());
        m_device->SetTransform(D3DTS_PROJECTION, &camera->GetProjectionMatrix());
    }
    if (layer.HasMatrix())
        m_device->SetTransform(D3DTS_WORLD, &layer.GetMatrix());
    layer.SetLastFrame(int32_t(g_frameCounter));
    // The effects that write depth first, then those that blend over what lies behind them.
    CPLayerNode::EffectNodes& nodes = layer.GetEffectNodes();
    for (const bool blended : {false, true}) {
        for (auto it = nodes.begin(); it != nodes.end();) {
            CPEffectNode& node = it->second;
            if ((node.GetEffect() && node.GetEffect()->IsBlended()) != blended) {
                ++it;
                continue;
            }
            if (node.GetCount() >= 1)
                DrawEffectNode(layer, node);
            else if (node.IsIdle(g_frameCounter)) {
                it = nodes.erase(it);
                continue;
            }
            ++it;
        }
    }
}

// The texture nodes are walked even when the effect cannot begin (or has no compiled effect),
// so that their items are emptied every frame and idle nodes still leave.
void CPRender::DrawEffectNode(CPLayerNode& layer, CPEffectNode& node)
{
    CPEffect* effect = node.GetEffect();
    ID3DXEffect* fx = effect->GetEffect();
    UINT passes = 0;
    const bool begun = fx && SUCCEEDED(fx->Begin(&passes, 0));
    if (begun)
        node.SetLastFrame(int32_t(g_frameCounter));
    CPEffectNode::TextureNodes& textures = node.GetTextureNodes();
    for (auto it = textures.begin(); it != textures.end();) {
        CPTextureNode& textureNode = it->second;
        CPMaterial* material = textureNode.GetMaterial();
        if (material->GetItems().empty()) {
            if (textureNode.IsIdle(g_frameCounter)) {
                textureNode.Unregister();
                it = textures.erase(it);
                node.AddCount(-1);
                layer.AddCount(-1);
                continue;
            }
        } else {
            if (begun) {
                effect->SetTextures(textureNode.GetTextureBlock());
                textureNode.SetLastFrame(int32_t(g_frameCounter));
                CountGroup(material->GetItems());
                for (const CPIVBlock* item : material->GetItems())
                    DrawItem(layer, *fx, passes, *item);
            }
            material->ClearItems();
        }
        ++it;
    }
    if (begun)
        fx->End();
}

void CPRender::CountGroup(const std::vector<CPIVBlock*>& items)
{
    m_counts.groups += 1;
    for (const CPIVBlock* item : items)
        if (item->IsBatched() && item->GetIndexCount() >= 3) {
            m_counts.batchGroups += 1;
            return;
        }
}

void CPRender::DrawItem(const CPLayerNode& layer, ID3DXEffect& fx, UINT passes, const CPIVBlock& item)
{
    if (!item.IsBatched())
        return;
    if (item.GetVertexCount() > 0)
        DrawBatch(layer, fx, passes, item);
    if (item.GetDrawList().empty())
        return;
    for (UINT pass = 0; pass < passes; ++pass) {
        if (FAILED(fx.BeginPass(pass)))
            continue;
        for (const CPPtr<CPDrawable>& drawable : item.GetDrawList())
            DrawInstance(layer, *drawable);
        fx.EndPass();
    }
}

// One indexed draw per pass over the material's whole range of the shared buffers.
void CPRender::DrawBatch(const CPLayerNode& layer, ID3DXEffect& fx, UINT passes, const CPIVBlock& item)
{
    const UINT primitives = UINT(item.GetIndexCount() / 3);
    if (primitives == 0)
        return;
    if (m_worldDirty) {
        const D3DXMATRIX world = layer.HasMatrix() ? layer.GetMatrix() : D3DXMATRIX::Identity();
        m_device->SetTransform(D3DTS_WORLD, &world);
        m_worldDirty = false;
    }
    BindStream(item.GetVertexBuffer(), item.GetIndexBuffer());
    for (UINT pass = 0; pass < passes; ++pass) {
        if (FAILED(fx.BeginPass(pass)))
            continue;
        m_drawCalls += 1;
        m_triangles += int32_t(primitives);
        const HRESULT hr = m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(item.GetVertexStart()),
                                                          UINT(item.GetVertexCount()), UINT(item.GetIndexStart()),
                                                          primitives);
        if (FAILED(hr))
            LogDXError(kSource, kLineDrawBatch, hr);
        fx.EndPass();
    }
}

void CPRender::DrawInstance(const CPLayerNode& layer, const CPDrawable& drawable)
{
    m_worldDirty = true;
    const SPMesh* mesh = drawable.GetInstanceMesh();
    if (!mesh)
        return;
    const D3DXMATRIX world = layer.HasMatrix() ? drawable.GetWorldMatrix() * layer.GetMatrix()
                                               : drawable.GetWorldMatrix();
    m_device->SetTransform(D3DTS_WORLD, &world);
    BindStream(mesh->vertexBuffer, mesh->indexBuffer);
    m_counts.instanceDraws += 1;
    m_counts.instanceTriangles += int32_t(mesh->triangleCount);
    m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(mesh->vertexCount), 0, UINT(mesh->triangleCount));
}

void CPRender::BindStream(IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices)
{
    if (vertices == m_streamVertices && indices == m_streamIndices)
        return;
    m_device->SetStreamSource(0, vertices, 0, sizeof(SPVertex));
    m_device->SetIndices(indices);
    m_streamVertices = vertices;
    m_streamIndices = indices;
}

void CPRender::ClearStreamCache()
{
    m_streamVertices = nullptr;
    m_streamIndices = nullptr;
}

// The lines show the mode, the frames per second of real time and the batched draws and
// triangles of this frame, on their backing.
void CPRender::DrawStatistics()
{
    if (g_statistic == 0 || !m_font)
        return;
    char text[100];
    std::snprintf(text, sizeof(text), "%s\n%.1f FPS\n%d DRAWS\n%d TRIANGLES", m_modeText.c_str(),
                  double(m_frameRate), int(m_drawCalls), int(m_triangles));
    m_statisticsText = text;
    const CPScreenSpace space = CPScreenSpace::Current();
    RECT rect = {LONG(std::lround(space.ToPixelsX(kStatisticsLeft))), LONG(std::lround(space.ToPixelsY(kStatisticsTop))),
                 LONG(g_screenWidth), LONG(g_screenHeight)};
    m_font->DrawTextA(nullptr, text, -1, &rect, DT_TOP | DT_LEFT | DT_CALCRECT, kStatisticsColour);
    DrawScreenQuad(float(rect.left - kStatisticsMargin) - 0.5f, float(rect.top - kStatisticsMargin) - 0.5f,
                   float(rect.right + kStatisticsMargin) - 0.5f, float(rect.bottom + kStatisticsMargin) - 0.5f,
                   kStatisticsBacking);
    m_font->DrawTextA(nullptr, text, -1, &rect, DT_TOP | DT_LEFT, kStatisticsColour);
}

void CPRender::DrawFadeQuad()
{
    const float w = float(g_screenWidth), h = float(g_screenHeight);
    DrawScreenQuad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, GetFadeColour());
}

// A quad of one colour in window pixels, blended by its alpha over what is drawn; the states
// after it are those the frame draws with.
void CPRender::DrawScreenQuad(float left, float top, float right, float bottom, D3DCOLOR c)
{
    const SPScreenVertex quad[4] = {
        {right, top, 1.0f, 1.0f, c, 1.0f, 0.0f},
        {right, bottom, 1.0f, 1.0f, c, 1.0f, 1.0f},
        {left, top, 1.0f, 1.0f, c, 0.0f, 0.0f},
        {left, bottom, 1.0f, 1.0f, c, 0.0f, 1.0f},
    };
    ApplySteps(m_device, {
        TS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2), RS(D3DRS_ZENABLE, D3DZB_FALSE), RS(D3DRS_LIGHTING, FALSE),
        RS(D3DRS_ZWRITEENABLE, FALSE), FVF(kScreenFvf), TS(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2),
        RS(D3DRS_CULLMODE, D3DCULL_NONE), RS(D3DRS_ALPHABLENDENABLE, TRUE), RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
        RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
    });
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SPScreenVertex));
    ApplySteps(m_device, {
        RS(D3DRS_ZENABLE, D3DZB_TRUE), RS(D3DRS_LIGHTING, TRUE), RS(D3DRS_ZWRITEENABLE, TRUE), FVF(kVertexFvf),
        TS(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE), TS(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
        RS(D3DRS_ALPHABLENDENABLE, FALSE), RS(D3DRS_CULLMODE, D3DCULL_CCW),
    });
}
