// PGLStateCache.h - the one way the OpenGL back-end talks to its context while it draws.
//
// The cache remembers what the context holds (enable flags, depth, blend, cull and colour-mask
// states, the viewport, framebuffer, program, vertex array, buffer, texture and sampler
// bindings, sampler parameters, vertex attribute pointers, and through CPGLUniformShadow each
// program's uniforms) and sends a request only when it differs. Switched off, it sends every
// request, which is how the back-end worked before it had the cache (kept to measure the
// cache against). Uploads and draws always go through and are counted too, so the statistics
// say how many GL calls a frame made and how many bytes it uploaded. A call log (tests) gets
// one line a call sent, "glEnable(3042)", in the device call log's form.
//
// A name deleted from the context must be forgotten here (Forget...), because GL unbinds it
// and may hand the same name out again.
#pragma once
#include <SDL_opengl.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct SPGLStats {
    uint64_t calls = 0;                          // GL calls sent while drawing and uploading
    uint64_t draws = 0;                          // draw calls among them
    uint64_t uploadedBytes = 0;                  // buffer and texture bytes sent
};

class CPGLStateCache;

// The values last sent to one program's uniforms, by the program's own slot numbers.
class CPGLUniformShadow {
public:
    explicit CPGLUniformShadow(size_t slots) : m_values(slots) {}
    void Forget();

private:
    friend class CPGLStateCache;
    std::vector<std::vector<uint8_t>> m_values;  // empty: unknown
};

class CPGLStateCache {
public:
    static constexpr int kUnits = 8;             // texture units and sampler slots
    static constexpr int kAttributes = 6;        // vertex attributes the back-end feeds

    enum EPCap { kDepthTest, kBlend, kCullFace, kScissorTest, kCapCount };

    CPGLStateCache();

    // On (the default) filters repeated requests; off sends everything. Either way the
    // cache forgets what it knew, so nothing stale survives a switch.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    void Invalidate();                           // the next request of every kind is sent

    void SetCallLog(std::vector<std::string>* log) { m_log = log; }
    const SPGLStats& GetStats() const { return m_stats; }
    void ResetStats() { m_stats = SPGLStats(); }

    // ---- fixed-function states
    void Enable(EPCap cap, bool on);
    void DepthFunc(GLenum func);
    void DepthMask(bool write);
    void BlendFunc(GLenum source, GLenum dest);
    void BlendEquation(GLenum equation);
    void FrontFace(GLenum face);
    void ColorMask(unsigned mask);               // 1 red, 2 green, 4 blue, 8 alpha
    void PolygonMode(GLenum mode);
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void UnpackRowLength(GLint pixels);

    // ---- bindings
    void BindFramebuffer(GLenum target, GLuint framebuffer); // GL_FRAMEBUFFER binds both
    void UseProgram(GLuint program);
    void BindVertexArray(GLuint vertexArray);
    void BindBuffer(GLenum target, GLuint buffer); // array, element array, copy-write
    void BindTexture(int unit, GLuint texture);  // GL_TEXTURE_2D of that unit
    void BindSampler(int unit, GLuint sampler);
    void SamplerParameter(int unit, GLuint sampler, GLenum name, GLint value); // the unit's sampler
    void AttributePointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, uintptr_t offset);
    void AttributeConstant(GLuint index, float x, float y, float z, float w); // disables the array

    // True when the bytes differ from what the shadow holds for that slot (then they are
    // kept and the call is counted: the caller sends it). Location -1: nothing to send.
    bool SendUniform(CPGLUniformShadow& shadow, size_t slot, GLint location, const void* data, size_t size);

    // ---- what is always sent (counted)
    void BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage); // data null: no upload
    void BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
    void OrphanBuffer(GLenum target, GLsizeiptr size); // the buffer bound there: contents dropped
    // The bound 2-D texture's level storage; data null: storage only (not counted as sent).
    void TexImage2D(GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLenum layout, GLenum type,
                    const void* data, size_t bytes);
    void TexSubImage2D(GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum layout, GLenum type,
                       const void* data, size_t bytes);
    void DrawArrays(GLenum mode, GLint first, GLsizei count);
    // largestIndex: no index read is larger (GL then need not look for the range itself).
    void DrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, uintptr_t offset, GLint baseVertex,
                                GLuint largestIndex);
    // Any other call the back-end makes directly: counted and logged.
    void Note(const char* name, std::initializer_list<double> args = {});

    // ---- names deleted from the context
    void ForgetBuffer(GLuint buffer);
    void ForgetTexture(GLuint texture);
    void ForgetProgram(GLuint program);
    void ForgetFramebuffer(GLuint framebuffer);

private:
    static constexpr GLuint kUnknown = 0xFFFFFFFFu;
    struct SPAttribute {
        int       enabled = -1;                  // -1 unknown
        GLuint    buffer = kUnknown;
        GLint     size = 0;
        GLenum    type = 0;
        bool      normalized = false;
        GLsizei   stride = 0;
        uintptr_t offset = 0;
        float     constant[4] = {};
        bool      constantKnown = false;
    };

    bool Skip(bool same) const { return m_enabled && same; }
    void ActiveTexture(int unit);

    bool       m_enabled = true;
    std::vector<std::string>* m_log = nullptr;
    SPGLStats  m_stats;

    int        m_caps[kCapCount];                // -1 unknown, 0, 1
    GLenum     m_depthFunc, m_blendSource, m_blendDest, m_blendEquation, m_frontFace, m_polygonMode;
    int        m_depthMask;
    unsigned   m_colorMask;
    GLint      m_viewport[4];
    GLint      m_unpackRowLength;
    GLuint     m_drawFramebuffer, m_readFramebuffer, m_program, m_vertexArray;
    GLuint     m_arrayBuffer, m_elementBuffer, m_copyBuffer;
    int        m_activeUnit;
    GLuint     m_textures[kUnits];
    GLuint     m_samplers[kUnits];
    GLint      m_samplerValues[kUnits][4];       // wrap s, wrap t, mag, min
    SPAttribute m_attributes[kAttributes];
};
