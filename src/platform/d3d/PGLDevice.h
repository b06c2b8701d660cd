// PGLDevice.h - the OpenGL 3.3 core back-end of the device, through SDL2.
//
// The device draws into an off-screen back buffer of the present parameters' size (colour and
// a 24-bit depth with 8-bit stencil) and Present stretches it onto the window, so the picture
// keeps its size when the window changes, as a windowed Direct3D device does. Render targets
// and the back buffer are stored top row first, like Direct3D's, so surfaces copy and sample
// the same way. There is no device loss on GL; Reset only resizes the back buffer.
//
// The device sends the GL context only what changed (CPGLStateCache): states, bindings,
// sampler parameters and uniforms equal to what the context holds are not sent again, lights
// are placed in view space once per change of a light or of the view (into one uniform buffer
// that every program reads), and the normal matrix is made once per draw and sent with
// world x view in one upload. A new buffer or texture sends nothing until it is written; a buffer
// written under a discard lock is orphaned and only the ranges draws then read are sent; a
// texture lock sends the locked rectangle. SetCaching(false) switches all of that off (every
// state sent each draw, every locked range sent at unlock), to measure the difference.
//
// Limits: stencil, fog, texture transforms and point sprites are not emulated (their states
// are kept but do nothing).
#pragma once
#include "platform/d3d/PDevice9.h"
#include "platform/d3d/PGLProgram.h"
#include "platform/d3d/PGLStateCache.h"

#include <SDL_opengl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;

class CPGLDevice final : public CPDevice9 {
public:
    // A device on the window (an SDL_Window* made with OpenGL), or on a hidden window of its
    // own when window is null. Fills in the present parameters' size (the window's when they
    // give 0) and format. Null, logged, when no OpenGL 3.3 context can be made.
    static CPGLDevice* Create(HWND window, D3DPRESENT_PARAMETERS& pp);

    // The pixels of a render-target surface (null: the back buffer) as 0xAARRGGBB, top row
    // first. False when the surface is not a target of this device.
    bool ReadPixels(IDirect3DSurface9* surface, std::vector<DWORD>& pixels, UINT& width, UINT& height);

    // The cache and the lazy uploads on (the default) or off.
    void SetCaching(bool on);
    bool IsCaching() const { return m_cache.IsEnabled(); }
    // GL calls, draws and uploaded bytes since the device was made or the statistics reset.
    const SPGLStats& GetStats() const { return m_cache.GetStats(); }
    void ResetStats() { m_cache.ResetStats(); }
    // Every GL call sent from now on is appended to log (null: none).
    void SetGLCallLog(std::vector<std::string>* log) { m_cache.SetCallLog(log); }
    // Waits until GL has carried out everything sent (benchmarks time whole frames).
    void Finish() const;

    void UploadBuffer(CPBufferStorage& buffer, UINT offset, UINT size, DWORD lockFlags) override;
    void UploadTexture(CPTexture9& texture, UINT level, const RECT& rect) override;
    void FreeBackendBuffer(CPBufferStorage& buffer) override;
    void FreeBackendTexture(CPTexture9& texture) override;
    void FreeBackendShader(CPPixelShader9& shader) override;

protected:
    ~CPGLDevice() override;

    void    BackendCreateBuffer(CPBufferStorage& buffer, bool index) override;
    void    BackendCreateTexture(CPTexture9& texture) override;
    HRESULT BackendCompileShader(CPPixelShader9& shader, std::string* errors) override;
    void    BackendClear(const RECT* rects, DWORD count, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    void    BackendDraw(const SPDrawCall& draw) override;
    void    BackendStretchRect(CPSurface9& source, const RECT& sourceRect, CPSurface9& dest, const RECT& destRect,
                               D3DTEXTUREFILTERTYPE filter) override;
    void    BackendPresent() override;
    bool    BackendReset(const D3DPRESENT_PARAMETERS& pp) override;

private:
    using Programs = std::unordered_map<uint32_t, std::unique_ptr<CPGLProgram>>; // by variant
    // By the fixed-stage variant's defines behind the vertex variant's number.
    using FixedPrograms = std::unordered_map<std::string, std::unique_ptr<CPGLProgram>>;

    CPGLDevice(const D3DPRESENT_PARAMETERS& pp, SDL_Window* window, bool ownWindow, void* context);
    bool Init();
    void MakeCurrent() const;
    bool MakeBackBuffer(UINT width, UINT height);
    GLuint FramebufferOf(CPSurface9& surface);    // 0 when the surface is no target
    void BindTarget(UINT& width, UINT& height);   // the current render target and depth buffer
    void ApplyRenderStates();
    void BindTextures(bool hasTexture[kD3DTextureStages]);
    void BindVertices(const SPDrawCall& draw);
    void SendPending(const SPDrawCall& draw);    // what the draw reads that GL lacks
    void SendLevel(CPTexture9& texture, UINT level, const RECT& rect);
    // Makes the storage of the buffer bound to GL_COPY_WRITE_BUFFER when GL has none yet, with
    // the buffer's contents (no longer pending) or empty; false when it already had storage.
    bool MakeBufferStorage(CPBufferStorage& buffer, bool withContents);
    void SendLights();                           // into the light buffer, when they changed
    // The program of the variant, made on first use; null (logged) when it does not build.
    CPGLProgram* FixedProgram(uint32_t vertexVariant, const std::string& fixedVariant);
    CPGLProgram* CustomProgram(CPPixelShader9& shader, uint32_t vertexVariant);
    void ForgetPrograms(Programs& programs);

    SDL_Window* m_window;
    bool        m_ownWindow;
    void*       m_context;                       // SDL_GLContext
    GLuint      m_vao = 0;
    GLuint      m_userBuffer = 0;                // vertices of DrawPrimitiveUP
    GLuint      m_lightBuffer = 0;               // the uniform buffer of SPGLLights
    GLuint      m_samplers[kD3DTextureStages] = {};
    GLuint      m_backFramebuffer = 0;
    GLuint      m_backColour = 0;                // renderbuffers of the back buffer
    GLuint      m_backDepth = 0;
    FixedPrograms m_fixedPrograms;
    std::string   m_fixedKey;                    // the key being looked up, kept to reuse its memory
    std::unordered_map<const CPPixelShader9*, Programs> m_customPrograms; // by vertex variant
    std::unordered_map<const CPTexture9*, GLuint> m_targetFramebuffers;
    std::unordered_map<GLuint, GLuint> m_attachedDepth; // framebuffer -> depth renderbuffer
    CPGLStateCache m_cache;
    SPGLLights     m_lights;
};
