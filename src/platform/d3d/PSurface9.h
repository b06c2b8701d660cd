// PSurface9.h - a surface: one level of a texture, or the device's back buffer or depth buffer.
//
// A texture's surface shares the texture's reference counts (holding the surface keeps the
// texture alive). The device's own surfaces live as long as the device; their counts only tell
// whether the application still holds them, which blocks a Reset as on the platform.
#pragma once
#include "platform/d3d/PD3D9.h"

#include <cstdint>

class CPTexture9;

class CPSurface9 final : public IDirect3DSurface9 {
public:
    CPSurface9(CPTexture9& texture, UINT level);  // a texture's level
    explicit CPSurface9(const D3DSURFACE_DESC& desc); // a device surface, no reference held
    ~CPSurface9() override = default;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;

    void AddRefInternal();
    void ReleaseInternal();

    CPTexture9* GetTexture() const { return m_texture; } // null for a device surface
    UINT GetLevel() const { return m_level; }
    bool IsHeldByApplication() const { return m_external > 0; } // device surfaces only
    bool IsRenderTarget() const;
    UINT GetWidth() const;
    UINT GetHeight() const;
    void SetDesc(const D3DSURFACE_DESC& desc) { m_desc = desc; } // a device surface after Reset

    uintptr_t GetBackendHandle() const { return m_backendHandle; }
    void      SetBackendHandle(uintptr_t handle) { m_backendHandle = handle; }

private:
    CPTexture9*     m_texture = nullptr;
    UINT            m_level = 0;
    D3DSURFACE_DESC m_desc{};
    ULONG           m_external = 0;
    ULONG           m_internal = 0;
    uintptr_t       m_backendHandle = 0;          // device surfaces: a GL renderbuffer or 0
};
