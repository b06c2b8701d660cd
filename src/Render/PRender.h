// PRender.h - the render device task: owns the Direct3D device, the render queue of layers,
// the render block that collects each frame's objects, the static meshes, the frame's lights
// and the screen fade, and draws every frame, last in the pass (the shell gives it priority
// 10000).
//
// Start creates the device for the kernel's window (windowed or full screen from the
// configuration) and everything that depends on it; no window, no device. The device is
// installed in the device-resource registry (IPDeviceResource::GetDevice), where every other
// part of the renderer reaches it. The render queue and the static meshes are objects of their
// own that the renderer owns. The window procedure calls ResetDevice after the window is restored or
// activated; registered device resources are told before and after.
//
// Layers are drawn in ascending key order. A layer with a camera sets the view and projection
// for itself and for the later layers of the same frame without one; every frame starts from
// the default camera, so a camera never carries over from one frame into the next.
#pragma once
#include "Render/IPFrameObserver.h"
#include "Render/IPFrameSink.h"
#include "Render/cameras/PBaseCamera.h"
#include "Render/PBloom.h"
#include "Render/PLayerNode.h"
#include "Render/materials/PMaterial.h"
#include "Render/objects/PMeshCache.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderQueue.h"
#include "core/IPTask.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "platform/d3d/PD3DX9.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPRender : public IPTask, public CPSingleton<CPRender>, public IPFrameSink {
public:
    static constexpr int     kMaxLights = 30;    // lights kept per frame; more are dropped
    static constexpr int32_t kScreenLayer = 195; // from here on layers draw in interface units (PScreenSpace.h)
    static constexpr int32_t kShadowLayer = 16;
    static constexpr double  kRateSpan = 0.5;    // seconds of real time a frame rate is measured over

    CPRender();                                  // not faded, no device
    ~CPRender() override;                        // releases the render block, the queue, the
                                                 // meshes and the device

    // Creates the Direct3D object and the device, the statistics font, the render block with
    // its batching buffers, the device states and the shadow material. false (and nothing
    // kept) when already running, without a window, without a Direct3D object, or when no
    // device can be made (logged).
    bool Start() override;
    // One frame: batches what the game handed to the render block during this pass (a render
    // block is batched only when the previous frame queued it), then draws the lights, the
    // layers in key order (each material's batch with one indexed draw per effect pass, then
    // its instances), the statistics line and the fade, and presents. While the device is lost
    // nothing is drawn and the frame's lights and collection are dropped.
    void Execute() override;
    void Stop() override;                        // releases the font, the device, the Direct3D object
    int  GetTaskType() const override { return kTaskTypeSystem; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPRender"; }

    // The device without a reference; null before Start and after Stop.
    IDirect3DDevice9* GetDevice() const { return m_device; }
    // The material of layer 16, "shad.fx", no textures; empty before Start.
    CPPtr<CPMaterial> GetShadowMaterial() const { return m_shadowMaterial; }
    // "<width>x<height>x<depth>" of the configuration, written by Start.
    const std::string& GetModeText() const { return m_modeText; }
    // The adapter runs pixel shaders of version 2.0 or higher (bloom uses them).
    bool AreShadersAvailable() const { return m_shadersAvailable; }
    // The glow added before the first screen layer; made with the device when shaders are
    // available, released before and made again after every reset.
    const CPBloom& GetBloom() const { return m_bloom; }
    // The parameters of the device creation, reused by every reset.
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_presentParameters; }

    // The render block every part of the game hands its frame's objects to; empty before Start.
    CPPtr<CPRenderBlock> GetRenderBlock() const { return m_renderBlock; }
    // Batches block at the start of the next frame (its BeginFrame asks for it); counted until then.
    void QueueForBatching(CPRenderBlock* block) override;

    // Statistics of the frame drawn last: indexed draws of batches and their triangles
    // (instances are not counted), the frames drawn since Start, the frames a second of real
    // time (the program's clock, measured over spans of half a second; 0 until the first span
    // ends) and the line the statistics setting shows.
    int32_t GetDrawCalls() const { return m_drawCalls; }
    int32_t GetTriangles() const { return m_triangles; }
    float   GetFramesCounted() const { return m_framesCounted; }
    float   GetFrameRate() const { return m_frameRate; }
    const std::string& GetStatisticsText() const { return m_statisticsText; }
    // Every draw of the frame drawn last, the instances included, and its groups.
    const SPFrameCounts& GetFrameCounts() const { return m_counts; }
    // The observer told after every frame drawn (null: none); not owned, kept across renderers.
    static void SetFrameObserver(IPFrameObserver* observer);
    static IPFrameObserver* GetFrameObserver();

    // Queues a light for this frame; the 31st and later lights of a frame are dropped silently.
    void AddLight(const D3DLIGHT9& light) override;
    int  GetLightCount() const { return m_lightCount; }
    const D3DLIGHT9& GetLight(int index) const   // index < count
    {
        assert(index >= 0 && index < m_lightCount);
        return m_lights[index];
    }

    // Fades the screen: 1 (or more) shows it, 0 (or less, or not a number) blacks it out.
    void  SetFade(float value);
    float GetFadeLevel() const { return m_fadeLevel; } // 0 .. GetFadeRange(); the range: no fade
    int   GetFadeRange() const { return m_fadeRange; }
    // The colour of the fade quad, drawn while the level is below the range: black with alpha
    // 255 - level, truncated (0 at 255.5, 127 at 128, 255 at 0).
    D3DCOLOR GetFadeColour() const;

    // The render queue and the static meshes.
    CPRenderQueue& GetQueue() { return m_queue; }
    const CPRenderQueue& GetQueue() const { return m_queue; }
    CPMeshCache& GetMeshCache() { return m_meshCache; }
    // The camera (counted, may be empty) of a layer of the queue, made when absent.
    void SetLayerCamera(int32_t key, CPPtr<CPBaseCamera> camera) { m_queue.SetLayerCamera(key, camera); }
    // The world matrix that render layer is drawn with (the queue's layer, made when absent).
    void SetLayerMatrix(const D3DXMATRIX& matrix, int32_t key) { m_queue.SetLayerMatrix(matrix, key); }

    // Tells every device resource of the loss, resets the device with the creation's
    // parameters and, when that succeeds, tells them of the reset and sets the states up again.
    // A failed reset drops the frame's lights and leaves the device lost until the next one.
    void ResetDevice();

    // The transforms that stand for every layer of a frame drawn before the first camera.
    static D3DXMATRIX GetDefaultView();
    static D3DXMATRIX GetDefaultProjection();

private:
    HRESULT CreateDevice();                      // fills the present parameters
    HRESULT ChooseFullScreenFormat(D3DFORMAT& format) const;
    void    ShowBlackFrame();
    void    CreateStatisticsFont();
    void    FitStatisticsFont();
    void    SetupDeviceState();
    void    ReleaseDevice();

    void BatchQueuedBlocks();
    void SetFrameTransforms();                   // world identity, the default camera
    void CountFrame();                           // the statistics of a frame that is drawn
    void MeasureFrameRate();
    void EnableLights();
    void DrawLayers();
    void DrawLayer(CPLayerNode& layer);
    void DrawEffectNode(CPLayerNode& layer, CPEffectNode& node);
    void CountGroup(const std::vector<CPIVBlock*>& items);   // a group drawn this frame
    // One material's item: its batched range, then its instances, once per effect pass.
    void DrawItem(const CPLayerNode& layer, ID3DXEffect& fx, UINT passes, const CPIVBlock& item);
    void DrawBatch(const CPLayerNode& layer, ID3DXEffect& fx, UINT passes, const CPIVBlock& item);
    void DrawInstance(const CPLayerNode& layer, const CPDrawable& drawable);
    // Binds the pair to stream 0 and the indices unless it is bound already.
    void BindStream(IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices);
    void ClearStreamCache();
    void DrawStatistics();
    void DrawFadeQuad();
    void DrawScreenQuad(float left, float top, float right, float bottom, D3DCOLOR colour);
    void EndRenderBlockFrame();                  // the render block's EndFrame, when there is one

    bool                   m_shadersAvailable = false;
    CPBloom                m_bloom;
    CPRenderQueue          m_queue;
    CPMeshCache            m_meshCache;
    CPPtr<CPMaterial>      m_shadowMaterial;
    D3DLIGHT9              m_lights[kMaxLights] = {};
    int                    m_lightCount = 0;
    D3DPRESENT_PARAMETERS  m_presentParameters = {};
    IDirect3D9*            m_d3d = nullptr;      // one reference
    IDirect3DDevice9*      m_device = nullptr;   // one reference
    DWORD                  m_creationFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    std::string            m_modeText;
    ID3DXFont*             m_font = nullptr;     // the statistics font; one reference
    int                    m_fontHeight = 0;     // its height in pixels
    CPPtr<CPRenderBlock>   m_renderBlock;
    std::vector<CPPtr<CPRenderBlock>> m_blocksToBatch;   // batched at the next frame's start
    IDirect3DVertexBuffer9* m_streamVertices = nullptr;  // the stream cache: last bound pair
    IDirect3DIndexBuffer9*  m_streamIndices = nullptr;
    bool                   m_worldDirty = false; // the world transform holds an instance's matrix
    float                  m_framesCounted = 0.0f;
    double                 m_rateStart = 0.0;    // the program's clock where the span began, seconds
    int                    m_rateFrames = 0;     // frames drawn in the span
    float                  m_frameRate = 0.0f;   // frames a second of the last span ended
    int32_t                m_drawCalls = 0;
    int32_t                m_triangles = 0;
    SPFrameCounts          m_counts;
    std::string            m_statisticsText;
    float                  m_fadeLevel = 256.0f;
    int                    m_fadeRange = 256;
};
