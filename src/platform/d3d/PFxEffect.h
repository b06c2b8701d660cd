// PFxEffect.h - an effect of our .fx format on a device (the ID3DXEffect of the layer).
//
// Float parameters are the pixel shader's vec4 registers, in declaration order (a float4x4
// takes four, one a row); a pass's GLSL sees each parameter under its own name. The effect
// holds a reference to its device.
#pragma once
#include "platform/d3d/PD3DX9.h"
#include "platform/d3d/PFxDesc.h"

#include <string>
#include <vector>

class CPFxEffect final : public ID3DXEffect {
public:
    // Compiles the passes' shaders; on failure answers D3DXERR_INVALIDDATA with the errors.
    static HRESULT Create(IDirect3DDevice9* device, SPFxDesc desc, CPFxEffect** effect,
                          std::vector<std::string>& errors);

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    HRESULT GetDesc(D3DXEFFECT_DESC* pDesc) override;
    D3DXHANDLE GetParameter(D3DXHANDLE hParent, UINT Index) override;
    D3DXHANDLE GetParameterByName(D3DXHANDLE hParent, LPCSTR pName) override;
    HRESULT GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) override;
    D3DXHANDLE GetTechnique(UINT Index) override;
    D3DXHANDLE GetTechniqueByName(LPCSTR pName) override;
    HRESULT SetTechnique(D3DXHANDLE hTechnique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    HRESULT ValidateTechnique(D3DXHANDLE hTechnique) override;
    HRESULT FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique) override;

    HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) override;
    HRESULT SetFloat(D3DXHANDLE hParameter, float f) override;
    HRESULT SetFloatArray(D3DXHANDLE hParameter, const float* pf, UINT Count) override;
    HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DMATRIX* pMatrix) override;
    HRESULT GetFloatArray(D3DXHANDLE hParameter, float* pf, UINT Count) override;

    HRESULT Begin(UINT* pPasses, DWORD Flags) override;
    HRESULT BeginPass(UINT Pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;

    HRESULT OnLostDevice() override { return D3D_OK; }  // shaders and states survive a reset
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    struct SPSavedState {
        SPFxAssignment         slot;               // kind, index and state saved
        DWORD                  value = 0;
        IDirect3DBaseTexture9* texture = nullptr;  // one reference
        IDirect3DPixelShader9* shader = nullptr;   // one reference
    };

    CPFxEffect(IDirect3DDevice9* device, SPFxDesc desc);
    ~CPFxEffect() override;

    HRESULT CompileShaders(std::vector<std::string>& errors);
    int  FindParameter(D3DXHANDLE handle) const;   // -1 when unknown
    int  FindTechnique(D3DXHANDLE handle) const;
    bool UsesShaders(const SPFxTechnique& technique) const;
    void SaveStates();
    void RestoreStates();
    void Apply(const SPFxAssignment& assignment);
    void ApplyTexturesAndConstants(size_t pass); // the parameter-driven part of a pass

    IDirect3DDevice9*                               m_device;
    SPFxDesc                                        m_desc;
    std::vector<int>                                m_registers;  // per parameter; -1 textures
    UINT                                            m_registerCount = 0;
    std::vector<IDirect3DBaseTexture9*>             m_textures;   // per parameter, referenced
    std::vector<std::vector<IDirect3DPixelShader9*>> m_shaders;   // per technique and pass
    std::vector<SPSavedState>                       m_saved;
    D3DMATERIAL9                                    m_savedMaterial{};
    bool                                            m_materialSaved = false;
    int                                             m_technique = 0;
    bool                                            m_begun = false;
    int                                             m_pass = -1;  // the pass begun, or -1
    ULONG                                           m_refs = 1;
};
