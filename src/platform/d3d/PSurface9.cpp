/*
 * Forwards a texture level's reference counts, description and size to its texture. A device
 * surface keeps its own counts and description instead, and releasing it never deletes it.
 */
#include "platform/d3d/PSurface9.h"

#include "platform/d3d/PTexture9.h"

CPSurface9::CPSurface9(CPTexture9& texture, UINT level) : m_texture(&texture), m_level(level)
{
}

CPSurface9::CPSurface9(const D3DSURFACE_DESC& desc) : m_desc(desc)
{
}

ULONG CPSurface9::AddRef()
{
    if (m_texture)
        return m_texture->AddRefExternal();
    return ++m_external;
}

ULONG CPSurface9::Release()
{
    if (m_texture)
        return m_texture->ReleaseExternal();     // may delete the texture and this surface
    // A device surface's count stops at zero rather than wrapping, and reaching zero deletes
    // nothing.
    if (m_external > 0)
        --m_external;
    return m_external;
}

void CPSurface9::AddRefInternal()
{
    if (m_texture)
        m_texture->AddRefInternal();
    else
        ++m_internal;
}

void CPSurface9::ReleaseInternal()
{
    if (m_texture)
        m_texture->ReleaseInternal();
    else if (m_internal > 0)
        --m_internal;
}

HRESULT CPSurface9::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    // A texture level takes its description from the texture, so it always has that level's own
    // width and height.
    if (m_texture)
        return m_texture->GetLevelDesc(m_level, pDesc);
    *pDesc = m_desc;
    return D3D_OK;
}

bool CPSurface9::IsRenderTarget() const
{
    return m_texture ? m_texture->IsRenderTarget() : (m_desc.Usage & D3DUSAGE_RENDERTARGET) != 0;
}

UINT CPSurface9::GetWidth() const { return m_texture ? m_texture->GetWidth(m_level) : m_desc.Width; }
UINT CPSurface9::GetHeight() const { return m_texture ? m_texture->GetHeight(m_level) : m_desc.Height; }
