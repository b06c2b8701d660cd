/*
 * Implements a Direct3D 9 device that keeps its fixed-function state in one SPDeviceState, checks
 * call arguments, and forwards the real work (clears, draws, presents, buffer, texture and shader
 * creation) to Backend* methods. Most setters and creation calls first append a text trace of the
 * call when recording is on. Bound buffers, textures, the shader and the surfaces are held through
 * Set/Get holders and are dropped on the final Release, on Reset and when defaults are restored.
 * The device deletes itself only when its own reference count is zero and no registered resource
 * remains, so resources can outlive the application's last Release. Changes that matter to
 * lighting bump m_lightingSerial.
 */
#include "platform/d3d/PDevice9.h"

#include "base/PLog.h"
#include "platform/d3d/PD3DBackend.h"
#include "platform/d3d/PIndexBuffer9.h"
#include "platform/d3d/PPixelShader9.h"
#include "platform/d3d/PSurface9.h"
#include "platform/d3d/PTexture9.h"
#include "platform/d3d/PVertexBuffer9.h"
#include "platform/math/PD3DXMatrix.h"

#include <cstdio>
#include <cstring>

namespace {

// This is the largest side, in texels, that CreateTexture accepts.
constexpr UINT kMaxTextureSize = 8192;

DWORD FloatBits(float value)
{
    // Render states hold floats as their raw bit pattern in a DWORD; memcpy copies those bits, so
    // 1.0f becomes 0x3F800000.
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

D3DMATRIX* TransformSlot(SPDeviceState& state, D3DTRANSFORMSTATETYPE type)
{
    // Any transform type other than world, view and projection gives null, which StoreState and
    // LoadState turn into D3DERR_INVALIDCALL.
    switch (type) {
    case D3DTS_WORLD:      return &state.world;
    case D3DTS_VIEW:       return &state.view;
    case D3DTS_PROJECTION: return &state.projection;
    default:               return nullptr;
    }
}

DWORD* RenderStateSlot(SPDeviceState& state, D3DRENDERSTATETYPE type)
{
    // Range checks here and in the slot helpers below turn out-of-range enum values into null
    // instead of indexes past the arrays.
    return type < kD3DRenderStateCount ? &state.renderStates[type] : nullptr;
}

DWORD* SamplerSlot(SPDeviceState& state, DWORD sampler, D3DSAMPLERSTATETYPE type)
{
    return sampler < kD3DTextureStages && type < kD3DSamplerStateCount ? &state.samplerStates[sampler][type] : nullptr;
}

DWORD* StageSlot(SPDeviceState& state, DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    return stage < kD3DTextureStages && type < kD3DStageStateCount ? &state.stageStates[stage][type] : nullptr;
}

D3DLIGHT9* LightSlot(SPDeviceState& state, DWORD index)
{
    return index < kD3DMaxLights ? &state.lights[index] : nullptr;
}

// A state write or read: D3DERR_INVALIDCALL when the slot does not exist or the caller's
// pointer is null.
template <class T> HRESULT StoreState(T* slot, const T* value)
{
    if (!slot || !value)
        return D3DERR_INVALIDCALL;
    *slot = *value;
    return D3D_OK;
}

template <class T> HRESULT LoadState(const T* slot, T* out)
{
    if (!slot || !out)
        return D3DERR_INVALIDCALL;
    *out = *slot;
    return D3D_OK;
}

bool IsInside(const RECT& r, UINT width, UINT height)
{
    // A rectangle fits only if it is non-empty and lies wholly inside, with right and bottom
    // exclusive. For example, {0,0,640,480} fits a 640x480 surface and {0,0,641,480} does not.
    // Because left and top are checked to be at least 0 and below right and bottom, the UINT casts
    // never see negative values.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           UINT(r.right) <= width && UINT(r.bottom) <= height;
}

} // namespace

// Returns the vertex count of a draw. Lists use a fixed number of vertices per primitive, while
// strips and fans share them; for example, 4 triangles take 12 vertices as a list and 6 as a
// strip. Zero primitives or an unknown type give 0, which CheckDraw rejects.
UINT CountPrimitiveVertices(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    if (primitiveCount == 0)
        return 0;
    switch (type) {
    case D3DPT_POINTLIST:     return primitiveCount;
    case D3DPT_LINELIST:      return primitiveCount * 2;
    case D3DPT_LINESTRIP:     return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:  return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:   return primitiveCount + 2;
    default:                  return 0;
    }
}

SPDeviceState SPDeviceState::Defaults()
{
    SPDeviceState s;
    // Starting from all zero means only the non-zero defaults need setting. Every other render,
    // stage and sampler state, the material and all light enables stay 0.
    std::memset(&s, 0, sizeof(s));
    DWORD* rs = s.renderStates;
    rs[D3DRS_ZENABLE] = D3DZB_TRUE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Float-valued render states are stored by their bit pattern.
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    for (DWORD stage = 0; stage < kD3DTextureStages; ++stage) {
        DWORD* ts = s.stageStates[stage];
        // Only stage 0 is active by default: it multiplies the texture by the current colour and
        // takes alpha from the texture. Every later stage is disabled.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Each stage reads the texture-coordinate set of its own index.
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        DWORD* ss = s.samplerStates[stage];
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
    s.world = s.view = s.projection = D3DXMATRIX::Identity();
    for (D3DLIGHT9& light : s.lights) {                 // the platform's default light
        // Every light starts as white directional along +z, but stays off because all light
        // enables are zero.
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        light.Direction = {0.0f, 0.0f, 1.0f};
    }
    return s;
}

CPDevice9::CPDevice9(const D3DPRESENT_PARAMETERS& pp, bool recordCalls)
    : m_params(pp), m_state(SPDeviceState::Defaults()), m_recordCalls(recordCalls)
{
    // The surfaces must exist before RestoreDefaults, which binds them and sets ZENABLE by whether
    // a depth buffer exists.
    MakeDeviceSurfaces();
    RestoreDefaults();
}

CPDevice9::~CPDevice9() = default;

// Builds one trace line, such as SetRenderState(7, 1); an empty argument list gives Name().
// Numbers are printed with %.9g.
std::string CPDevice9::FormatCall(const char* name, std::initializer_list<double> args)
{
    std::string text = name;
    text += '(';
    bool first = true;
    for (double arg : args) {
        char number[32];
        std::snprintf(number, sizeof(number), "%s%.9g", first ? "" : ", ", arg);
        text += number;
        first = false;
    }
    text += ')';
    return text;
}

void CPDevice9::Record(const char* name, std::initializer_list<double> args)
{
    // Nothing is stored unless the device was created with call recording on.
    if (m_recordCalls)
        m_calls.push_back(FormatCall(name, args));
}

// ---- lifetime -------------------------------------------------------------------------------

ULONG CPDevice9::AddRef() { return ++m_refs; }

// A Release at zero returns 0 without effect. The last reference drops every binding while
// m_releasing is set, which keeps UnregisterResource from deleting the device in the middle of
// that loop; one DeleteIfUnused then decides.
ULONG CPDevice9::Release()
{
    if (m_refs == 0)
        return 0;
    if (--m_refs > 0)
        return m_refs;
    m_releasing = true;
    DropBindings();
    m_releasing = false;
    DeleteIfUnused();
    return 0;
}

void CPDevice9::RegisterResource(CPResource9* resource) { m_resources.insert(resource); }

// Resources call this when they go away. Once the application has released the device, the last
// resource to leave deletes it, unless this happens during the binding drop in Release.
void CPDevice9::UnregisterResource(CPResource9* resource)
{
    m_resources.erase(resource);
    if (!m_releasing)
        DeleteIfUnused();
}

void CPDevice9::DeleteIfUnused()
{
    if (m_refs == 0 && m_resources.empty())
        delete this;
}

void CPDevice9::DropBindings()
{
    m_stream.Set(nullptr);
    m_indices.Set(nullptr);
    for (auto& texture : m_textures)
        texture.Set(nullptr);
    m_pixelShader.Set(nullptr);
    m_renderTarget.Set(nullptr);
    m_depthSurface.Set(nullptr);
}

void CPDevice9::MakeDeviceSurfaces()
{
    // An unknown back-buffer format is stored as X8R8G8B8 in m_params, and Reset reports it back
    // from there.
    if (m_params.BackBufferFormat == D3DFMT_UNKNOWN)
        m_params.BackBufferFormat = D3DFMT_X8R8G8B8;
    const D3DSURFACE_DESC back = {m_params.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET,
                                  D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0,
                                  m_params.BackBufferWidth, m_params.BackBufferHeight};
    // Existing surface objects are kept and only re-described, so the same back-buffer object
    // survives a Reset with the new size and format.
    if (!m_backBuffer)
        m_backBuffer.reset(new CPSurface9(back));
    m_backBuffer->SetDesc(back);
    // Without an automatic depth stencil, any earlier depth buffer is destroyed.
    if (!m_params.EnableAutoDepthStencil) {
        m_depthBuffer.reset();
        return;
    }
    D3DSURFACE_DESC depth = back;
    depth.Format = m_params.AutoDepthStencilFormat;
    depth.Usage = D3DUSAGE_DEPTHSTENCIL;
    if (!m_depthBuffer)
        m_depthBuffer.reset(new CPSurface9(depth));
    m_depthBuffer->SetDesc(depth);
}

void CPDevice9::RestoreDefaults()
{
    m_state = SPDeviceState::Defaults();
    // The lighting serial moves because lights, enables and the view all return to their defaults.
    ++m_lightingSerial;
    m_state.renderStates[D3DRS_ZENABLE] = m_depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
    // Bindings are dropped before the back buffer and the depth buffer are bound again as target
    // and depth surface; the depth surface is null when there is no depth buffer.
    DropBindings();
    m_renderTarget.Set(m_backBuffer.get());
    m_depthSurface.Set(m_depthBuffer.get());
    m_inScene = false;
}

// ---- frame ----------------------------------------------------------------------------------

HRESULT CPDevice9::TestCooperativeLevel()
{
    // Reports whatever cooperative level the backend currently holds.
    Record("TestCooperativeLevel", {});
    return CPD3DBackend::GetCooperativeLevel();
}

HRESULT CPDevice9::Reset(D3DPRESENT_PARAMETERS* pp)
{
    Record("Reset", {});
    if (!pp)
        return D3DERR_INVALIDCALL;
    // Reset is refused while the backend reports the device as lost.
    if (CPD3DBackend::GetCooperativeLevel() == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    // A fault armed for Reset is taken first. Then each default-pool resource the application
    // still holds makes Reset fail, counting the back and depth buffers; one held render-target
    // texture, for example, logs a count of 1.
    HRESULT result = CPD3DBackend::TakeFault(EPD3DFault::Reset);
    int held = (m_backBuffer->IsHeldByApplication() ? 1 : 0) +
               (m_depthBuffer && m_depthBuffer->IsHeldByApplication() ? 1 : 0);
    for (CPResource9* resource : m_resources)
        held += resource->GetPool() == D3DPOOL_DEFAULT && resource->IsHeldByApplication() ? 1 : 0;
    if (SUCCEEDED(result) && held > 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Device, "D3D: Reset refused: %d default-pool resources are still held", held);
        result = D3DERR_INVALIDCALL;
    }
    // In windowed mode a zero width or height keeps the current size and is written back into the
    // caller's parameters.
    if (pp->Windowed && pp->BackBufferWidth == 0)
        pp->BackBufferWidth = m_params.BackBufferWidth;
    if (pp->Windowed && pp->BackBufferHeight == 0)
        pp->BackBufferHeight = m_params.BackBufferHeight;
    if (SUCCEEDED(result)) {
        DropBindings();
        if (!BackendReset(*pp))
            result = D3DERR_NOTAVAILABLE;
    }
    // Any failure leaves the backend at D3DERR_DEVICENOTRESET, which TestCooperativeLevel then
    // reports.
    if (FAILED(result)) {
        CPD3DBackend::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
        return result;
    }
    // The new parameters are adopted only on success. The back-buffer format actually used is
    // written back to the caller, and all state returns to its defaults.
    m_params = *pp;
    MakeDeviceSurfaces();
    pp->BackBufferFormat = m_params.BackBufferFormat;
    RestoreDefaults();
    CPD3DBackend::SetCooperativeLevel(D3D_OK);
    return D3D_OK;
}

HRESULT CPDevice9::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                           const void* pDirtyRegion)
{
    Record("Present", {});
    // Partial presents, window overrides and dirty regions are refused, as is presenting between
    // BeginScene and EndScene.
    if (pSourceRect || pDestRect || hDestWindowOverride || pDirtyRegion || m_inScene)
        return D3DERR_INVALIDCALL;
    if (CPD3DBackend::GetCooperativeLevel() != D3D_OK)
        return D3DERR_DEVICELOST;
    BackendPresent();
    return D3D_OK;
}

HRESULT CPDevice9::BeginScene()
{
    Record("BeginScene", {});
    // Scenes do not nest: a second BeginScene fails, and so does EndScene without a matching
    // BeginScene. Draw calls need an open scene; see CheckDraw.
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT CPDevice9::EndScene()
{
    Record("EndScene", {});
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT CPDevice9::Clear(DWORD Count, const RECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    Record("Clear", {double(Count), double(Flags), double(Color), Z, double(Stencil)});
    CPSurface9* depth = m_depthSurface.Get();
    D3DSURFACE_DESC depthDesc{};
    if (depth)
        depth->GetDesc(&depthDesc);
    // Stencil can be cleared only when the bound depth surface is D24S8.
    const bool hasStencil = depth && depthDesc.Format == D3DFMT_D24S8;
    // The call is refused for: a count without rects, no flags or unknown flag bits, a Z or
    // stencil clear without the needed surface, or a Z value outside [0, 1].
    if ((Count > 0 && !pRects) || Flags == 0 || (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ||
        ((Flags & D3DCLEAR_ZBUFFER) && !depth) || ((Flags & D3DCLEAR_STENCIL) && !hasStencil) ||
        Z < 0.0f || Z > 1.0f)
        return D3DERR_INVALIDCALL;
    // With Count 0 a null rect pointer goes to the backend, meaning the whole target.
    BackendClear(Count > 0 ? pRects : nullptr, Count, Flags, Color, Z, Stencil);
    return D3D_OK;
}

// ---- states ---------------------------------------------------------------------------------

HRESULT CPDevice9::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    Record("SetTransform", {double(State)});
    // The serial moves only when the view matrix actually changes, compared bytewise, so setting
    // the same matrix again leaves it unchanged.
    if (State == D3DTS_VIEW && pMatrix && std::memcmp(pMatrix, &m_state.view, sizeof(D3DMATRIX)) != 0)
        ++m_lightingSerial;
    return StoreState(TransformSlot(m_state, State), pMatrix);
}

HRESULT CPDevice9::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    return LoadState(TransformSlot(m_state, State), pMatrix);
}

HRESULT CPDevice9::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    Record("SetRenderState", {double(State), double(Value)});
    return StoreState(RenderStateSlot(m_state, State), &Value);
}

HRESULT CPDevice9::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    return LoadState(RenderStateSlot(m_state, State), pValue);
}

HRESULT CPDevice9::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    Record("SetSamplerState", {double(Sampler), double(Type), double(Value)});
    return StoreState(SamplerSlot(m_state, Sampler, Type), &Value);
}

HRESULT CPDevice9::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    return LoadState(SamplerSlot(m_state, Sampler, Type), pValue);
}

HRESULT CPDevice9::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    Record("SetTextureStageState", {double(Stage), double(Type), double(Value)});
    return StoreState(StageSlot(m_state, Stage, Type), &Value);
}

HRESULT CPDevice9::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    return LoadState(StageSlot(m_state, Stage, Type), pValue);
}

HRESULT CPDevice9::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    Record("SetLight", {double(Index)});
    // Light types outside point through directional are refused before anything is stored. A null
    // light reaches StoreState, which refuses it.
    if (pLight && (pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL))
        return D3DERR_INVALIDCALL;
    D3DLIGHT9* slot = LightSlot(m_state, Index);
    // An identical light, compared bytewise, does not move the lighting serial.
    if (slot && pLight && std::memcmp(slot, pLight, sizeof(D3DLIGHT9)) != 0)
        ++m_lightingSerial;
    return StoreState(slot, pLight);
}

HRESULT CPDevice9::GetLight(DWORD Index, D3DLIGHT9* pLight)
{
    return LoadState(LightSlot(m_state, Index), pLight);
}

HRESULT CPDevice9::LightEnable(DWORD Index, BOOL Enable)
{
    Record("LightEnable", {double(Index), double(Enable ? 1 : 0)});
    if (Index >= kD3DMaxLights)
        return D3DERR_INVALIDCALL;
    // Only a real change of the enable flag moves the lighting serial.
    if (m_state.lightEnabled[Index] != (Enable != FALSE))
        ++m_lightingSerial;
    m_state.lightEnabled[Index] = Enable != FALSE;
    return D3D_OK;
}

HRESULT CPDevice9::GetLightEnable(DWORD Index, BOOL* pEnable)
{
    if (Index >= kD3DMaxLights || !pEnable)
        return D3DERR_INVALIDCALL;
    *pEnable = m_state.lightEnabled[Index] ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT CPDevice9::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    Record("SetMaterial", {});
    return StoreState(&m_state.material, pMaterial);
}

HRESULT CPDevice9::GetMaterial(D3DMATERIAL9* pMaterial)
{
    return LoadState(&m_state.material, pMaterial);
}

HRESULT CPDevice9::SetFVF(DWORD FVF)
{
    Record("SetFVF", {double(FVF)});
    // Any value is stored here; the FVF is checked only when a draw describes its layout.
    m_state.fvf = FVF;
    return D3D_OK;
}

HRESULT CPDevice9::GetFVF(DWORD* pFVF)
{
    return LoadState(&m_state.fvf, pFVF);
}

// ---- resources ------------------------------------------------------------------------------

HRESULT CPDevice9::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                      IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    Record("CreateVertexBuffer", {double(Length), double(Usage), double(FVF), double(Pool)});
    if (!ppVertexBuffer)
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    // The backend's fault hook runs before the arguments are checked.
    const HRESULT injected = CPD3DBackend::TakeFault(EPD3DFault::CreateVertexBuffer);
    if (FAILED(injected))
        return injected;
    if (Length == 0 || pSharedHandle || Pool == D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    auto* buffer = new CPVertexBuffer9(*this, Length, Usage, FVF, Pool);
    BackendCreateBuffer(*buffer, false);
    *ppVertexBuffer = buffer;
    return D3D_OK;
}

HRESULT CPDevice9::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle)
{
    Record("CreateIndexBuffer", {double(Length), double(Usage), double(Format), double(Pool)});
    if (!ppIndexBuffer)
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    const HRESULT injected = CPD3DBackend::TakeFault(EPD3DFault::CreateIndexBuffer);
    if (FAILED(injected))
        return injected;
    // Only 16-bit and 32-bit index formats are accepted; the scratch pool and shared handles are
    // refused.
    if (Length == 0 || pSharedHandle || Pool == D3DPOOL_SCRATCH ||
        (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    auto* buffer = new CPIndexBuffer9(*this, Length, Usage, Format, Pool);
    BackendCreateBuffer(*buffer, true);
    *ppIndexBuffer = buffer;
    return D3D_OK;
}

HRESULT CPDevice9::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                 D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    Record("CreateTexture", {double(Width), double(Height), double(Levels), double(Usage), double(Format),
                             double(Pool)});
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const HRESULT injected = CPD3DBackend::TakeFault(EPD3DFault::CreateTexture);
    if (FAILED(injected))
        return injected;
    const bool target = (Usage & D3DUSAGE_RENDERTARGET) != 0;
    // Render-target textures must live in the default pool. A format for which CPTexture9 reports
    // no texel size is refused.
    if (Width == 0 || Height == 0 || Width > kMaxTextureSize || Height > kMaxTextureSize || pSharedHandle ||
        CPTexture9::GetFormatSize(Format) == 0 || (target && Pool != D3DPOOL_DEFAULT))
        return D3DERR_INVALIDCALL;
    auto* texture = new CPTexture9(*this, Width, Height, Levels, Usage, Format, Pool);
    BackendCreateTexture(*texture);
    *ppTexture = texture;
    return D3D_OK;
}

HRESULT CPDevice9::CreatePixelShader(const char* pGlslSource, IDirect3DPixelShader9** ppShader,
                                     std::string* pErrors)
{
    Record("CreatePixelShader", {});
    if (!ppShader || !pGlslSource)
        return D3DERR_INVALIDCALL;
    *ppShader = nullptr;
    auto* shader = new CPPixelShader9(*this, pGlslSource);
    // A shader that fails to compile is released here, so only compiled shaders reach the caller.
    // pErrors is handed to the backend compiler.
    const HRESULT result = BackendCompileShader(*shader, pErrors);
    if (FAILED(result)) {
        shader->Release();
        return result;
    }
    *ppShader = shader;
    return D3D_OK;
}

// ---- bindings -------------------------------------------------------------------------------

HRESULT CPDevice9::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                   UINT Stride)
{
    Record("SetStreamSource", {double(StreamNumber), pStreamData ? 1.0 : 0.0, double(OffsetInBytes), double(Stride)});
    auto* buffer = static_cast<CPVertexBuffer9*>(pStreamData);
    // Only stream 0 exists, and a buffer must belong to this device; null unbinds the stream.
    if (StreamNumber != 0 || (buffer && &buffer->GetDevice() != this))
        return D3DERR_INVALIDCALL;
    m_stream.Set(buffer);
    // The offset and stride are stored even when unbinding, and DrawIndexedPrimitive reads them
    // later.
    m_state.streamOffset = OffsetInBytes;
    m_state.streamStride = Stride;
    return D3D_OK;
}

HRESULT CPDevice9::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    Record("SetIndices", {pIndexData ? 1.0 : 0.0});
    auto* buffer = static_cast<CPIndexBuffer9*>(pIndexData);
    if (buffer && &buffer->GetDevice() != this)
        return D3DERR_INVALIDCALL;
    m_indices.Set(buffer);
    return D3D_OK;
}

HRESULT CPDevice9::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    Record("SetTexture", {double(Stage), pTexture ? 1.0 : 0.0});
    auto* texture = static_cast<CPTexture9*>(pTexture);
    // A texture made by another device is refused, and null empties the stage.
    if (Stage >= kD3DTextureStages || (texture && &texture->GetDevice() != this))
        return D3DERR_INVALIDCALL;
    m_textures[Stage].Set(texture);
    return D3D_OK;
}

HRESULT CPDevice9::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    // The caller gets an added reference, which it must release. An empty stage gives null with
    // D3D_OK.
    if (!ppTexture || Stage >= kD3DTextureStages)
        return D3DERR_INVALIDCALL;
    *ppTexture = m_textures[Stage].Get();
    if (*ppTexture)
        (*ppTexture)->AddRef();
    return D3D_OK;
}

HRESULT CPDevice9::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    Record("SetPixelShader", {pShader ? 1.0 : 0.0});
    auto* shader = static_cast<CPPixelShader9*>(pShader);
    if (shader && &shader->GetDevice() != this)
        return D3DERR_INVALIDCALL;
    m_pixelShader.Set(shader);
    return D3D_OK;
}

HRESULT CPDevice9::GetPixelShader(IDirect3DPixelShader9** ppShader)
{
    if (!ppShader)
        return D3DERR_INVALIDCALL;
    *ppShader = m_pixelShader.Get();
    if (*ppShader)
        (*ppShader)->AddRef();
    return D3D_OK;
}

HRESULT CPDevice9::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    Record("SetPixelShaderConstantF", {double(StartRegister), double(Vector4fCount)});
    // Checking StartRegister first keeps the subtraction from wrapping. With N registers, a start
    // of N-2 allows at most 2, and a start of N only allows a count of 0.
    if (!pConstantData || StartRegister > kD3DPixelShaderRegisters ||
        Vector4fCount > kD3DPixelShaderRegisters - StartRegister)
        return D3DERR_INVALIDCALL;
    // Each register holds four floats, so Vector4fCount * 4 floats are copied.
    std::memcpy(m_state.psConstants[StartRegister], pConstantData, size_t(Vector4fCount) * 4 * sizeof(float));
    return D3D_OK;
}

// ---- drawing --------------------------------------------------------------------------------

HRESULT CPDevice9::CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, SPDrawCall& draw, UINT& count) const
{
    // Clears the draw and fills in its type and vertex count. The draw fails outside a scene, for
    // a count of 0, or when the FVF gives no layout.
    draw = SPDrawCall();
    draw.type = type;
    count = CountPrimitiveVertices(type, primitiveCount);
    if (!m_inScene || count == 0 || !SPFvfLayout::Describe(m_state.fvf, draw.layout))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT CPDevice9::CheckIndices(const SPDrawCall& draw) const
{
    const uint64_t length = draw.vertexBuffer->GetLength();
    auto inside = [&](int64_t vertex) {
        // An index is in range when the vertex it names, at offset + index * stride, has all
        // layout.stride bytes inside the buffer. With offset 0, stride 32, layout 24 and a
        // 3200-byte buffer, index 99 ends at 3192 and passes, while index 100 ends at 3224 and
        // fails.
        return vertex >= 0 && draw.vertexOffset + uint64_t(vertex) * draw.stride + draw.layout.stride <= length;
    };
    // No index of the buffer exceeds its largest, so one test usually covers the whole draw.
    if (draw.baseVertex >= 0 && inside(int64_t(draw.indexBuffer->GetLargestIndex()) + draw.baseVertex))
        return D3D_OK;
    // This loop is reached when the base vertex is negative or the largest index overruns. Each
    // index the draw uses is then tested, and the check fails on the first one out of range.
    for (UINT i = 0; i < draw.indexCount; ++i)
        if (!inside(int64_t(draw.indexBuffer->GetIndex(draw.firstIndex + i)) + draw.baseVertex))
            return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT CPDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinIndex,
                                        UINT NumVertices, UINT StartIndex, UINT PrimCount)
{
    Record("DrawIndexedPrimitive", {double(Type), double(BaseVertexIndex), double(MinIndex), double(NumVertices),
                                    double(StartIndex), double(PrimCount)});
    const HRESULT injected = CPD3DBackend::TakeFault(EPD3DFault::DrawIndexedPrimitive);
    if (FAILED(injected))
        return injected;
    SPDrawCall draw;
    UINT count = 0;
    HRESULT result = CheckDraw(Type, PrimCount, draw, count);
    CPVertexBuffer9* vertices = m_stream.Get();
    CPIndexBuffer9* indices = m_indices.Get();
    // Both buffers must be bound and unlocked, and the stream stride must cover the FVF's vertex
    // size.
    if (FAILED(result) || !vertices || !indices || vertices->IsLocked() || indices->IsLocked() ||
        m_state.streamStride < draw.layout.stride)
        return D3DERR_INVALIDCALL;
    // The range check counts whole indices. A 600-byte INDEX16 buffer holds 300, so StartIndex 294
    // with a 2-triangle list (6 indices) fits and 295 does not. The subtraction form keeps the sum
    // from overflowing.
    const UINT available = indices->GetLength() / indices->GetIndexSize();
    if (StartIndex > available || count > available - StartIndex)
        return D3DERR_INVALIDCALL;
    draw.indexCount = count;
    draw.stride = m_state.streamStride;
    draw.vertexBuffer = vertices;
    draw.vertexOffset = m_state.streamOffset;
    draw.indexBuffer = indices;
    draw.firstIndex = StartIndex;
    draw.baseVertex = BaseVertexIndex;
    // MinIndex and NumVertices are passed along but play no part in the range check, which reads
    // the indices themselves.
    draw.minIndex = MinIndex;
    draw.numVertices = NumVertices;
    result = CheckIndices(draw);
    if (FAILED(result))
        return result;
    BackendDraw(draw);
    return D3D_OK;
}

HRESULT CPDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    Record("DrawPrimitiveUP", {double(PrimitiveType), double(PrimitiveCount), double(VertexStreamZeroStride)});
    SPDrawCall draw;
    UINT count = 0;
    const HRESULT result = CheckDraw(PrimitiveType, PrimitiveCount, draw, count);
    // The stride must cover the layout's vertex size; no vertex buffer is involved.
    if (FAILED(result) || !pVertexStreamZeroData || VertexStreamZeroStride < draw.layout.stride)
        return D3DERR_INVALIDCALL;
    draw.vertexCount = count;
    draw.stride = VertexStreamZeroStride;
    draw.userVertices = pVertexStreamZeroData;
    BackendDraw(draw);
    m_stream.Set(nullptr);                        // as on the platform: stream 0 is unbound
    // The offset and stride are cleared too, so a later DrawIndexedPrimitive fails until
    // SetStreamSource binds a buffer again.
    m_state.streamOffset = m_state.streamStride = 0;
    return D3D_OK;
}

// ---- render targets -------------------------------------------------------------------------

HRESULT CPDevice9::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    // Only target 0 exists; the caller receives an added reference.
    if (!ppRenderTarget || RenderTargetIndex != 0)
        return D3DERR_INVALIDCALL;
    *ppRenderTarget = m_renderTarget.Get();
    (*ppRenderTarget)->AddRef();
    return D3D_OK;
}

HRESULT CPDevice9::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    Record("SetRenderTarget", {double(RenderTargetIndex), pRenderTarget ? 1.0 : 0.0});
    auto* surface = static_cast<CPSurface9*>(pRenderTarget);
    // Target 0 cannot be unbound, and only surfaces that report being render targets can be bound.
    if (RenderTargetIndex != 0 || !surface || !surface->IsRenderTarget())
        return D3DERR_INVALIDCALL;
    m_renderTarget.Set(surface);
    return D3D_OK;
}

HRESULT CPDevice9::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (!ppZStencilSurface)
        return D3DERR_INVALIDCALL;
    *ppZStencilSurface = m_depthSurface.Get();
    // With no depth surface bound, the caller gets null and D3DERR_NOTFOUND.
    if (!*ppZStencilSurface)
        return D3DERR_NOTFOUND;
    (*ppZStencilSurface)->AddRef();
    return D3D_OK;
}

HRESULT CPDevice9::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    Record("SetDepthStencilSurface", {pNewZStencil ? 1.0 : 0.0});
    auto* surface = static_cast<CPSurface9*>(pNewZStencil);
    // Only the device's own automatic depth buffer, or null, can be bound.
    if (surface && surface != m_depthBuffer.get())
        return D3DERR_INVALIDCALL;
    m_depthSurface.Set(surface);
    return D3D_OK;
}

HRESULT CPDevice9::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                               IDirect3DSurface9* pDestSurface, const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter)
{
    Record("StretchRect", {double(Filter)});
    auto* source = static_cast<CPSurface9*>(pSourceSurface);
    auto* dest = static_cast<CPSurface9*>(pDestSurface);
    // The two surfaces must be distinct render targets, and the filter may be at most linear. A
    // null rect means the whole surface.
    if (!source || !dest || source == dest || !source->IsRenderTarget() || !dest->IsRenderTarget() ||
        Filter > D3DTEXF_LINEAR)
        return D3DERR_INVALIDCALL;
    const RECT sourceRect = pSourceRect ? *pSourceRect
                                        : RECT{0, 0, LONG(source->GetWidth()), LONG(source->GetHeight())};
    const RECT destRect = pDestRect ? *pDestRect : RECT{0, 0, LONG(dest->GetWidth()), LONG(dest->GetHeight())};
    // Both rectangles must be non-empty and inside their surfaces. Their sizes may differ, and
    // they are passed on to the backend with the filter.
    if (!IsInside(sourceRect, source->GetWidth(), source->GetHeight()) ||
        !IsInside(destRect, dest->GetWidth(), dest->GetHeight()))
        return D3DERR_INVALIDCALL;
    BackendStretchRect(*source, sourceRect, *dest, destRect, Filter);
    return D3D_OK;
}
