// PEffect.h - one compiled effect from an effect file of "Data\Effects", with the handles of
// its texture parameters tex0, tex1, ...
//
// Made only by CPEffectManager::GetEffect and shared by every material that names the file.
// When the last holder releases it the sweep destroys it, and it leaves the manager's table,
// so a later request compiles the file again. Told about device loss and reset like every
// device resource; the compiled effect and its handles survive a reset.
#pragma once
#include "Render/IPDeviceResource.h"
#include "core/IPMMObject.h"
#include "platform/d3d/PD3DX9.h"

#include <string>
#include <vector>

class CPFile;
class CPTextureBlock;

class CPEffect : public IPMMObject, public IPDeviceResource {
public:
    CPEffect() = default;
    ~CPEffect() override;                        // leaves the manager's table; releases the effect

    // Compiles "Data\Effects\<name>" on the renderer's device; a file that cannot be read is
    // replaced by "_default.fx" (the name stays the one asked for). true when an effect was
    // made; false (logged) when it cannot be compiled or "_default.fx" is missing as well.
    bool Load(const std::string& name);

    // Binds texture i of the block to parameter tex<i>, for every i that both have.
    void SetTextures(const CPTextureBlock* block);

    // The compiled effect, without a reference; null when no load succeeded.
    ID3DXEffect* GetEffect() const { return m_effect; }
    const std::string& GetName() const { return m_name; }
    // A pass of its technique blends onto what lies behind or writes no depth (glows, smoke,
    // streaks): within a layer such effects are drawn after the others, so that what they lie
    // in front of cannot paint over them.
    bool IsBlended() const { return m_blended; }
    size_t GetTextureHandleCount() const { return m_textureHandles.size(); }

    void OnLostDevice() override;
    void OnResetDevice() override;

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPEffect - " + m_name; }

private:
    // Creates the effect from the file's text; a failure logs the DirectX error report with
    // reportLine and the compiler's text.
    bool Compile(const CPFile& file, int reportLine);
    void CollectTextureHandles();
    void ReadBlending(const CPFile& file);       // m_blended from the first technique's passes
    void ReleaseEffect();

    std::vector<D3DXHANDLE> m_textureHandles;    // entry i: parameter "tex<i>"
    ID3DXEffect*            m_effect = nullptr;  // one reference
    std::string             m_name;
    bool                    m_blended = false;
};
