// PD3DBackend.h - which back-end Direct3DCreate9 builds, and the faults tests can inject.
//
// The game uses the OpenGL back-end (the default). Tests select the recording back-end, which
// needs no display, and can make chosen calls fail so that the renderer's failure paths run:
// a fault armed with Fail is answered by the next matching calls of any device (count times),
// then disarms itself. Reset() restores every default; tests call it in their tear-down.
#pragma once
#include "platform/d3d/PD3D9Types.h"

#include <vector>

enum class EPD3DBackend { OpenGL, Recording };

enum class EPD3DFault {
    CreateDevice,        // IDirect3D9::CreateDevice
    Reset,               // IDirect3DDevice9::Reset
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateTexture,
    LockVertexBuffer,
    LockIndexBuffer,
    LockTexture,         // IDirect3DTexture9::LockRect
    DrawIndexedPrimitive,
    EffectCompile,       // D3DXCreateEffect (answers D3DXERR_INVALIDDATA with an error text)
    EffectBegin,         // ID3DXEffect::Begin
    EffectBeginPass,     // ID3DXEffect::BeginPass
    Count
};

class CPD3DBackend {
public:
    static void SetType(EPD3DBackend type);
    static EPD3DBackend GetType();

    // The next `count` calls of that kind answer `result` (a failure code).
    static void Fail(EPD3DFault fault, HRESULT result = D3DERR_INVALIDCALL, int count = 1);
    // The armed failure for one call of that kind (consumed), or D3D_OK.
    static HRESULT TakeFault(EPD3DFault fault);

    // What TestCooperativeLevel answers on every device until changed (D3D_OK by default;
    // D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET to act out a lost device). A successful Reset
    // sets it back to D3D_OK.
    static void SetCooperativeLevel(HRESULT result);
    static HRESULT GetCooperativeLevel();

    // The recording adapter: the formats CheckDeviceType accepts in full screen (all five
    // display formats by default) and the pixel-shader version of its caps (2.0 by default).
    static void SetAcceptedFormats(const std::vector<D3DFORMAT>& formats);
    static bool IsFormatAccepted(D3DFORMAT format);
    static void SetPixelShaderVersion(DWORD version);
    static DWORD GetPixelShaderVersion();

    static void Reset();                         // every setting and fault back to its default
};
