/*
 * Wraps a D3DX effect loaded from the effects folder. Load releases the current effect and
 * compiles the named file, or the default effect when the named file cannot be read. Compile
 * selects technique 0, gathers the texN handles that SetTextures fills from a texture block, and
 * parses the source again to decide whether any pass of the first technique blends. Device loss
 * and reset are passed on to the effect, and the destructor leaves the manager before releasing.
 */
#include "Render/materials/PEffect.h"

#include "Render/materials/PEffectManager.h"
#include "Render/IPDeviceResource.h"
#include "Render/textures/PTexture.h"
#include "Render/textures/PTextureBlock.h"
#include "core/PFile.h"
#include "base/PLog.h"
#include "platform/PDXError.h"
#include "platform/d3d/PFxParser.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kSource = "Render\\PEffect";
const std::string kFolder = "Data\\Effects\\";
const char* const kDefaultEffect = "_default.fx";
constexpr int kLineCompile = 53;                 // the report lines of the two compilations
constexpr int kLineCompileDefault = 73;

} // namespace

CPEffect::~CPEffect()
{
    if (CPEffectManager* manager = CPEffectManager::GetInstance())
        manager->RemoveEffect(this);
    ReleaseEffect();
}

void CPEffect::ReleaseEffect()
{
    if (m_effect)
        m_effect->Release();
    m_effect = nullptr;
    m_textureHandles.clear();
    m_blended = false;
}

bool CPEffect::Load(const std::string& name)
{
    // Skips the copy when called with its own name, as a reload does.
    if (&name != &m_name)
        m_name = name;
    // Releasing first means a failed load leaves no effect and no stale handles.
    ReleaseEffect();
    CPFile file(kFolder + name);
    // Only a file that cannot be read falls back; a file that reads but fails to compile returns
    // false.
    if (SUCCEEDED(file.LoadText()))
        return Compile(file, kLineCompile);
    CPFile fallback(kFolder + kDefaultEffect);
    if (FAILED(fallback.LoadText()))
        return false;
    return Compile(fallback, kLineCompileDefault);
}

bool CPEffect::Compile(const CPFile& file, int reportLine)
{
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(IPDeviceResource::GetDevice(), file.GetData(), file.GetLength(), nullptr, nullptr, 0,
                                        nullptr, &m_effect, &errors);
    if (FAILED(hr)) {
        LogDXError(kSource, reportLine, hr);
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Effect, "Effect: [%s] does not compile\n", file.GetName().c_str());
        if (errors)
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Effect, "%s", static_cast<const char*>(errors->GetBufferPointer()));
    }
    // The error buffer is released whether or not compiling succeeded.
    if (errors)
        errors->Release();
    if (FAILED(hr))
        return false;
    m_effect->SetTechnique(m_effect->GetTechnique(0));
    CollectTextureHandles();
    ReadBlending(file);
    return true;
}

void CPEffect::ReadBlending(const CPFile& file)
{
    m_blended = false;
    SPFxDesc desc;
    std::vector<std::string> errors;
    const std::string text(file.GetData(), size_t(file.GetLength()));
    // When parsing fails or no technique is found, the effect counts as not blended.
    if (!CPFxParser::Parse(text, desc, errors) || desc.techniques.empty())
        return;
    // Any pass that enables alpha blending or turns depth writes off marks the effect blended.
    for (const SPFxPass& pass : desc.techniques.front().passes)
        for (const SPFxAssignment& a : pass.assignments)
            if (a.kind == EPFxStateKind::Render && ((a.state == D3DRS_ALPHABLENDENABLE && a.value != FALSE) ||
                                                    (a.state == D3DRS_ZWRITEENABLE && a.value == FALSE)))
                m_blended = true;
}

void CPEffect::CollectTextureHandles()
{
    m_textureHandles.clear();
    // Handles are collected from tex0 upwards until the first missing name, so with tex0 and tex2
    // only tex0 is kept.
    for (int i = 0;; ++i) {
        char parameter[16];
        std::snprintf(parameter, sizeof(parameter), "tex%d", i);
        D3DXHANDLE handle = m_effect->GetParameterByName(nullptr, parameter);
        if (!handle)
            return;
        m_textureHandles.push_back(handle);
    }
}

void CPEffect::SetTextures(const CPTextureBlock* block)
{
    if (!m_effect || !block)
        return;
    // Extra handles or extra textures beyond the shorter list are ignored.
    const size_t count = std::min(m_textureHandles.size(), size_t(block->GetCount()));
    for (size_t i = 0; i < count; ++i)
        m_effect->SetTexture(m_textureHandles[i], block->GetTexture(int(i))->GetD3DTexture());
}

void CPEffect::OnLostDevice()
{
    // Does nothing when no effect is loaded.
    if (m_effect)
        m_effect->OnLostDevice();
}

void CPEffect::OnResetDevice()
{
    if (m_effect)
        m_effect->OnResetDevice();
}
