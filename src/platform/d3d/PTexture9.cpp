/*
 * Keeps a texture's mip levels as byte arrays in memory, except for render targets, which keep
 * only their sizes. The constructor passes HeldBytes to CPResource9 for charging and sizes the
 * levels with LevelCount. LockRect hands out a pointer into a level's bytes, and UnlockRect asks
 * the device to upload the locked rectangle unless the lock was read-only. Clear zeroes unwritten
 * levels lazily, and SetLevelInBackend counts down m_levelsMissing.
 */
#include "platform/d3d/PTexture9.h"

#include "platform/d3d/PD3DBackend.h"
#include "platform/d3d/PDevice9.h"
#include "platform/d3d/PSurface9.h"

#include <algorithm>

CPTexture9::CPTexture9(CPDevice9& device, UINT width, UINT height, UINT levels, DWORD usage,
                       D3DFORMAT format, D3DPOOL pool)
    : CPResource9(device, pool, HeldBytes(width, height, levels, usage, format)), m_usage(usage),
      m_format(format)
{
    m_levels.resize(LevelCount(width, height, levels, usage));
    for (size_t i = 0; i < m_levels.size(); ++i) {
        SPLevel& level = m_levels[i];
        // Each level halves the one before, never below 1: a 4 x 2 texture has levels of 4 x 2, 2
        // x 1 and 1 x 1.
        level.width = std::max(1u, width >> i);
        level.height = std::max(1u, height >> i);
        if (!IsRenderTarget())
            level.data.resize(size_t(level.width) * level.height * GetFormatSize(format));
        level.inBackend = IsRenderTarget();
    }
    m_levelsMissing = IsRenderTarget() ? 0 : m_levels.size();
}

UINT CPTexture9::LevelCount(UINT width, UINT height, UINT levels, DWORD usage)
{
    if (usage & D3DUSAGE_RENDERTARGET)
        return 1;
    // A level count above the full chain is clamped to it: 8 x 8 with levels 10 gives 4.
    return std::min(levels == 0 ? CountLevels(width, height) : levels, CountLevels(width, height));
}

size_t CPTexture9::HeldBytes(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format)
{
    const UINT count = LevelCount(width, height, levels, usage);
    size_t texels = 0;
    for (UINT i = 0; i < count; ++i)
        texels += size_t(std::max(1u, width >> i)) * std::max(1u, height >> i);
    // Each texel counts at no less than four bytes. A 4 x 2 A8 texture with a full chain has 8 + 2
    // + 1 = 11 texels, so 44 bytes, which CPResource9 charges twice.
    return texels * std::max(GetFormatSize(format), 4u);
}

void CPTexture9::Clear(const SPLevel& level)
{
    if (level.cleared)
        return;
    std::fill(level.data.begin(), level.data.end(), uint8_t(0));
    level.cleared = true;
}

const CPLevelBytes& CPTexture9::GetLevelData(UINT level) const
{
    Clear(m_levels[level]);
    return m_levels[level].data;
}

void CPTexture9::SetLevelInBackend(UINT level)
{
    // Only a level's first move into the back-end lowers the missing count, so repeated calls for
    // one level count once.
    if (!m_levels[level].inBackend && m_levelsMissing > 0)
        --m_levelsMissing;
    m_levels[level].inBackend = true;
}

CPTexture9::~CPTexture9()
{
    GetDevice().FreeBackendTexture(*this);
}

UINT CPTexture9::GetFormatSize(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
        return 2;
    case D3DFMT_A8: case D3DFMT_L8:
        return 1;
    default:
        return 0;
    }
}

UINT CPTexture9::CountLevels(UINT width, UINT height)
{
    UINT count = 1;
    for (UINT size = std::max(width, height); size > 1; size >>= 1)
        ++count;
    return count;
}

HRESULT CPTexture9::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    if (!pDesc || Level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    *pDesc = {m_format, D3DRTYPE_SURFACE, m_usage, GetPool(), D3DMULTISAMPLE_NONE, 0,
              m_levels[Level].width, m_levels[Level].height};
    return D3D_OK;
}

CPSurface9& CPTexture9::GetSurface(UINT level)
{
    SPLevel& entry = m_levels[level];
    if (!entry.surface)
        entry.surface.reset(new CPSurface9(*this, level));
    return *entry.surface;
}

HRESULT CPTexture9::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel)
{
    if (!ppSurfaceLevel || Level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    CPSurface9& surface = GetSurface(Level);
    surface.AddRef();
    *ppSurfaceLevel = &surface;
    return D3D_OK;
}

HRESULT CPTexture9::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (!pLockedRect)
        return D3DERR_INVALIDCALL;
    *pLockedRect = {0, nullptr};
    // An armed LockTexture fault fails the call before any argument check, with the locked rect
    // already zeroed.
    const HRESULT injected = CPD3DBackend::TakeFault(EPD3DFault::LockTexture);
    if (FAILED(injected))
        return injected;
    if (Level >= m_levels.size() || IsRenderTarget() || m_levels[Level].locked)
        return D3DERR_INVALIDCALL;
    SPLevel& level = m_levels[Level];
    const RECT whole = {0, 0, LONG(level.width), LONG(level.height)};
    const RECT r = pRect ? *pRect : whole;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        r.right > whole.right || r.bottom > whole.bottom)
        return D3DERR_INVALIDCALL;
    const UINT texel = GetFormatSize(m_format);
    // Only a writable lock of the whole level skips zeroing, since the caller will write every
    // byte. A partial or read-only lock zeroes a level nobody has written yet.
    if (!(r.left == 0 && r.top == 0 && r.right == whole.right && r.bottom == whole.bottom &&
          !(Flags & D3DLOCK_READONLY)))
        Clear(level);
    level.cleared = true;                        // written whole by this lock, or zeroed
    level.locked = true;
    level.readOnly = (Flags & D3DLOCK_READONLY) != 0;
    level.lockedRect = r;
    pLockedRect->Pitch = INT(level.width * texel);
    // Pitch is the full row width. For a 64-wide A8R8G8B8 level and a rect starting at (8, 4),
    // pBits is (4 * 64 + 8) * 4 = 1056 bytes in.
    pLockedRect->pBits = level.data.data() + (size_t(r.top) * level.width + size_t(r.left)) * texel;
    return D3D_OK;
}

HRESULT CPTexture9::UnlockRect(UINT Level)
{
    if (Level >= m_levels.size() || !m_levels[Level].locked)
        return D3DERR_INVALIDCALL;
    m_levels[Level].locked = false;
    if (!m_levels[Level].readOnly)
        GetDevice().UploadTexture(*this, Level, m_levels[Level].lockedRect);
    return D3D_OK;
}
