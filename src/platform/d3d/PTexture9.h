// PTexture9.h - a 2-D texture with its mip levels, of either back-end.
//
// Textures outside the default pool keep every level in memory (locking writes there, the
// back-end copies the locked rectangle to the GPU at UnlockRect). A new texture's levels are
// not sent at creation: the back-end marks a level as held once it has sent it whole, and
// sends a level nobody wrote only when the texture is first used. Render targets (default pool,
// D3DUSAGE_RENDERTARGET) have one level, live only in the back-end and cannot be locked.
#pragma once
#include "platform/d3d/PResource9.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

class CPSurface9;

// An allocator that leaves new elements of a trivial type as the memory had them: a level's
// bytes are cleared, or written whole, before anyone reads them (CPTexture9).
template <class T> struct SPUnclearedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = SPUnclearedAllocator<U>; };
    SPUnclearedAllocator() = default;
    template <class U> SPUnclearedAllocator(const SPUnclearedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
using CPLevelBytes = std::vector<uint8_t, SPUnclearedAllocator<uint8_t>>;

class CPTexture9 final : public IDirect3DTexture9, public CPResource9 {
public:
    // Levels 0 means the whole chain down to 1x1. The caller checked the arguments
    // (IsFormatSupported, sizes above 0).
    CPTexture9(CPDevice9& device, UINT width, UINT height, UINT levels, DWORD usage,
               D3DFORMAT format, D3DPOOL pool);
    ~CPTexture9() override;                      // frees the back-end texture

    static UINT GetFormatSize(D3DFORMAT format); // bytes per texel; 0: not a texture format
    static UINT CountLevels(UINT width, UINT height); // the full mip chain

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;

    bool      IsRenderTarget() const { return (m_usage & D3DUSAGE_RENDERTARGET) != 0; }
    D3DFORMAT GetFormat() const { return m_format; }
    UINT      GetWidth(UINT level) const { return m_levels[level].width; }
    UINT      GetHeight(UINT level) const { return m_levels[level].height; }
    // The texels of a level, rows top first, GetFormatSize() bytes each; empty for targets. A
    // level reads as zeros until written, unless its first lock wrote it whole.
    const CPLevelBytes& GetLevelData(UINT level) const;
    CPSurface9& GetSurface(UINT level);           // level below GetLevelCount()

    // Whether the back-end's copy of a level holds its texels (render targets always do).
    bool IsLevelInBackend(UINT level) const { return m_levels[level].inBackend; }
    void SetLevelInBackend(UINT level);
    bool AreAllLevelsInBackend() const { return m_levelsMissing == 0; }

private:
    struct SPLevel;
    static UINT LevelCount(UINT width, UINT height, UINT levels, DWORD usage); // 1 for a target
    // The texels' bytes of every level (a target's at four bytes a texel: the back-end's).
    static size_t HeldBytes(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format);
    static void Clear(const SPLevel& level);      // zeros it when nobody wrote it yet

    struct SPLevel {
        UINT width = 0, height = 0;
        mutable CPLevelBytes data;
        mutable bool cleared = false;             // zeroed, or written whole by the first lock
        bool locked = false;
        bool readOnly = false;
        bool inBackend = false;
        RECT lockedRect = {0, 0, 0, 0};
        std::unique_ptr<CPSurface9> surface;      // made on first request
    };

    DWORD                m_usage;
    D3DFORMAT            m_format;
    std::vector<SPLevel> m_levels;
    size_t               m_levelsMissing = 0;     // levels not yet in the back-end
};
