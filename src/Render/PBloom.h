// PBloom.h - the glow of the three-dimensional part of the frame.
//
// On a device with pixel shaders of version 2.0 or higher the renderer runs the bloom once per
// frame, after the world layers and before the first screen layer (key 195): the picture drawn
// so far is shrunk into a 256 x 192 render target, processed by the effects
// "data/effects/bloom.fx" and "data/effects/bloom2.fx" (docs/effects.md), and the result is
// added (one + one) onto the whole back buffer. The screen layers drawn afterwards do not glow.
//
// The effect stages never sample the target they draw into: the shrunken picture sits in target
// A, the first effect draws from A into B, the second from B into A, and the last one drawn is
// added to the screen (A alone when neither effect loaded). Target C, of the back buffer's size,
// is made for the layout of the render core but is never drawn or sampled.
//
// The bloom is one object of the render core, not memory-managed. Init after the device is made
// and after every successful reset; Release before every reset. When a render target cannot be
// made the bloom logs one line and stays off until the next Init.
#pragma once
#include "Render/SPScreenVertex.h"
#include "platform/d3d/PD3DX9.h"

#include <vector>

class CPBloom {
public:
    static constexpr UINT kTargetWidth = 256;    // targets A and B
    static constexpr UINT kTargetHeight = 192;
    static constexpr const char* kEffect1 = "data/effects/bloom.fx";
    static constexpr const char* kEffect2 = "data/effects/bloom2.fx";

    CPBloom();                                   // idle: no device
    ~CPBloom();                                  // releases whatever device objects it still holds

    CPBloom(const CPBloom&) = delete;
    CPBloom& operator=(const CPBloom&) = delete;

    // Loads both effects (a missing file leaves its effect out silently, a broken one is
    // logged) and makes the render targets at the back buffer's size. 0 on success, also when
    // an effect failed; E_FAIL without a device (nothing else done); the failing call's code
    // when the targets cannot be made (logged; the bloom stays off).
    HRESULT Init(IDirect3DDevice9* device);
    // The two steps of a frame, one right after the other: Capture copies the back buffer into
    // A and makes B the render target; Apply copies it again, runs the effects and adds the
    // result onto the back buffer, which is the render target again afterwards. Both answer 0
    // and do nothing while the bloom is off.
    HRESULT Capture();
    HRESULT Apply();
    // Releases every device object and forgets the device. Answers 0.
    HRESULT Release();

    bool IsOn() const { return m_on; }           // the targets exist
    // Read access for tests: 0 target A, 1 B, 2 C (null while off); effects 1 and 2 (null when
    // not loaded) and the number of their texture parameters; the two quads.
    IDirect3DTexture9* GetTarget(int index) const { return m_targets[index].texture; }
    ID3DXEffect* GetEffect(int index) const { return m_effects[index].effect; }
    size_t GetTextureHandleCount(int index) const { return m_effects[index].textureHandles.size(); }
    const SPScreenVertex* GetSmallQuad() const { return m_smallQuad; }
    const SPScreenVertex* GetFullQuad() const { return m_fullQuad; }

private:
    struct SPTarget {
        IDirect3DTexture9* texture = nullptr;    // one reference each
        IDirect3DSurface9* surface = nullptr;
    };
    struct SPBloomEffect {
        ID3DXEffect*            effect = nullptr; // one reference
        std::vector<D3DXHANDLE> textureHandles;  // every texture parameter, in declaration order
    };

    void    LoadEffect(const char* path, SPBloomEffect& slot);
    HRESULT CreateTargets();
    HRESULT CreateTarget(UINT width, UINT height, D3DFORMAT format, SPTarget& target, int line);
    void    ReleaseTargets();
    void    SetStates();
    void    RestoreStates();
    // Runs the effect's passes over the small quad into dest, its textures bound to source.
    void    RunEffect(SPBloomEffect& slot, const SPTarget& source, const SPTarget& dest);
    void    DrawQuad(const SPScreenVertex* quad);

    IDirect3DDevice9*  m_device = nullptr;       // the render core's; not counted
    SPTarget           m_targets[3];             // A, B, C
    IDirect3DSurface9* m_backBuffer = nullptr;   // render target 0 when the targets were made
    IDirect3DSurface9* m_depthSurface = nullptr; // null when the device has none
    SPBloomEffect      m_effects[2];
    bool               m_on = false;
    SPScreenVertex     m_smallQuad[4];
    SPScreenVertex     m_fullQuad[4];
};
