/*
 * Implements the Direct3D 9 device's backend on OpenGL 3.3 through SDL. Creation borrows the
 * caller's SDL window or makes a hidden one, then adds a GL context, and the Backend methods turn
 * the shared device state into GL calls. Buffers and texture levels keep their data on the CPU
 * side and are marked pending. They reach GL either when they are uploaded or when a draw first
 * reads them (SendPending, BindTextures). GL state mostly goes through m_cache, and Note records
 * the direct GL calls it does not wrap. Drawing goes into an offscreen back framebuffer that
 * shares one depth renderbuffer with every target, and Present copies it flipped onto the window.
 */
#include "platform/d3d/PGLDevice.h"

#include "base/PLog.h"
#include "platform/PSdlWindow.h"
#include "platform/d3d/PIndexBuffer9.h"
#include "platform/d3d/PPixelShader9.h"
#include "platform/d3d/PSurface9.h"
#include "platform/d3d/PTexture9.h"
#include "platform/d3d/PVertexBuffer9.h"

#include <SDL.h>

#include <algorithm>

namespace {

// The size of the hidden window. Its drawable is never shown, and the back buffer takes
// kDefaultWidth and kDefaultHeight instead.
constexpr int kHiddenWindowSize = 16;            // the window of a device made without one
// The back buffer size given to a device with its own hidden window when the present parameters
// say 0.
constexpr UINT kDefaultWidth = 640;
constexpr UINT kDefaultHeight = 480;

// How one Direct3D format lives in GL: internalFormat is the storage, layout and type describe the
// CPU texels, and swizzle gives the channels Direct3D reads.
struct SPGLFormat {
    D3DFORMAT format;
    GLint     internalFormat;
    GLenum    layout;
    GLenum    type;
    GLint     swizzle[4];
};

// The GL_BGRA layouts with the _REV packed types read Direct3D's little-endian ARGB words as they
// lie in memory. The X formats swizzle alpha to one. A8 keeps its byte in red and moves it to
// alpha, with zero colour. L8 repeats red into all three colour channels.
const SPGLFormat kFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {D3DFMT_R5G6B5, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}},
};

// A linear search by format. An unknown format falls back to the first entry, A8R8G8B8.
const SPGLFormat& FormatOf(D3DFORMAT format)
{
    for (const SPGLFormat& entry : kFormats)
        if (entry.format == format)
            return entry;
    return kFormats[0];                          // the device accepts no other format
}

// The table is indexed by the Direct3D compare value, so 1 (Never) gives GL_NEVER and 8 (Always)
// gives GL_ALWAYS. Index 0 and anything from 9 up give GL_ALWAYS.
GLenum CompareFunction(DWORD cmp)
{
    static const GLenum kFunctions[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return cmp < 9 ? kFunctions[cmp] : GL_ALWAYS;
}

// The table is indexed by the Direct3D blend value, so 1 (Zero) gives GL_ZERO and 5 (SrcAlpha)
// gives GL_SRC_ALPHA. Index 0 and values from 12 up give GL_ONE.
GLenum BlendFactor(DWORD blend)
{
    static const GLenum kFactors[] = {GL_ONE, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                      GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
                                      GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
    return blend < 12 ? kFactors[blend] : GL_ONE;
}

// The same scheme, from 1 (Add) to 5 (Max). 0 and out-of-range values add.
GLenum BlendEquation(DWORD op)
{
    static const GLenum kEquations[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                        GL_MIN, GL_MAX};
    return op < 6 ? kEquations[op] : GL_FUNC_ADD;
}

// Triangle lists, and any type not listed, draw as GL_TRIANGLES.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:     return GL_POINTS;
    case D3DPT_LINELIST:      return GL_LINES;
    case D3DPT_LINESTRIP:     return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:   return GL_TRIANGLE_FAN;
    default:                  return GL_TRIANGLES;
    }
}

// Wrap and any unknown mode repeat.
GLint AddressMode(DWORD address)
{
    switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:  return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default:                 return GL_REPEAT;
    }
}

// Folds Direct3D's separate min and mip filters into GL's single minification filter, with
// Anisotropic counting as linear. Min Linear with mip Point gives GL_LINEAR_MIPMAP_NEAREST. Mip
// None ignores the mip chain altogether.
GLint MinFilter(DWORD min, DWORD mip)
{
    const bool linear = min != D3DTEXF_POINT && min != D3DTEXF_NONE;
    if (mip == D3DTEXF_NONE)
        return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// The backend handles of buffers, textures and framebuffers carry the GL name in a uintptr_t.
GLuint NameOf(uintptr_t handle) { return static_cast<GLuint>(handle); }

} // namespace

// The HWND is taken as an SDL_Window*. Null makes the device open video and a hidden window of its
// own, which it then also closes. Each failure undoes what was set up before it, in reverse order,
// and answers null.
CPGLDevice* CPGLDevice::Create(HWND window, D3DPRESENT_PARAMETERS& pp)
{
    SDL_Window* native = static_cast<SDL_Window*>(window);
    const bool own = native == nullptr;
    if (own) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Device, "D3D: no video for a GL device: %s", SDL_GetError());
            return nullptr;
        }
        // The GL attributes are requested before the window is made, so the context created on it
        // gets them.
        CPSdlWindow::RequestGLAttributes();
        native = SDL_CreateWindow("", 0, 0, kHiddenWindowSize, kHiddenWindowSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!native) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Device, "D3D: cannot make a hidden GL window: %s", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
    }
    SDL_GLContext context = SDL_GL_CreateContext(native);
    GLint major = 0, minor = 0;
    if (context) {
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
    }
    // major*10+minor orders the versions: 3.2 gives 32 and is refused, while 4.1 gives 41 and
    // passes. A failed context also lands here, reporting 0.0.
    if (!context || major * 10 + minor < 33) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Device, "D3D: no OpenGL 3.3 context (%d.%d): %s", major, minor, SDL_GetError());
        if (context)
            SDL_GL_DeleteContext(context);
        if (own) {
            SDL_DestroyWindow(native);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);                    // presentation is immediate
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(native, &width, &height);
    // A zero size takes the window's drawable size, or 640x480 for a hidden window. The caller's
    // pp is updated, so the caller sees the size chosen.
    if (pp.BackBufferWidth == 0)
        pp.BackBufferWidth = own ? kDefaultWidth : UINT(width);
    if (pp.BackBufferHeight == 0)
        pp.BackBufferHeight = own ? kDefaultHeight : UINT(height);
    if (pp.BackBufferFormat == D3DFMT_UNKNOWN)
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    // When Init fails, the new device is dropped through Release, not delete.
    CPGLDevice* device = new CPGLDevice(pp, native, own, context);
    if (!device->Init()) {
        device->Release();
        return nullptr;
    }
    return device;
}

CPGLDevice::CPGLDevice(const D3DPRESENT_PARAMETERS& pp, SDL_Window* window, bool ownWindow, void* context)
    : CPDevice9(pp, false), m_window(window), m_ownWindow(ownWindow), m_context(context)
{
}

// Builds the objects every draw shares: one vertex array, a buffer for user vertices, one sampler
// per stage, and the uniform buffer of lights. The lights buffer is allocated at full size and
// bound once to its binding point. An alignment of 1 lets rows of any byte width pass without
// padding, such as a 3-texel R5G6B5 row of 6 bytes.
bool CPGLDevice::Init()
{
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_userBuffer);
    glGenSamplers(kD3DTextureStages, m_samplers);
    glGenBuffers(1, &m_lightBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, m_lightBuffer);
    glBufferData(GL_UNIFORM_BUFFER, SPGLLights::kBufferSize, nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, SPGLLights::kBinding, m_lightBuffer);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnable(GL_CULL_FACE);                      // the cull state itself is GL_CULL_FACE's flag
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    // The GL calls above bypassed the cache, so it drops whatever it assumed about GL state.
    m_cache.Invalidate();
    // The variant of the platform's default stages (stage 0 modulates a texture) proves that
    // the fixed-function program builds here.
    const bool textured[kD3DTextureStages] = {true};
    // Only stage 0 is textured, since the aggregate initializer leaves the other stages false.
    if (!FixedProgram(0, CPGLProgram::GetFixedVariant(SPDeviceState::Defaults(), textured)))
        return false;
    const D3DPRESENT_PARAMETERS& pp = GetPresentParameters();
    // The back buffer comes last, at the sizes Create filled into the present parameters.
    return MakeBackBuffer(pp.BackBufferWidth, pp.BackBufferHeight);
}

// The context is made current first so that every delete reaches this device's GL objects. The
// program maps are cleared before the context itself is deleted. The window and the video
// subsystem are closed only when the device made them.
CPGLDevice::~CPGLDevice()
{
    MakeCurrent();
    m_customPrograms.clear();
    m_fixedPrograms.clear();
    for (const auto& entry : m_targetFramebuffers)
        glDeleteFramebuffers(1, &entry.second);
    glDeleteFramebuffers(1, &m_backFramebuffer);
    glDeleteRenderbuffers(1, &m_backColour);
    glDeleteRenderbuffers(1, &m_backDepth);
    glDeleteSamplers(kD3DTextureStages, m_samplers);
    glDeleteBuffers(1, &m_userBuffer);
    glDeleteBuffers(1, &m_lightBuffer);
    glDeleteVertexArrays(1, &m_vao);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_ownWindow) {
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Switches only when another context, or none, is current, so repeated calls cost a single query.
void CPGLDevice::MakeCurrent() const
{
    if (SDL_GL_GetCurrentContext() != m_context)
        SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
}

void CPGLDevice::Finish() const
{
    MakeCurrent();
    glFinish();
}

// Cached uniforms and the lights' serial are dropped along with the mode change. The next draw
// then sends them again instead of relying on values recorded under the other mode.
void CPGLDevice::SetCaching(bool on)
{
    m_cache.SetEnabled(on);
    for (auto& entry : m_fixedPrograms)
        entry.second->ForgetUniforms();
    for (auto& entry : m_customPrograms)
        for (auto& variant : entry.second)
            variant.second->ForgetUniforms();
    m_lights.serial = 0;
}

// Called from Init and from BackendReset. The GL names are made only once, and later calls just
// reallocate the renderbuffers at the new size, which discards their contents. Recording the depth
// attachment here lets BindTarget skip reattaching it.
bool CPGLDevice::MakeBackBuffer(UINT width, UINT height)
{
    MakeCurrent();
    if (!m_backFramebuffer) {
        glGenFramebuffers(1, &m_backFramebuffer);
        glGenRenderbuffers(1, &m_backColour);
        glGenRenderbuffers(1, &m_backDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, m_backColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width), GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, m_backDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    m_cache.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_backFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_backColour);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_backDepth);
    m_attachedDepth[m_backFramebuffer] = m_backDepth;
    GetBackBufferSurface().SetBackendHandle(m_backFramebuffer);
    // Answers false for a size GL cannot use. The log carries the size that was asked for.
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Device, "D3D: the %ux%u back buffer is incomplete", width, height);
        return false;
    }
    return true;
}

// ---- resources ------------------------------------------------------------------------------

void CPGLDevice::BackendCreateBuffer(CPBufferStorage& buffer, bool index)
{
    MakeCurrent();
    GLuint name = 0;
    glGenBuffers(1, &name);
    m_cache.Note("glGenBuffers");
    // No storage yet: GL makes it with the first contents (MakeBufferStorage), so it is neither
    // cleared nor filled twice.
    buffer.MarkPending(0, buffer.GetLength());
    // The handle is set although no storage exists yet. MakeBufferStorage goes by
    // IsStorageInBackend, not by the handle.
    buffer.SetBackendHandle(name);
}

// Makes the GL storage once, on whatever buffer is bound to GL_COPY_WRITE_BUFFER, which every
// caller binds first. It answers false when the storage already exists, and callers then fall back
// to sub-data updates. Dynamic usage picks GL_DYNAMIC_DRAW. With contents, nothing in the buffer
// stays pending.
bool CPGLDevice::MakeBufferStorage(CPBufferStorage& buffer, bool withContents)
{
    if (buffer.IsStorageInBackend())
        return false;
    m_cache.BufferData(GL_COPY_WRITE_BUFFER, buffer.GetLength(), withContents ? buffer.GetData() : nullptr,
                       (buffer.GetUsage() & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    buffer.SetStorageInBackend();
    if (withContents)
        buffer.ClearPending(0, buffer.GetLength());
    return true;
}

void CPGLDevice::UploadBuffer(CPBufferStorage& buffer, UINT offset, UINT size, DWORD lockFlags)
{
    MakeCurrent();
    m_cache.BindBuffer(GL_COPY_WRITE_BUFFER, NameOf(buffer.GetBackendHandle()));
    if (IsCaching() && (lockFlags & D3DLOCK_DISCARD) && (buffer.GetUsage() & D3DUSAGE_DYNAMIC)) {
        // Orphan: a map that invalidates the whole buffer lets GL hand out fresh storage while
        // draws still reading the old one keep it (and costs no clearing, unlike new storage
        // from glBufferData). What was written reaches GL when a draw reads it (SendPending).
        if (!MakeBufferStorage(buffer, false))
            m_cache.OrphanBuffer(GL_COPY_WRITE_BUFFER, buffer.GetLength());
        // The whole buffer becomes pending again, because the new or orphaned storage holds none
        // of the old contents.
        buffer.MarkPending(0, buffer.GetLength());
        return;
    }
    if (MakeBufferStorage(buffer, true))         // the first contents make the storage
        return;
    // Later locks send only their range. A lock at offset 64 of 32 bytes writes bytes 64 to 96 and
    // clears the pending mark on that range.
    m_cache.BufferSubData(GL_COPY_WRITE_BUFFER, offset, size, buffer.GetData() + offset);
    buffer.ClearPending(offset, offset + size);
}

void CPGLDevice::FreeBackendBuffer(CPBufferStorage& buffer)
{
    MakeCurrent();
    const GLuint name = NameOf(buffer.GetBackendHandle());
    // The cache forgets the name before GL frees it, since GL may hand the same name out again.
    m_cache.ForgetBuffer(name);
    glDeleteBuffers(1, &name);
}

void CPGLDevice::BackendCreateTexture(CPTexture9& texture)
{
    MakeCurrent();
    const SPGLFormat& format = FormatOf(texture.GetFormat());
    GLuint name = 0;
    glGenTextures(1, &name);
    m_cache.BindTexture(0, name);
    // MAX_LEVEL limits sampling to the levels the texture has. A one-level texture gets 0, so GL
    // does not count it incomplete for want of further levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(texture.GetLevelCount()) - 1);
    // The swizzle is a texture parameter, set once here from the format table.
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    // A render target's storage is made now (GL alone ever writes it). Other textures get each
    // level's storage with its texels when the level is first sent (SendLevel): the loader
    // writes the levels next, and a level nobody writes is sent when the texture is first
    // drawn with.
    if (texture.IsRenderTarget())
        for (UINT level = 0; level < texture.GetLevelCount(); ++level)
            m_cache.TexImage2D(GLint(level), format.internalFormat, GLsizei(texture.GetWidth(level)),
                               GLsizei(texture.GetHeight(level)), format.layout, format.type, nullptr, 0);
    texture.SetBackendHandle(name);
}

// Sends one level's texels from the CPU copy to the texture the cache has bound. The first send of
// a level makes its storage and carries the whole level, whatever rect was asked for. Later sends
// carry just the rect.
void CPGLDevice::SendLevel(CPTexture9& texture, UINT level, const RECT& rect)
{
    const SPGLFormat& format = FormatOf(texture.GetFormat());
    const UINT width = texture.GetWidth(level);
    RECT r = rect;
    if (!texture.IsLevelInBackend(level))        // GL holds nothing of it yet: all of it
        r = {0, 0, LONG(width), LONG(texture.GetHeight(level))};
    const UINT texel = CPTexture9::GetFormatSize(texture.GetFormat());
    // The byte offset of the rect's first texel within the level. With width 256, 4-byte texels
    // and a rect at left 3, top 2, it is (2*256+3)*4 = 2060.
    const size_t first = (size_t(r.top) * width + size_t(r.left)) * texel;
    const size_t bytes = size_t(r.bottom - r.top) * size_t(r.right - r.left) * texel;
    // Setting the row length to the full level width makes GL step over whole level rows between
    // the rect's rows.
    m_cache.UnpackRowLength(GLint(width));
    if (!texture.IsLevelInBackend(level))        // the level's storage, made with its texels
        m_cache.TexImage2D(GLint(level), format.internalFormat, GLsizei(width), GLsizei(texture.GetHeight(level)),
                           format.layout, format.type, texture.GetLevelData(level).data(), bytes);
    else
        m_cache.TexSubImage2D(GLint(level), r.left, r.top, r.right - r.left, r.bottom - r.top, format.layout,
                              format.type, texture.GetLevelData(level).data() + first, bytes);
    texture.SetLevelInBackend(level);
}

void CPGLDevice::UploadTexture(CPTexture9& texture, UINT level, const RECT& rect)
{
    MakeCurrent();
    m_cache.BindTexture(0, NameOf(texture.GetBackendHandle()));
    // Without caching, every upload sends the whole level, whatever rect was locked.
    if (IsCaching())
        SendLevel(texture, level, rect);
    else
        SendLevel(texture, level, RECT{0, 0, LONG(texture.GetWidth(level)), LONG(texture.GetHeight(level))});
}

void CPGLDevice::FreeBackendTexture(CPTexture9& texture)
{
    MakeCurrent();
    // A render-target texture may own a framebuffer made by FramebufferOf. That framebuffer and
    // its depth record are removed before the texture they attach to.
    auto target = m_targetFramebuffers.find(&texture);
    if (target != m_targetFramebuffers.end()) {
        m_attachedDepth.erase(target->second);
        m_cache.ForgetFramebuffer(target->second);
        glDeleteFramebuffers(1, &target->second);
        m_targetFramebuffers.erase(target);
    }
    const GLuint name = NameOf(texture.GetBackendHandle());
    m_cache.ForgetTexture(name);
    glDeleteTextures(1, &name);
}

// Compiles by building the program for the default vertex variant, and its log goes back to the
// caller. Storing the program also registers the shader in m_customPrograms, which CustomProgram
// requires before it builds other variants.
HRESULT CPGLDevice::BackendCompileShader(CPPixelShader9& shader, std::string* errors)
{
    MakeCurrent();
    // The lit variant proves the source; the others are made when a draw needs them.
    const uint32_t vertexVariant = CPGLProgram::GetVertexVariant(SPDeviceState::Defaults(), SPFvfLayout());
    std::string log;
    std::unique_ptr<CPGLProgram> program = CPGLProgram::CreateCustom(vertexVariant, shader.GetSource(), log);
    if (!program) {
        if (errors)
            *errors = log;
        return D3DERR_INVALIDCALL;
    }
    m_customPrograms[&shader][vertexVariant] = std::move(program);
    return D3D_OK;
}

void CPGLDevice::ForgetPrograms(Programs& programs)
{
    // Each program's name is dropped from the cache before the programs themselves are released.
    for (auto& entry : programs)
        m_cache.ForgetProgram(entry.second->GetName());
    programs.clear();
}

void CPGLDevice::FreeBackendShader(CPPixelShader9& shader)
{
    MakeCurrent();
    auto programs = m_customPrograms.find(&shader);
    // A shader that never compiled here has nothing to free.
    if (programs == m_customPrograms.end())
        return;
    ForgetPrograms(programs->second);
    m_customPrograms.erase(programs);
}

// ---- targets --------------------------------------------------------------------------------

GLuint CPGLDevice::FramebufferOf(CPSurface9& surface)
{
    // The back buffer surface has no texture and maps to the back framebuffer. Any other
    // textureless surface, and any texture that is not a render target, give 0.
    CPTexture9* texture = surface.GetTexture();
    if (!texture)
        return &surface == &GetBackBufferSurface() ? m_backFramebuffer : 0;
    if (!texture->IsRenderTarget())
        return 0;
    // operator[] makes a zero entry for a target seen for the first time. The framebuffer is then
    // made on demand, with level 0 as its colour and no depth.
    GLuint& framebuffer = m_targetFramebuffers[texture];
    if (!framebuffer) {
        glGenFramebuffers(1, &framebuffer);
        m_cache.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               NameOf(texture->GetBackendHandle()), 0);
        m_cache.Note("glFramebufferTexture2D");
        // Depth is attached later by BindTarget, when it is needed.
        m_attachedDepth[framebuffer] = 0;
    }
    return framebuffer;
}

// Binds the current render target for drawing and answers its size, which also becomes the full
// viewport.
void CPGLDevice::BindTarget(UINT& width, UINT& height)
{
    MakeCurrent();
    CPSurface9& target = *GetCurrentRenderTarget();
    const GLuint framebuffer = FramebufferOf(target);
    m_cache.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // The back buffer's depth renderbuffer is the only depth buffer. It is attached to whichever
    // target draws while a depth surface is set, and detached (0) otherwise. m_attachedDepth
    // remembers each framebuffer's attachment, so GL is called only when it changes.
    const GLuint depth = GetCurrentDepthSurface() ? m_backDepth : 0;
    GLuint& attached = m_attachedDepth[framebuffer];
    if (attached != depth) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        m_cache.Note("glFramebufferRenderbuffer", {double(depth)});
        attached = depth;
    }
    width = target.GetWidth();
    height = target.GetHeight();
    m_cache.Viewport(0, 0, GLsizei(width), GLsizei(height));
}

// Reads a surface as one DWORD per pixel, or the back buffer when the surface is null, and answers
// false when it has no framebuffer. GL_BGRA with GL_UNSIGNED_INT_8_8_8_8_REV puts each pixel in
// its DWORD as 0xAARRGGBB. Targets are stored top row first, so pixels[0] is the top-left pixel.
bool CPGLDevice::ReadPixels(IDirect3DSurface9* surface, std::vector<DWORD>& pixels, UINT& width, UINT& height)
{
    MakeCurrent();
    CPSurface9* source = surface ? static_cast<CPSurface9*>(surface) : &GetBackBufferSurface();
    const GLuint framebuffer = FramebufferOf(*source);
    if (!framebuffer)
        return false;
    width = source->GetWidth();
    height = source->GetHeight();
    pixels.assign(size_t(width) * height, 0);
    m_cache.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    m_cache.Note("glReadPixels");
    return true;
}

// ---- frame ----------------------------------------------------------------------------------

void CPGLDevice::BackendClear(const RECT* rects, DWORD count, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    UINT width = 0, height = 0;
    BindTarget(width, height);
    // The write masks are opened because glClear obeys them. The next draw sets them back from the
    // render states.
    m_cache.ColorMask(0xF);
    m_cache.DepthMask(true);
    glStencilMask(0xFF);
    // A D3DCOLOR is ARGB in one DWORD, so 0x80FF0000 clears to red 1, green 0, blue 0 and alpha
    // 128/255.
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 ((color >> 24) & 0xFF) / 255.0f);
    glClearDepth(z);
    glClearStencil(GLint(stencil & 0xFF));
    m_cache.Note("glClearColor+Depth+Stencil+StencilMask");
    const GLbitfield mask = ((flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0) |
                            ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0) |
                            ((flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0);
    // Null rects clear the whole target, and scissoring is turned off so an earlier scissor box
    // cannot limit it.
    if (!rects) {
        m_cache.Enable(CPGLStateCache::kScissorTest, false);
        glClear(mask);
        m_cache.Note("glClear", {double(mask)});
        return;
    }
    m_cache.Enable(CPGLStateCache::kScissorTest, true);
    for (DWORD i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        if (r.right > r.left && r.bottom > r.top)
            glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top); // rows are top first
        glClear(mask);
        m_cache.Note("glScissor+glClear", {double(mask)});
    }
    // Scissoring is left off after the rects, as the full clear leaves it.
    m_cache.Enable(CPGLStateCache::kScissorTest, false);
}

void CPGLDevice::ApplyRenderStates()
{
    const DWORD* rs = GetState().renderStates;
    // Depth testing needs both a depth surface and ZEnable. Without a surface, BindTarget has
    // attached no depth to test against.
    m_cache.Enable(CPGLStateCache::kDepthTest, GetCurrentDepthSurface() && rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    m_cache.DepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
    m_cache.DepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
    m_cache.Enable(CPGLStateCache::kBlend, rs[D3DRS_ALPHABLENDENABLE] != 0);
    m_cache.BlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
    m_cache.BlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    // Targets are stored top row first, so a triangle Direct3D sees counter-clockwise on the
    // screen is clockwise in GL's window coordinates. GL culls back faces (set once).
    m_cache.Enable(CPGLStateCache::kCullFace, rs[D3DRS_CULLMODE] != D3DCULL_NONE);
    // GL culls back faces. GL_CCW makes GL's counter-clockwise faces front, so GL's clockwise
    // faces are culled, and those are Direct3D's counter-clockwise ones. CW works the other way
    // round.
    if (rs[D3DRS_CULLMODE] != D3DCULL_NONE)
        m_cache.FrontFace(rs[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_CCW : GL_CW);
    // Only the low four bits of ColorWriteEnable go to the colour mask, one per channel.
    m_cache.ColorMask(rs[D3DRS_COLORWRITEENABLE] & 0xF);
    m_cache.PolygonMode(rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                        : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                : GL_FILL);
}

// Binds each stage's texture and sampler. It reports per stage whether a texture is bound, which
// selects the fixed-function variant.
void CPGLDevice::BindTextures(bool hasTexture[kD3DTextureStages])
{
    const SPDeviceState& s = GetState();
    for (DWORD stage = 0; stage < kD3DTextureStages; ++stage) {
        CPTexture9* texture = GetBoundTexture(stage);
        hasTexture[stage] = texture != nullptr;
        const int unit = int(stage);
        // Levels never sent reach GL here. SendLevel widens the empty rect to the whole level
        // because the level is not in the backend yet. The texture is bound on the stage's unit
        // first, so the sends go to it.
        if (texture && !texture->AreAllLevelsInBackend()) {
            m_cache.BindTexture(unit, NameOf(texture->GetBackendHandle()));
            for (UINT level = 0; level < texture->GetLevelCount(); ++level)
                if (!texture->IsLevelInBackend(level))
                    SendLevel(*texture, level, RECT{0, 0, 0, 0});
        }
        // A stage without a texture binds 0.
        m_cache.BindTexture(unit, texture ? NameOf(texture->GetBackendHandle()) : 0);
        const DWORD* ss = s.samplerStates[stage];
        const GLuint sampler = m_samplers[stage];
        m_cache.SamplerParameter(unit, sampler, GL_TEXTURE_WRAP_S, AddressMode(ss[D3DSAMP_ADDRESSU]));
        m_cache.SamplerParameter(unit, sampler, GL_TEXTURE_WRAP_T, AddressMode(ss[D3DSAMP_ADDRESSV]));
        m_cache.SamplerParameter(unit, sampler, GL_TEXTURE_MAG_FILTER,
                                 ss[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
        m_cache.SamplerParameter(unit, sampler, GL_TEXTURE_MIN_FILTER,
                                 MinFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER]));
        // A bound sampler's parameters take precedence over the texture's own, so each stage's
        // addressing and filtering come from here.
        m_cache.BindSampler(unit, sampler);
    }
}

// Points the vertex array's attributes at the draw's vertices: position at 0, then normal,
// diffuse, specular and two texture coordinates at 1 to 5.
void CPGLDevice::BindVertices(const SPDrawCall& draw)
{
    uintptr_t base = draw.vertexOffset;
    // User vertices are copied into the one stream buffer on each draw and start at offset 0. A
    // vertex buffer keeps the draw's vertexOffset.
    if (draw.userVertices) {
        m_cache.BindBuffer(GL_ARRAY_BUFFER, m_userBuffer);
        m_cache.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(draw.vertexCount) * draw.stride, draw.userVertices,
                           GL_STREAM_DRAW);
        base = 0;
    } else {
        m_cache.BindBuffer(GL_ARRAY_BUFFER, NameOf(draw.vertexBuffer->GetBackendHandle()));
    }
    const SPFvfLayout& layout = draw.layout;
    const GLsizei stride = GLsizei(draw.stride);
    // Pretransformed vertices carry a fourth position component, the rhw.
    m_cache.AttributePointer(0, layout.rhw ? 4 : 3, GL_FLOAT, false, stride, base);
    // The colour attributes give GL_BGRA as their size. That is GL's way to read Direct3D's
    // byte-ordered colours as four normalized components.
    const struct { GLuint index; int offset; GLint size; GLenum type; bool normalized; } attributes[] = {
        {1, layout.normal, 3, GL_FLOAT, false},
        {2, layout.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, true},
        {3, layout.specular, GL_BGRA, GL_UNSIGNED_BYTE, true},
        {4, layout.texCoord[0], 2, GL_FLOAT, false},
        {5, layout.texCoord[1], 2, GL_FLOAT, false},
    };
    for (const auto& a : attributes) {
        // An absent attribute gets the constant 0, so a shader reading it sees zeros.
        if (a.offset == SPFvfLayout::kAbsent)
            m_cache.AttributeConstant(a.index, 0.0f, 0.0f, 0.0f, 0.0f);
        else
            m_cache.AttributePointer(a.index, a.size, a.type, a.normalized, stride, base + uintptr_t(a.offset));
    }
}

// Before an indexed draw, sends only the pending parts of its buffers that the draw can read, not
// the whole buffers.
void CPGLDevice::SendPending(const SPDrawCall& draw)
{
    // The range is clamped to the buffer, and an empty range is dropped. A buffer never given
    // storage gets it now, with all of its contents.
    auto send = [this](const CPBufferStorage& buffer, uint64_t begin, uint64_t end) {
        auto& storage = const_cast<CPBufferStorage&>(buffer);
        end = std::min<uint64_t>(end, storage.GetLength());
        if (begin >= end)
            return;
        m_cache.BindBuffer(GL_COPY_WRITE_BUFFER, NameOf(storage.GetBackendHandle()));
        if (MakeBufferStorage(storage, true))    // drawn before it was ever written
            return;
        storage.TakePending(UINT(begin), UINT(end), [&](UINT offset, UINT size) {
            m_cache.BufferSubData(GL_COPY_WRITE_BUFFER, offset, size, storage.GetData() + offset);
        });
    };
    if (draw.vertexBuffer->HasPending()) {
        // The vertices read start at baseVertex+minIndex, floored at 0. With base 10, minIndex 2,
        // 4 vertices of 32 bytes and offset 0, bytes 384 to 512 are sent.
        const int64_t first = std::max<int64_t>(0, int64_t(draw.baseVertex) + draw.minIndex);
        send(*draw.vertexBuffer, draw.vertexOffset + uint64_t(first) * draw.stride,
             draw.vertexOffset + (uint64_t(first) + draw.numVertices) * draw.stride);
    }
    if (draw.indexBuffer->HasPending()) {
        const UINT size = draw.indexBuffer->GetIndexSize();
        // The indices read run from firstIndex on, so 3 two-byte indices from firstIndex 6 send
        // bytes 12 to 18.
        send(*draw.indexBuffer, uint64_t(draw.firstIndex) * size, (uint64_t(draw.firstIndex) + draw.indexCount) * size);
    }
}

// Programs are keyed by the vertex variant as one character, followed by the fixed-function
// variant: variant 2 with text abc is keyed 2abc. A build failure is logged and answers null. It
// is not cached, so the next call tries again.
CPGLProgram* CPGLDevice::FixedProgram(uint32_t vertexVariant, const std::string& fixedVariant)
{
    m_fixedKey.assign(1, char('0' + vertexVariant));
    m_fixedKey += fixedVariant;
    auto found = m_fixedPrograms.find(m_fixedKey);
    if (found != m_fixedPrograms.end())
        return found->second.get();
    std::string errors;
    std::unique_ptr<CPGLProgram> program = CPGLProgram::CreateFixed(vertexVariant, fixedVariant, errors);
    if (!program) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Device, "D3D: the fixed-function program (vertex variant %u) does not build:\n%s\n%s",
                        unsigned(vertexVariant), fixedVariant.c_str(), errors.c_str());
        return nullptr;
    }
    return (m_fixedPrograms[m_fixedKey] = std::move(program)).get();
}

// Answers null for a shader that BackendCompileShader did not store. Other vertex variants are
// built from the shader's source on first use and then cached; build failures are not cached.
CPGLProgram* CPGLDevice::CustomProgram(CPPixelShader9& shader, uint32_t vertexVariant)
{
    auto programs = m_customPrograms.find(&shader);
    if (programs == m_customPrograms.end())
        return nullptr;                          // not compiled here
    auto found = programs->second.find(vertexVariant);
    if (found != programs->second.end())
        return found->second.get();
    std::string errors;
    std::unique_ptr<CPGLProgram> program = CPGLProgram::CreateCustom(vertexVariant, shader.GetSource(), errors);
    if (!program) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Device, "D3D: a shader does not build for vertex variant %u:\n%s", unsigned(vertexVariant),
                        errors.c_str());
        return nullptr;
    }
    return (programs->second[vertexVariant] = std::move(program)).get();
}

// With caching on, the uniform buffer is rewritten only when the lighting serial has moved since
// the last build. The ends array is always written, and only count lights' rows follow it, each
// light kRows rows of 16 bytes.
void CPGLDevice::SendLights()
{
    if (IsCaching() && m_lights.serial == GetLightingSerial())
        return;
    m_lights.Build(GetState(), GetLightingSerial());
    m_cache.BindBuffer(GL_COPY_WRITE_BUFFER, m_lightBuffer);
    m_cache.BufferSubData(GL_COPY_WRITE_BUFFER, 0, sizeof(m_lights.ends), m_lights.ends);
    if (m_lights.count > 0)
        m_cache.BufferSubData(GL_COPY_WRITE_BUFFER, sizeof(m_lights.ends), m_lights.count * SPGLLights::kRows * 16,
                              m_lights.rows);
}

// The order matters. The target's size feeds the inputs, and BindTextures fills hasTexture, which
// selects the fixed variant. The program is put in use before the render states are applied, and
// pending data is sent before the vertices are bound. A draw with no program is skipped.
void CPGLDevice::BackendDraw(const SPDrawCall& draw)
{
    UINT width = 0, height = 0;
    BindTarget(width, height);
    m_cache.BindVertexArray(m_vao);
    SendLights();
    SPGLDrawInputs inputs = {&GetState(), &draw.layout, float(width), float(height), {}};
    BindTextures(inputs.hasTexture);
    CPPixelShader9* shader = GetBoundPixelShader();
    const uint32_t vertexVariant = CPGLProgram::GetVertexVariant(GetState(), draw.layout);
    CPGLProgram* program = shader ? CustomProgram(*shader, vertexVariant)
                                  : FixedProgram(vertexVariant, CPGLProgram::GetFixedVariant(GetState(), inputs.hasTexture));
    if (!program)
        return;
    program->Use(inputs, m_cache);
    ApplyRenderStates();
    if (draw.indexBuffer)
        SendPending(draw);
    BindVertices(draw);
    const GLenum mode = PrimitiveMode(draw.type);
    if (!draw.indexBuffer) {
        // Non-indexed draws start at vertex 0, because the vertex offset is already in the
        // attribute pointers.
        m_cache.DrawArrays(mode, 0, GLsizei(draw.vertexCount));
        return;
    }
    const UINT size = draw.indexBuffer->GetIndexSize();
    m_cache.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, NameOf(draw.indexBuffer->GetBackendHandle()));
    // The index offset is in bytes, firstIndex times the index size. Four-byte indices are
    // unsigned ints and the others are unsigned shorts.
    m_cache.DrawElementsBaseVertex(mode, GLsizei(draw.indexCount), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                   uintptr_t(draw.firstIndex) * size, draw.baseVertex,
                                   draw.indexBuffer->GetLargestIndex());
}

// Copies a rectangle between surfaces with a framebuffer blit. Scissoring is turned off because
// blits obey the scissor test.
void CPGLDevice::BackendStretchRect(CPSurface9& source, const RECT& s, CPSurface9& dest, const RECT& d,
                                    D3DTEXTUREFILTERTYPE filter)
{
    MakeCurrent();
    const GLuint from = FramebufferOf(source);
    const GLuint to = FramebufferOf(dest);
    m_cache.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
    m_cache.BindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    m_cache.Enable(CPGLStateCache::kScissorTest, false);
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                      filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    m_cache.Note("glBlitFramebuffer");
}

void CPGLDevice::BackendPresent()
{
    if (m_ownWindow)
        return;                                  // nothing shows a hidden window
    MakeCurrent();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    const D3DPRESENT_PARAMETERS& pp = GetPresentParameters();
    m_cache.BindFramebuffer(GL_READ_FRAMEBUFFER, m_backFramebuffer);
    m_cache.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    m_cache.Enable(CPGLStateCache::kScissorTest, false);
    // A same-size copy goes texel for texel. Otherwise the image is scaled linearly to the window.
    const bool same = UINT(width) == pp.BackBufferWidth && UINT(height) == pp.BackBufferHeight;
    // The destination y runs from height down to 0, so the top-first back buffer lands upright in
    // the window.
    glBlitFramebuffer(0, 0, GLint(pp.BackBufferWidth), GLint(pp.BackBufferHeight), 0, height, width, 0,
                      GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR); // flipped: GL shows bottom up
    m_cache.Note("glBlitFramebuffer");
    SDL_GL_SwapWindow(m_window);
}

// A zero width or height keeps the current size in both directions: 800 by 0 keeps the previous
// width and height.
bool CPGLDevice::BackendReset(const D3DPRESENT_PARAMETERS& pp)
{
    UINT width = pp.BackBufferWidth, height = pp.BackBufferHeight;
    if (width == 0 || height == 0) {
        width = GetPresentParameters().BackBufferWidth;
        height = GetPresentParameters().BackBufferHeight;
    }
    return MakeBackBuffer(width, height);
}
