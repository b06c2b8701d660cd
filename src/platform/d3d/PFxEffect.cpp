/*
 * Implements the layer's effect on top of a parsed SPFxDesc. The constructor gives each float
 * parameter a run of vec4 registers, and CompileShaders puts #define lines naming those registers
 * in front of every pass's GLSL. Handles are the c_str pointers of the names held in m_desc, whose
 * vectors are never resized afterwards, so the handles stay valid for the effect's life. Set...
 * calls only store values and textures; BeginPass and CommitChanges upload them. The call order is
 * SetTechnique, Begin, then BeginPass and EndPass for each pass with CommitChanges allowed in
 * between, then End, which restores what Begin saved.
 */
#include "platform/d3d/PFxEffect.h"

#include "platform/d3d/PD3DBackend.h"
#include "platform/d3d/PDevice9.h"

#include <cstring>

namespace {

// Gives the number of floats a parameter holds; 0 marks a texture, and the rest of the file uses
// that to tell textures from float parameters.
UINT FloatCount(EPFxParameterType type)
{
    switch (type) {
    case EPFxParameterType::Float:    return 1;
    case EPFxParameterType::Float2:   return 2;
    case EPFxParameterType::Float3:   return 3;
    case EPFxParameterType::Float4:   return 4;
    case EPFxParameterType::Float4x4: return 16;
    default:                          return 0;
    }
}

// How a pass's GLSL names a parameter held in registers from `reg`.
std::string GlslDefinition(const SPFxParameter& parameter, int reg)
{
    const std::string r = "kc[" + std::to_string(reg) + "]";
    // Indexed by float count: a float at register 2 becomes kc[2].x, a float3 becomes kc[2].xyz
    // and a float4 plain kc[2]; a float4x4 at 5 builds mat4(kc[5], kc[6], kc[7], kc[8]) instead.
    static const char* const kSwizzles[] = {"", ".x", ".xy", ".xyz", ""};
    std::string value;
    if (parameter.type == EPFxParameterType::Float4x4)
        value = "mat4(" + r + ", kc[" + std::to_string(reg + 1) + "], kc[" + std::to_string(reg + 2) + "], kc[" +
                std::to_string(reg + 3) + "])";
    else
        value = r + kSwizzles[FloatCount(parameter.type)];
    return "#define " + parameter.name + " " + value + "\n";
}

bool SameSlot(const SPFxAssignment& a, const SPFxAssignment& b)
{
    // Material assignments match whichever part they set, because SaveStates keeps the whole
    // material once; other kinds must also agree on the state, and every kind must agree on the
    // index.
    return a.kind == b.kind && a.index == b.index && (a.kind == EPFxStateKind::Material || a.state == b.state);
}

} // namespace

HRESULT CPFxEffect::Create(IDirect3DDevice9* device, SPFxDesc desc, CPFxEffect** effect,
                           std::vector<std::string>& errors)
{
    *effect = nullptr;
    // On success the caller receives the only reference; on failure Release drops it, which
    // deletes the effect along with the device reference and the shaders it took.
    CPFxEffect* created = new CPFxEffect(device, std::move(desc));
    const HRESULT result = created->CompileShaders(errors);
    if (FAILED(result)) {
        created->Release();
        return result;
    }
    *effect = created;
    return D3D_OK;
}

CPFxEffect::CPFxEffect(IDirect3DDevice9* device, SPFxDesc desc) : m_device(device), m_desc(std::move(desc))
{
    // Held until the destructor, so the device outlives every call made through m_device.
    m_device->AddRef();
    m_textures.assign(m_desc.parameters.size(), nullptr);
    for (const SPFxParameter& parameter : m_desc.parameters) {
        const UINT floats = FloatCount(parameter.type);
        // A float, a texture, a float4x4 and a float2 get registers 0, -1, 1 and 5, and
        // m_registerCount ends at 6, because each float type rounds up to whole vec4s.
        m_registers.push_back(floats == 0 ? -1 : int(m_registerCount));
        m_registerCount += (floats + 3) / 4;
    }
}

CPFxEffect::~CPFxEffect()
{
    // Ending first restores the saved bindings and releases the saved objects while m_device is
    // still referenced.
    if (m_begun)
        End();
    for (IDirect3DBaseTexture9* texture : m_textures)
        if (texture)
            texture->Release();
    for (auto& technique : m_shaders)
        for (IDirect3DPixelShader9* shader : technique)
            if (shader)
                shader->Release();
    m_device->Release();
}

ULONG CPFxEffect::Release()
{
    const ULONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

HRESULT CPFxEffect::CompileShaders(std::vector<std::string>& errors)
{
    std::string definitions;
    for (size_t i = 0; i < m_desc.parameters.size(); ++i)
        if (m_registers[i] >= 0)
            definitions += GlslDefinition(m_desc.parameters[i], m_registers[i]);
    bool ok = true;
    for (const SPFxTechnique& technique : m_desc.techniques) {
        // One row per technique and one entry per pass, null where a pass has no GLSL or failed to
        // compile, so m_shaders[technique][pass] lines up with m_desc.
        m_shaders.emplace_back();
        for (const SPFxPass& pass : technique.passes) {
            IDirect3DPixelShader9* shader = nullptr;
            if (!pass.glsl.empty()) {
                // The #line directive comes after the definitions, so line numbers the GLSL
                // compiler reports for the pass count from the pass's own line in the .fx file.
                const std::string source = definitions + "#line " + std::to_string(pass.glslLine) + "\n" + pass.glsl;
                std::string log;
                // m_registerCount covers every float parameter, whether a pass uses it or not, and
                // this error is repeated once per GLSL pass.
                if (m_registerCount > kD3DPixelShaderRegisters) {
                    errors.push_back("memory(" + std::to_string(pass.glslLine) +
                                     ",1): error: the float parameters need more than 32 registers");
                    ok = false;
                } else if (FAILED(m_device->CreatePixelShader(source.c_str(), &shader, &log))) {
                    errors.push_back("memory(" + std::to_string(pass.glslLine) + ",1): error: GLSL: " + log);
                    ok = false;
                }
            }
            m_shaders.back().push_back(shader);
        }
    }
    // Every pass is tried even after a failure, so one call collects all the errors.
    return ok ? D3D_OK : D3DXERR_INVALIDDATA;
}

// ---- handles --------------------------------------------------------------------------------

int CPFxEffect::FindParameter(D3DXHANDLE handle) const
{
    if (!handle)
        return -1;
    // A handle this effect issued is the name's own c_str pointer and matches by address; the
    // second loop accepts any string equal to a name, and the first equal name wins.
    for (size_t i = 0; i < m_desc.parameters.size(); ++i)
        if (m_desc.parameters[i].name.c_str() == handle)
            return int(i);
    for (size_t i = 0; i < m_desc.parameters.size(); ++i)
        if (m_desc.parameters[i].name == handle)
            return int(i);
    return -1;
}

int CPFxEffect::FindTechnique(D3DXHANDLE handle) const
{
    if (!handle)
        return -1;
    for (size_t i = 0; i < m_desc.techniques.size(); ++i)
        if (m_desc.techniques[i].name.c_str() == handle)
            return int(i);
    for (size_t i = 0; i < m_desc.techniques.size(); ++i)
        if (m_desc.techniques[i].name == handle)
            return int(i);
    return -1;
}

HRESULT CPFxEffect::GetDesc(D3DXEFFECT_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = {"korsavia fx", UINT(m_desc.parameters.size()), UINT(m_desc.techniques.size()), 0};
    return D3D_OK;
}

D3DXHANDLE CPFxEffect::GetParameter(D3DXHANDLE hParent, UINT Index)
{
    // Only top-level parameters exist, so any parent handle yields null.
    return !hParent && Index < m_desc.parameters.size() ? m_desc.parameters[Index].name.c_str() : nullptr;
}

D3DXHANDLE CPFxEffect::GetParameterByName(D3DXHANDLE hParent, LPCSTR pName)
{
    const int index = hParent || !pName ? -1 : FindParameter(pName);
    return index < 0 ? nullptr : m_desc.parameters[size_t(index)].name.c_str();
}

HRESULT CPFxEffect::GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc)
{
    const int index = FindParameter(hParameter);
    if (index < 0 || !pDesc)
        return D3DERR_INVALIDCALL;
    const SPFxParameter& parameter = m_desc.parameters[size_t(index)];
    const UINT floats = FloatCount(parameter.type);
    *pDesc = D3DXPARAMETER_DESC();
    pDesc->Name = parameter.name.c_str();
    pDesc->Type = floats == 0 ? D3DXPT_TEXTURE : D3DXPT_FLOAT;
    // A float3 gives D3DXPC_VECTOR, 1 row, 3 columns and 12 bytes; a float4x4 gives
    // D3DXPC_MATRIX_ROWS, 4 by 4 and 64 bytes; a texture gives D3DXPC_OBJECT, 1 by 1 and
    // pointer-sized.
    pDesc->Class = floats == 0   ? D3DXPC_OBJECT
                   : floats == 1 ? D3DXPC_SCALAR
                   : floats == 16 ? D3DXPC_MATRIX_ROWS
                                  : D3DXPC_VECTOR;
    pDesc->Rows = floats == 16 ? 4 : 1;
    pDesc->Columns = floats == 16 ? 4 : floats == 0 ? 1 : floats;
    pDesc->Bytes = floats == 0 ? UINT(sizeof(void*)) : floats * 4;
    return D3D_OK;
}

D3DXHANDLE CPFxEffect::GetTechnique(UINT Index)
{
    return Index < m_desc.techniques.size() ? m_desc.techniques[Index].name.c_str() : nullptr;
}

D3DXHANDLE CPFxEffect::GetTechniqueByName(LPCSTR pName)
{
    const int index = FindTechnique(pName);
    return index < 0 ? nullptr : m_desc.techniques[size_t(index)].name.c_str();
}

HRESULT CPFxEffect::SetTechnique(D3DXHANDLE hTechnique)
{
    const int index = FindTechnique(hTechnique);
    // Refused between Begin and End, because the saved states and the pass count belong to the
    // technique Begin used.
    if (index < 0 || m_begun)
        return D3DERR_INVALIDCALL;
    m_technique = index;
    return D3D_OK;
}

D3DXHANDLE CPFxEffect::GetCurrentTechnique() { return GetTechnique(UINT(m_technique)); }

HRESULT CPFxEffect::ValidateTechnique(D3DXHANDLE hTechnique)
{
    // Every technique that compiled runs on the layer's devices.
    return FindTechnique(hTechnique) < 0 ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT CPFxEffect::FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique)
{
    if (!pTechnique)
        return D3DERR_INVALIDCALL;
    // A null handle starts at technique 0. An unknown handle gives -1 + 1 = 0 and is turned into
    // null below, as is the index past the last technique; both cases return S_FALSE.
    const int next = hTechnique ? FindTechnique(hTechnique) + 1 : 0;
    *pTechnique = next > 0 || !hTechnique ? GetTechnique(UINT(next)) : nullptr;
    return *pTechnique ? D3D_OK : S_FALSE;
}

// ---- parameters -----------------------------------------------------------------------------

HRESULT CPFxEffect::SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture)
{
    const int index = FindParameter(hParameter);
    if (index < 0 || m_desc.parameters[size_t(index)].type != EPFxParameterType::Texture)
        return D3DERR_INVALIDCALL;
    // AddRef comes before Release, so setting the texture already held does not drop its last
    // reference; passing null just unbinds the parameter.
    if (pTexture)
        pTexture->AddRef();
    if (m_textures[size_t(index)])
        m_textures[size_t(index)]->Release();
    m_textures[size_t(index)] = pTexture;
    return D3D_OK;
}

HRESULT CPFxEffect::SetFloatArray(D3DXHANDLE hParameter, const float* pf, UINT Count)
{
    const int index = FindParameter(hParameter);
    // Count may be smaller than the type's float count: only the leading values change and the
    // rest keep what they had. The new value reaches the device only at the next BeginPass or
    // CommitChanges.
    if (index < 0 || !pf || Count == 0 || Count > FloatCount(m_desc.parameters[size_t(index)].type))
        return D3DERR_INVALIDCALL;
    std::memcpy(m_desc.parameters[size_t(index)].value, pf, Count * sizeof(float));
    return D3D_OK;
}

HRESULT CPFxEffect::SetFloat(D3DXHANDLE hParameter, float f) { return SetFloatArray(hParameter, &f, 1); }

HRESULT CPFxEffect::SetMatrix(D3DXHANDLE hParameter, const D3DMATRIX* pMatrix)
{
    const int index = FindParameter(hParameter);
    if (index < 0 || !pMatrix || m_desc.parameters[size_t(index)].type != EPFxParameterType::Float4x4)
        return D3DERR_INVALIDCALL;
    // Hands the 16 floats to SetFloatArray in the D3DMATRIX's memory order, m[0][0] through
    // m[3][3].
    return SetFloatArray(hParameter, &pMatrix->m[0][0], 16);
}

HRESULT CPFxEffect::GetFloatArray(D3DXHANDLE hParameter, float* pf, UINT Count)
{
    const int index = FindParameter(hParameter);
    // Unlike SetFloatArray, a Count of 0 succeeds and copies nothing; for a texture parameter any
    // larger Count fails.
    if (index < 0 || !pf || Count > FloatCount(m_desc.parameters[size_t(index)].type))
        return D3DERR_INVALIDCALL;
    std::memcpy(pf, m_desc.parameters[size_t(index)].value, Count * sizeof(float));
    return D3D_OK;
}

// ---- passes ---------------------------------------------------------------------------------

bool CPFxEffect::UsesShaders(const SPFxTechnique& technique) const
{
    for (const SPFxPass& pass : technique.passes)
        if (!pass.glsl.empty())
            return true;
    return false;
}

HRESULT CPFxEffect::Begin(UINT* pPasses, DWORD Flags)
{
    // A fault injected by CPD3DBackend is returned before any argument check, so the effect's
    // state is untouched when it fires.
    const HRESULT injected = CPD3DBackend::TakeFault(EPD3DFault::EffectBegin);
    if (FAILED(injected))
        return injected;
    // m_technique starts at 0, so Begin works without SetTechnique as long as the effect has a
    // technique.
    if (!pPasses || m_begun || m_technique < 0 || size_t(m_technique) >= m_desc.techniques.size())
        return D3DERR_INVALIDCALL;
    // Without saving, m_saved stays empty from the last RestoreStates, so End restores nothing.
    if (!(Flags & D3DXFX_DONOTSAVESTATE))
        SaveStates();
    m_begun = true;
    *pPasses = UINT(m_desc.techniques[size_t(m_technique)].passes.size());
    return D3D_OK;
}

HRESULT CPFxEffect::BeginPass(UINT Pass)
{
    const HRESULT injected = CPD3DBackend::TakeFault(EPD3DFault::EffectBeginPass);
    if (FAILED(injected))
        return injected;
    const SPFxTechnique& technique = m_desc.techniques[size_t(m_technique)];
    // Passes cannot nest: EndPass must reset m_pass before the next BeginPass.
    if (!m_begun || m_pass >= 0 || Pass >= technique.passes.size())
        return D3DERR_INVALIDCALL;
    m_pass = int(Pass);
    for (const SPFxAssignment& assignment : technique.passes[Pass].assignments)
        Apply(assignment);
    // In a technique with any GLSL, every pass sets the shader, so a fixed-function pass there
    // binds null; techniques without GLSL leave the device's pixel shader as it was.
    if (UsesShaders(technique))
        m_device->SetPixelShader(m_shaders[size_t(m_technique)][Pass]);
    ApplyTexturesAndConstants(Pass);
    return D3D_OK;
}

HRESULT CPFxEffect::CommitChanges()
{
    if (m_pass < 0)
        return D3DERR_INVALIDCALL;
    // Re-sends only textures and constants, for parameter changes made inside a pass; render,
    // stage, sampler and material assignments are not applied again.
    ApplyTexturesAndConstants(size_t(m_pass));
    return D3D_OK;
}

HRESULT CPFxEffect::EndPass()
{
    if (m_pass < 0)
        return D3DERR_INVALIDCALL;
    // The pass's states stay on the device; only End puts the saved ones back.
    m_pass = -1;
    return D3D_OK;
}

HRESULT CPFxEffect::End()
{
    if (!m_begun)
        return D3DERR_INVALIDCALL;
    m_pass = -1;
    m_begun = false;
    RestoreStates();
    return D3D_OK;
}

void CPFxEffect::Apply(const SPFxAssignment& a)
{
    switch (a.kind) {
    case EPFxStateKind::Render:
        m_device->SetRenderState(D3DRENDERSTATETYPE(a.state), a.value);
        break;
    case EPFxStateKind::Stage:
        m_device->SetTextureStageState(a.index, D3DTEXTURESTAGESTATETYPE(a.state), a.value);
        break;
    case EPFxStateKind::Sampler:
        m_device->SetSamplerState(a.index, D3DSAMPLERSTATETYPE(a.state), a.value);
        break;
    case EPFxStateKind::Material: {
        D3DMATERIAL9 material;
        // Read, change one member, write back: a Power assignment leaves the four colours as the
        // device had them.
        m_device->GetMaterial(&material);
        D3DCOLORVALUE* colours[] = {&material.Diffuse, &material.Ambient, &material.Specular, &material.Emissive};
        if (a.state == DWORD(EPFxMaterialPart::Power))
            material.Power = a.values[0];
        else
            *colours[a.state] = {a.values[0], a.values[1], a.values[2], a.values[3]};
        m_device->SetMaterial(&material);
        break;
    }
    default:
        // The parser never stores PixelShader assignments; the shader is bound in BeginPass.
        break;                                   // textures: ApplyTexturesAndConstants
    }
}

void CPFxEffect::ApplyTexturesAndConstants(size_t pass)
{
    const SPFxPass& desc = m_desc.techniques[size_t(m_technique)].passes[pass];
    for (const SPFxAssignment& assignment : desc.assignments)
        if (assignment.kind == EPFxStateKind::Texture)
            m_device->SetTexture(assignment.index, m_textures[size_t(assignment.parameter)]);
    if (!m_shaders[size_t(m_technique)][pass] || m_registerCount == 0)
        return;
    // A shader exists only if CompileShaders found m_registerCount within
    // kD3DPixelShaderRegisters, so every register written below fits. Unused lanes stay zero, such
    // as the w of a float3.
    float constants[kD3DPixelShaderRegisters][4] = {};
    for (size_t i = 0; i < m_desc.parameters.size(); ++i)
        if (m_registers[i] >= 0)
            std::memcpy(constants[m_registers[i]], m_desc.parameters[i].value,
                        FloatCount(m_desc.parameters[i].type) * sizeof(float));
    m_device->SetPixelShaderConstantF(0, &constants[0][0], m_registerCount);
}

// ---- saved states ---------------------------------------------------------------------------

void CPFxEffect::SaveStates()
{
    m_saved.clear();
    const SPFxTechnique& technique = m_desc.techniques[size_t(m_technique)];
    // Each slot is saved once, at its first occurrence across the technique's passes.
    auto known = [this](const SPFxAssignment& slot) {
        for (const SPSavedState& saved : m_saved)
            if (SameSlot(saved.slot, slot))
                return true;
        return false;
    };
    std::vector<SPFxAssignment> slots;
    for (const SPFxPass& pass : technique.passes)
        for (const SPFxAssignment& assignment : pass.assignments)
            slots.push_back(assignment);
    if (UsesShaders(technique))
        slots.push_back(SPFxAssignment{EPFxStateKind::PixelShader});
    for (const SPFxAssignment& slot : slots) {
        if (known(slot))
            continue;
        SPSavedState saved;
        saved.slot = slot;
        switch (slot.kind) {
        case EPFxStateKind::Render:
            m_device->GetRenderState(D3DRENDERSTATETYPE(slot.state), &saved.value);
            break;
        case EPFxStateKind::Stage:
            m_device->GetTextureStageState(slot.index, D3DTEXTURESTAGESTATETYPE(slot.state), &saved.value);
            break;
        case EPFxStateKind::Sampler:
            m_device->GetSamplerState(slot.index, D3DSAMPLERSTATETYPE(slot.state), &saved.value);
            break;
        case EPFxStateKind::Texture:
            // The Get calls hand back an added reference, which SPSavedState holds until
            // RestoreStates.
            m_device->GetTexture(slot.index, &saved.texture);
            break;
        case EPFxStateKind::PixelShader:
            m_device->GetPixelShader(&saved.shader);
            break;
        case EPFxStateKind::Material:
            break;                               // the whole material, below
        }
        m_saved.push_back(saved);
    }
    m_materialSaved = false;
    // Any material slot means the whole material is read once into m_savedMaterial; if that read
    // fails, there is nothing to restore.
    for (const SPSavedState& saved : m_saved)
        if (saved.slot.kind == EPFxStateKind::Material)
            m_materialSaved = m_device->GetMaterial(&m_savedMaterial) == D3D_OK;
}

void CPFxEffect::RestoreStates()
{
    // States are undone in the reverse order of saving, and the material is restored after the
    // loop.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        const SPFxAssignment& slot = it->slot;
        switch (slot.kind) {
        case EPFxStateKind::Render:
            m_device->SetRenderState(D3DRENDERSTATETYPE(slot.state), it->value);
            break;
        case EPFxStateKind::Stage:
            m_device->SetTextureStageState(slot.index, D3DTEXTURESTAGESTATETYPE(slot.state), it->value);
            break;
        case EPFxStateKind::Sampler:
            m_device->SetSamplerState(slot.index, D3DSAMPLERSTATETYPE(slot.state), it->value);
            break;
        case EPFxStateKind::Texture:
            // The device takes the saved binding back, then the snapshot's own reference is
            // dropped.
            m_device->SetTexture(slot.index, it->texture);
            if (it->texture)
                it->texture->Release();
            break;
        case EPFxStateKind::PixelShader:
            m_device->SetPixelShader(it->shader);
            if (it->shader)
                it->shader->Release();
            break;
        case EPFxStateKind::Material:
            break;
        }
    }
    if (m_materialSaved)
        m_device->SetMaterial(&m_savedMaterial);
    m_saved.clear();
    m_materialSaved = false;
}
