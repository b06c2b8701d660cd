// PDevice9.h - the Direct3D 9 device shared by both back-ends: the state, the platform's rules
// on arguments, scenes, locks and resets, and the resources' lifetime.
//
// Every call is checked and stored here exactly as the platform would; a back-end only turns
// the stored state into pixels through the protected hooks (the recording back-end leaves them
// empty). Calls are written to a call log when recording is on, one line a call, e.g.
// "SetRenderState(27, 1)" with every argument as a number (pointers as 1 or 0).
#pragma once
#include "platform/d3d/PD3D9.h"
#include "platform/d3d/PFvfLayout.h"
#include "platform/d3d/PResource9.h"

#include <initializer_list>
#include <memory>
#include <unordered_set>
#include <vector>

class CPBufferStorage;
class CPIndexBuffer9;
class CPPixelShader9;
class CPSurface9;
class CPTexture9;
class CPVertexBuffer9;

constexpr UINT kD3DPixelShaderRegisters = 32;

// Everything the device remembers that is plain data (bindings are kept apart).
struct SPDeviceState {
    DWORD        renderStates[kD3DRenderStateCount];
    DWORD        stageStates[kD3DTextureStages][kD3DStageStateCount];
    DWORD        samplerStates[kD3DTextureStages][kD3DSamplerStateCount];
    D3DMATRIX    world, view, projection;
    D3DLIGHT9    lights[kD3DMaxLights];
    bool         lightEnabled[kD3DMaxLights];
    D3DMATERIAL9 material;
    DWORD        fvf;
    UINT         streamOffset;                   // bytes
    UINT         streamStride;                   // bytes
    float        psConstants[kD3DPixelShaderRegisters][4];

    static SPDeviceState Defaults();             // the platform's state after creation or Reset
};

// One draw, as the back-end receives it after the checks.
struct SPDrawCall {
    D3DPRIMITIVETYPE type;
    UINT             vertexCount;                // vertices the primitives use (not indexed)
    UINT             indexCount;                 // indices the primitives use (indexed)
    SPFvfLayout      layout;
    UINT             stride;
    // The vertex source: a stream (vertexBuffer, first vertex at byte vertexOffset) or memory.
    const CPVertexBuffer9* vertexBuffer;
    UINT                   vertexOffset;
    const void*            userVertices;
    // The index source (indexed draws): indexBuffer from index firstIndex.
    const CPIndexBuffer9*  indexBuffer;
    UINT                   firstIndex;
    INT                    baseVertex;           // added to every index
    // Indexed draws: the vertices the caller says the indices reach (MinIndex, NumVertices),
    // counted from baseVertex.
    UINT                   minIndex;
    UINT                   numVertices;
};

class CPDevice9 : public IDirect3DDevice9 {
public:
    // pp is complete (sizes and formats filled in); recordCalls turns the call log on.
    CPDevice9(const D3DPRESENT_PARAMETERS& pp, bool recordCalls);

    ULONG AddRef() override;
    ULONG Release() override;                    // at 0 drops every binding; gone with the last resource

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const void* pDirtyRegion) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const RECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
    HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT SetFVF(DWORD FVF) override;
    HRESULT GetFVF(DWORD* pFVF) override;

    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                          D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreatePixelShader(const char* pGlslSource, IDirect3DPixelShader9** ppShader,
                              std::string* pErrors) override;

    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) override;
    HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;

    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinIndex, UINT NumVertices,
                                 UINT StartIndex, UINT PrimCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                            const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;

    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                        IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                        D3DTEXTUREFILTERTYPE Filter) override;

    // Read access for tests and back-ends.
    const SPDeviceState&          GetState() const { return m_state; }
    const D3DPRESENT_PARAMETERS&  GetPresentParameters() const { return m_params; }
    bool                          IsInScene() const { return m_inScene; }
    CPTexture9*                   GetBoundTexture(DWORD stage) const { return m_textures[stage].Get(); }
    CPVertexBuffer9*              GetStreamSource() const { return m_stream.Get(); }
    CPIndexBuffer9*               GetIndices() const { return m_indices.Get(); }
    CPPixelShader9*               GetBoundPixelShader() const { return m_pixelShader.Get(); }
    CPSurface9*                   GetCurrentRenderTarget() const { return m_renderTarget.Get(); }
    CPSurface9*                   GetCurrentDepthSurface() const { return m_depthSurface.Get(); }
    CPSurface9&                   GetBackBufferSurface() const { return *m_backBuffer; }
    size_t                        CountResources() const { return m_resources.size(); }
    // Changes whenever a light, a light's enable flag or the view transform changes value (so
    // a back-end places its lights in view space once per change, not per draw).
    uint64_t                      GetLightingSerial() const { return m_lightingSerial; }

    // The call log (empty unless recording).
    const std::vector<std::string>& GetCallLog() const { return m_calls; }
    void ClearCallLog() { m_calls.clear(); }
    // Whether calls are logged from now on (a recording device starts logging). A benchmark turns
    // the log off to time the renderer's own work rather than the log's formatting; the state is
    // kept either way.
    void SetCallLogging(bool on) { m_recordCalls = on; }
    // "Name(a, b, c)" as the call log writes it.
    static std::string FormatCall(const char* name, std::initializer_list<double> args);

    // Resource bookkeeping (called by the resources).
    void RegisterResource(CPResource9* resource);
    void UnregisterResource(CPResource9* resource);
    // The bytes [offset, offset + size) of the buffer were written under a lock with these flags.
    virtual void UploadBuffer(CPBufferStorage& buffer, UINT offset, UINT size, DWORD lockFlags) {}
    // The rectangle of the texture's level was written.
    virtual void UploadTexture(CPTexture9& texture, UINT level, const RECT& rect) {}
    virtual void FreeBackendBuffer(CPBufferStorage& buffer) {}
    virtual void FreeBackendTexture(CPTexture9& texture) {}
    virtual void FreeBackendShader(CPPixelShader9& shader) {}

protected:
    ~CPDevice9() override;

    // Back-end hooks, called after the checks; the recording back-end leaves them empty.
    virtual void    BackendCreateBuffer(CPBufferStorage& buffer, bool index) {}
    virtual void    BackendCreateTexture(CPTexture9& texture) {}
    virtual HRESULT BackendCompileShader(CPPixelShader9& shader, std::string* errors) { return D3D_OK; }
    virtual void    BackendClear(const RECT* rects, DWORD count, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {}
    virtual void    BackendDraw(const SPDrawCall& draw) {}
    virtual void    BackendStretchRect(CPSurface9& source, const RECT& sourceRect, CPSurface9& dest,
                                       const RECT& destRect, D3DTEXTUREFILTERTYPE filter) {}
    virtual void    BackendPresent() {}
    // The back buffer and depth buffer follow new present parameters; false: the reset fails.
    virtual bool    BackendReset(const D3DPRESENT_PARAMETERS& pp) { return true; }

    // Drops every binding (before the device goes, or a Reset).
    void DropBindings();

private:
    void Record(const char* name, std::initializer_list<double> args);
    void RestoreDefaults();                      // states, bindings and viewport after a Reset
    void MakeDeviceSurfaces();
    HRESULT CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, SPDrawCall& draw, UINT& count) const;
    HRESULT CheckIndices(const SPDrawCall& draw) const;
    void    DeleteIfUnused();

    D3DPRESENT_PARAMETERS m_params;
    SPDeviceState         m_state;
    ULONG                 m_refs = 1;
    bool                  m_inScene = false;
    bool                  m_releasing = false;   // inside the last Release
    bool                  m_recordCalls;
    uint64_t              m_lightingSerial = 1;
    std::vector<std::string> m_calls;
    std::unordered_set<CPResource9*> m_resources;

    std::unique_ptr<CPSurface9> m_backBuffer;
    std::unique_ptr<CPSurface9> m_depthBuffer;   // null without an automatic depth buffer

    TPBinding<CPVertexBuffer9> m_stream;
    TPBinding<CPIndexBuffer9>  m_indices;
    TPBinding<CPTexture9>      m_textures[kD3DTextureStages];
    TPBinding<CPPixelShader9>  m_pixelShader;
    TPBinding<CPSurface9>      m_renderTarget;
    TPBinding<CPSurface9>      m_depthSurface;
};

// Vertices that PrimitiveCount primitives of that type use; 0 for an unknown type.
UINT CountPrimitiveVertices(D3DPRIMITIVETYPE type, UINT primitiveCount);
