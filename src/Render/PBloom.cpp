/*
 * Adds a glow to the frame by shrinking the back buffer into a small render target, running up to
 * two loaded effects over it, and adding the result back onto the whole screen. Init loads the
 * effects, then takes the back buffer and depth surface and makes three targets in the back
 * buffer's format. m_on records that the targets exist and gates Capture and Apply. Apply hands
 * the picture between targets A and B, one effect at a time, and RestoreStates leaves the states
 * the rest of the renderer draws with. Release and ReleaseTargets null what they free, so they may
 * run repeatedly.
 */
#include "Render/PBloom.h"

#include "Render/PDeviceStates.h"
#include "Render/SPVertex.h"
#include "base/PLog.h"
#include "core/PFile.h"
#include "platform/PDXError.h"

#include <utility>

namespace {

const char* const kSource = "Render\\Bloom";
constexpr int kLineEffect = 1103;                // the lines of the DirectX error reports
constexpr int kLineBackBuffer = 1140;
constexpr int kLineTargetA = 1151;
constexpr int kLineTargetB = 1152;
constexpr int kLineTargetC = 1153;

constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
// These follow the same size-minus-half rule as the other quads, giving a 1024 x 768 quad until
// CreateTargets measures the real back buffer.
constexpr float    kInitialRight = 1023.5f;      // the full quad before the first Init
constexpr float    kInitialBottom = 767.5f;

// The quad's strip: right top, right bottom, left top, left bottom.
void SetQuad(SPScreenVertex* quad, float right, float bottom)
{
    // Edges at -0.5 and size minus 0.5 follow the Direct3D 9 pixel-centre rule, so each pixel
    // lands on a texel centre; the last two values run 0 to 1 from left to right and from top to
    // bottom.
    quad[0] = {right, -0.5f, 1.0f, 1.0f, kWhite, 1.0f, 0.0f};
    quad[1] = {right, bottom, 1.0f, 1.0f, kWhite, 1.0f, 1.0f};
    quad[2] = {-0.5f, -0.5f, 1.0f, 1.0f, kWhite, 0.0f, 0.0f};
    quad[3] = {-0.5f, bottom, 1.0f, 1.0f, kWhite, 0.0f, 1.0f};
}

// The pointer is nulled even when it was null already, so a second Release or ReleaseTargets finds
// nothing left to release.
template <class T> void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

CPBloom::CPBloom()
{
    // The small quad covers the 256 x 192 targets exactly: right edge 255.5, bottom edge 191.5.
    SetQuad(m_smallQuad, float(kTargetWidth) - 0.5f, float(kTargetHeight) - 0.5f);
    SetQuad(m_fullQuad, kInitialRight, kInitialBottom);
}

CPBloom::~CPBloom() { Release(); }

HRESULT CPBloom::Init(IDirect3DDevice9* device)
{
    Release();                                   // a second Init never leaks the first one's objects
    m_device = device;
    // Release has already run, so a null device leaves the object idle with nothing loaded.
    if (!device)
        return E_FAIL;
    // A failed effect only leaves its slot empty; the return value comes from the targets alone.
    LoadEffect(kEffect1, m_effects[0]);
    LoadEffect(kEffect2, m_effects[1]);
    return CreateTargets();
}

// A file that cannot be read leaves the effect out without a message; one that does not compile
// is reported with the compiler's lines.
void CPBloom::LoadEffect(const char* path, SPBloomEffect& slot)
{
    CPFile file(path);
    if (FAILED(file.LoadText()))
        return;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(m_device, file.GetData(), file.GetLength(), nullptr, nullptr, 0, nullptr,
                                        &slot.effect, &errors);
    if (FAILED(hr)) {
        LogDXError(kSource, kLineEffect, hr);
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Bloom, "Bloom: [%s] does not compile\n", path);
        if (errors)
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Bloom, "%s", static_cast<const char*>(errors->GetBufferPointer()));
    }
    // The compiler's error buffer is released on success and failure alike.
    ReleaseAndClear(errors);
    if (FAILED(hr)) {
        // An empty slot is what Apply tests to skip this effect.
        slot.effect = nullptr;
        return;
    }
    D3DXHANDLE technique = nullptr;
    // Without a valid technique the effect keeps its default one.
    if (SUCCEEDED(slot.effect->FindNextValidTechnique(nullptr, &technique)) && technique)
        slot.effect->SetTechnique(technique);
    D3DXEFFECT_DESC desc{};
    slot.effect->GetDesc(&desc);
    // Every texture parameter is collected because RunEffect binds all of them to the same source
    // texture; the loop stops early if a handle comes back null.
    for (UINT i = 0; i < desc.Parameters; ++i) {
        D3DXHANDLE parameter = slot.effect->GetParameter(nullptr, i);
        if (!parameter)
            break;
        D3DXPARAMETER_DESC parameterDesc{};
        slot.effect->GetParameterDesc(parameter, &parameterDesc);
        if (parameterDesc.Type == D3DXPT_TEXTURE)
            slot.textureHandles.push_back(parameter);
    }
}

HRESULT CPBloom::CreateTargets()
{
    // Whatever is render target 0 at this moment is taken as the back buffer; the reference
    // obtained here is held until ReleaseTargets.
    HRESULT hr = m_device->GetRenderTarget(0, &m_backBuffer);
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(hr))
        hr = m_backBuffer->GetDesc(&desc);
    if (FAILED(hr)) {
        LogDXError(kSource, kLineBackBuffer, hr);
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Bloom, "Bloom: the back buffer cannot be read, bloom is off");
        ReleaseTargets();
        return hr;
    }
    if (FAILED(m_device->GetDepthStencilSurface(&m_depthSurface)))
        m_depthSurface = nullptr;                // a device without a depth buffer
    // The full quad now matches the back buffer, e.g. 1280 x 720 gives a right edge of 1279.5 and
    // a bottom edge of 719.5.
    SetQuad(m_fullQuad, float(desc.Width) - 0.5f, float(desc.Height) - 0.5f);
    // All three targets take the back buffer's format; only C takes its size too.
    const struct { UINT width, height; int line; } sizes[3] = {
        {kTargetWidth, kTargetHeight, kLineTargetA},
        {kTargetWidth, kTargetHeight, kLineTargetB},
        {desc.Width, desc.Height, kLineTargetC},
    };
    for (int i = 0; i < 3; ++i) {
        hr = CreateTarget(sizes[i].width, sizes[i].height, desc.Format, m_targets[i], sizes[i].line);
        // One failed target undoes everything made so far, back buffer and depth references
        // included, and leaves m_on false.
        if (FAILED(hr)) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Bloom, "Bloom: the render targets cannot be made, bloom is off");
            ReleaseTargets();
            return hr;
        }
    }
    // Reached only when all three targets exist.
    m_on = true;
    return S_OK;
}

HRESULT CPBloom::CreateTarget(UINT width, UINT height, D3DFORMAT format, SPTarget& target, int line)
{
    HRESULT hr = m_device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                         &target.texture, nullptr);
    if (SUCCEEDED(hr))
        hr = target.texture->GetSurfaceLevel(0, &target.surface);
    if (FAILED(hr))
        LogDXError(kSource, line, hr);
    return hr;
}

void CPBloom::ReleaseTargets()
{
    // Each surface is released before the texture it came from.
    for (SPTarget& target : m_targets) {
        ReleaseAndClear(target.surface);
        ReleaseAndClear(target.texture);
    }
    ReleaseAndClear(m_depthSurface);
    ReleaseAndClear(m_backBuffer);
    m_on = false;
}

HRESULT CPBloom::Release()
{
    ReleaseTargets();
    for (SPBloomEffect& slot : m_effects) {
        ReleaseAndClear(slot.effect);
        slot.textureHandles.clear();
    }
    m_device = nullptr;
    return S_OK;
}

void CPBloom::SetStates()
{
    // Clamped addressing keeps the linear filter from pulling texels across the opposite edge when
    // an image is stretched; depth test and writes are off so the quads ignore the depth buffer.
    ApplySteps(m_device, {
        TS(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE), RS(D3DRS_ZENABLE, D3DZB_FALSE), RS(D3DRS_FOGENABLE, FALSE),
        RS(D3DRS_BLENDOP, D3DBLENDOP_ADD), RS(D3DRS_LIGHTING, FALSE), RS(D3DRS_ZWRITEENABLE, FALSE),
        SS(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), SS(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR),
        SS(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR), SS(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR),
        SS(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), SS(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR),
        FVF(kScreenFvf), SS(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), SS(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP),
        TS(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
    });
}

// The blend factors stay at one and one.
void CPBloom::RestoreStates()
{
    // Returns to the renderer's usual setup: wrapped addressing, depth and lighting on, blending
    // off, the ordinary vertex format.
    ApplySteps(m_device, {
        SS(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP), SS(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP),
        RS(D3DRS_ALPHABLENDENABLE, FALSE), RS(D3DRS_ZENABLE, D3DZB_TRUE), RS(D3DRS_FOGENABLE, FALSE),
        RS(D3DRS_LIGHTING, TRUE), RS(D3DRS_ZWRITEENABLE, TRUE), TS(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
        SS(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), SS(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR),
        SS(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR), SS(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR),
        SS(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), SS(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR),
        FVF(kVertexFvf),
    });
}

HRESULT CPBloom::Capture()
{
    if (!m_on)
        return S_OK;
    SetStates();
    // The shrink into A uses linear filtering.
    m_device->StretchRect(m_backBuffer, nullptr, m_targets[0].surface, nullptr, D3DTEXF_LINEAR);
    // From here the frame draws into B, with the full-size depth surface kept bound.
    m_device->SetRenderTarget(0, m_targets[1].surface);
    m_device->SetDepthStencilSurface(m_depthSurface);
    RestoreStates();
    return S_OK;
}

HRESULT CPBloom::Apply()
{
    if (!m_on)
        return S_OK;
    SetStates();
    // A is refilled from the back buffer, so the effects start from the current picture.
    m_device->StretchRect(m_backBuffer, nullptr, m_targets[0].surface, nullptr, D3DTEXF_LINEAR);
    // No stage may still hold a target that is about to be drawn into.
    m_device->SetTexture(0, nullptr);
    m_device->SetTexture(1, nullptr);
    // With both effects, A to B then B to A leaves source at A; with only one, A to B leaves
    // source at B; with none, source stays A.
    const SPTarget* source = &m_targets[0];
    const SPTarget* dest = &m_targets[1];
    for (SPBloomEffect& slot : m_effects) {
        if (!slot.effect)
            continue;
        RunEffect(slot, *source, *dest);
        std::swap(source, dest);
    }
    m_device->SetDepthStencilSurface(m_depthSurface);
    // Additive blending, one times the glow plus one times the screen, can only brighten the
    // picture.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderTarget(0, m_backBuffer);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // The 256 x 192 result is stretched over the whole screen by the full quad, filtered by the
    // linear samplers SetStates chose.
    m_device->SetTexture(0, source->texture);
    DrawQuad(m_fullQuad);
    m_device->SetTexture(0, nullptr);            // the next frame draws into it again
    RestoreStates();
    return S_OK;
}

// Begin saves the states the passes assign and End puts them back, the stage textures included.
void CPBloom::RunEffect(SPBloomEffect& slot, const SPTarget& source, const SPTarget& dest)
{
    m_device->SetRenderTarget(0, dest.surface);
    UINT passes = 0;
    // A failed Begin draws nothing; dest keeps its previous contents and Apply still swaps source
    // and dest.
    if (FAILED(slot.effect->Begin(&passes, 0)))
        return;
    // Textures are set after Begin, so each BeginPass commits them for its pass.
    for (D3DXHANDLE handle : slot.textureHandles)
        slot.effect->SetTexture(handle, source.texture);
    for (UINT pass = 0; pass < passes; ++pass) {
        // A pass that cannot begin is skipped while the later ones still run.
        if (FAILED(slot.effect->BeginPass(pass)))
            continue;
        DrawQuad(m_smallQuad);
        slot.effect->EndPass();
    }
    slot.effect->End();
}

void CPBloom::DrawQuad(const SPScreenVertex* quad)
{
    // Four vertices in strip order make two triangles; the vertex format comes from the FVF step
    // in SetStates.
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SPScreenVertex));
}
