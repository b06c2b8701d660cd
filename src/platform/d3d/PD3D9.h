// PD3D9.h - the Direct3D 9 device interface of the graphics layer.
//
// The subset of Direct3D 9 that the renderer calls, with the platform's names, arguments and
// result codes. Objects are reference counted like COM objects: whoever receives one from a
// Create or Get call owns one reference and gives it back with Release; an object is destroyed
// when the last reference goes. The device keeps its own (internal) references to what is bound
// to it, and lives on after its last Release until every resource it made is gone, so a texture
// or buffer released after the device is still torn down on a working context.
//
// Two back-ends implement it, chosen by CPD3DBackend when the device is created: the recording
// device (keeps the state and a call log for tests, with fault injection) and the OpenGL 3.3
// device (draws through a GLSL emulation of the fixed-function stages).
//
// One deliberate extension: CreatePixelShader takes GLSL source text (see docs/effects.md), and
// pixel-shader constants are vec4 registers of that shader.
#pragma once
#include "platform/d3d/PD3D9Types.h"

#include <string>

using ULONG = uint32_t;

class IPUnknown {
public:
    virtual ULONG AddRef() = 0;                  // the new count
    virtual ULONG Release() = 0;                 // the new count; 0: the object is gone
protected:
    virtual ~IPUnknown() = default;
};

class IDirect3DSurface9 : public IPUnknown {
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
};

class IDirect3DBaseTexture9 : public IPUnknown {
public:
    virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    // D3DERR_INVALIDCALL for a level that does not exist.
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    // The level's surface with one reference (which also keeps the texture alive).
    virtual HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) = 0;
    // Locks a level of a managed or system-memory texture; pRect null locks it whole. pBits
    // points at the rectangle's first texel; rows are Pitch bytes apart. Render targets and
    // levels already locked answer D3DERR_INVALIDCALL.
    virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;
};

class IDirect3DVertexBuffer9 : public IPUnknown {
public:
    // Locks SizeToLock bytes from OffsetToLock (0 and 0: all). D3DLOCK_DISCARD gives fresh
    // contents on dynamic buffers. D3DERR_INVALIDCALL when locked already or out of range.
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DIndexBuffer9 : public IPUnknown {
public:
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DPixelShader9 : public IPUnknown {};

class IDirect3DDevice9 : public IPUnknown {
public:
    // D3D_OK, D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET.
    virtual HRESULT TestCooperativeLevel() = 0;
    // Restores the device with new present parameters. Every state returns to its default and
    // every binding is dropped. D3DERR_INVALIDCALL while the application still holds a
    // resource of the default pool (as on the platform).
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    // Shows the back buffer; every argument must be null here.
    virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const void* pDirtyRegion) = 0;
    virtual HRESULT BeginScene() = 0;            // D3DERR_INVALIDCALL inside a scene
    virtual HRESULT EndScene() = 0;              // D3DERR_INVALIDCALL outside a scene
    // Clears the whole render target (Count 0, pRects null) or the given rectangles.
    virtual HRESULT Clear(DWORD Count, const RECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                          DWORD Stencil) = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    virtual HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) = 0;
    virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;

    // Light slots 0 to 29 (kD3DMaxLights); a higher index answers D3DERR_INVALIDCALL.
    virtual HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) = 0;
    virtual HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) = 0;
    virtual HRESULT LightEnable(DWORD Index, BOOL Enable) = 0;
    virtual HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* pMaterial) = 0;
    virtual HRESULT SetFVF(DWORD FVF) = 0;
    virtual HRESULT GetFVF(DWORD* pFVF) = 0;

    // pSharedHandle must be null. Length in bytes.
    virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) = 0;
    // Levels 0 makes the whole mip chain. Render targets must be in the default pool.
    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                  D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
    // Compiles a GLSL fragment shader (our extension; the text format is in docs/effects.md).
    // On failure D3DERR_INVALIDCALL, and pErrors (when given) receives the compiler's text.
    virtual HRESULT CreatePixelShader(const char* pGlslSource, IDirect3DPixelShader9** ppShader,
                                      std::string* pErrors) = 0;

    virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                    UINT OffsetInBytes, UINT Stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;
    virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) = 0; // null: none
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) = 0; // null: fixed function
    virtual HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) = 0;
    // Vec4 registers 0 to 31 of the pixel shader.
    virtual HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                            UINT Vector4fCount) = 0;

    // Draws from stream 0 and the index buffer; every index, with BaseVertexIndex added, must
    // address a vertex inside the stream, else D3DERR_INVALIDCALL and nothing is drawn.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinIndex,
                                         UINT NumVertices, UINT StartIndex, UINT PrimCount) = 0;
    // Draws vertices from memory with the current FVF; unbinds stream 0 and its offset.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;

    // Render target 0 with one reference; the back buffer until another is set.
    virtual HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
    virtual HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) = 0;
    // Copies a rectangle (null: whole surface) between render-target surfaces, scaling with
    // the filter (D3DTEXF_POINT or D3DTEXF_LINEAR).
    virtual HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                D3DTEXTUREFILTERTYPE Filter) = 0;
};

class IDirect3D9 : public IPUnknown {
public:
    // D3D_OK when the adapter can show that format in that mode, else D3DERR_NOTAVAILABLE.
    virtual HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                    D3DFORMAT BackBufferFormat, BOOL bWindowed) = 0;
    virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) = 0;
    // hFocusWindow (or the present parameters' window) is the SDL_Window* to draw in; the
    // OpenGL back-end makes a hidden window of its own when both are null. A windowed device
    // with width or height 0 takes the window's size.
    virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                 DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

// The Direct3D object of the back-end chosen by CPD3DBackend; null when the SDK version is not
// D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);
