// PGLProgram.h - a GLSL program of the OpenGL back-end and the upload of the device state.
//
// Every program shares one vertex shader that does what Direct3D 9's fixed-function vertex
// stage does for the engine: row-vector world/view/projection transforms (the matrices are
// uploaded as they are; GL's column-major reading makes `M * v` the row-vector product),
// lighting in view space with up to 30 directional, point and spot lights (attenuation
// 1/(a0 + a1 d + a2 d^2), range cut-off, spot cone), material colour sources, global ambient
// and specular; pre-transformed (XYZRHW) vertices; Direct3D's depth range [0, 1] and pixel
// centres. Render targets are drawn top row first, as Direct3D stores them. The CPU does what
// is the same for every vertex: world x view and the normal matrix once per draw, the lights
// placed in view space once per change of a light or of the view (SPGLLights).
//
// The fragment shader is either the fixed one (eight texture stages with Direct3D's colour and
// alpha operations and arguments, specular add, alpha test) or a custom GLSL shader of an
// effect, which receives the same inputs (see docs/effects.md).
//
// Uniforms go through the state cache: a value equal to the one the program holds is not sent.
#pragma once
#include "platform/d3d/PDevice9.h"
#include "platform/d3d/PGLStateCache.h"

#include <SDL_opengl.h>

#include <cstdint>
#include <memory>
#include <string>

// The enabled lights in view space, as the vertex shader reads them from the uniform buffer at
// binding kBinding (std140: ends, then the rows): directional lights first, then point lights,
// then spots, six rows a light (position and type, direction and range, diffuse and
// cos(theta/2), specular and cos(phi/2), ambient, attenuation and falloff). A directional
// light's direction points towards the light; every direction is of length 1.
struct SPGLLights {
    static constexpr int    kRows = 6;
    static constexpr GLuint kBinding = 0;
    static constexpr size_t kBufferSize = 16 + kD3DMaxLights * kRows * 16;
    uint64_t serial = 0;                         // the device's lighting serial they show
    int      count = 0;
    GLint    ends[4] = {};                       // directional, point, spot lights end there
    float    rows[kD3DMaxLights * kRows][4];

    void Build(const SPDeviceState& state, uint64_t lightingSerial);
};

struct SPGLDrawInputs {
    const SPDeviceState* state;
    const SPFvfLayout*   layout;
    float                targetWidth;            // pixels of the render target
    float                targetHeight;
    bool                 hasTexture[kD3DTextureStages];
};

class CPGLProgram {
public:
    // A program is built per variant of its vertex stage (GetVertexVariant: pre-transformed,
    // lit, lit with specular) and, for the fixed-function stages, of its fragment stage
    // (GetFixedVariant: the defines of how many stages blend, those before the first disabled
    // one, each one's operations and arguments and whether it has a texture, the alpha test's
    // function and the specular add), so that a vertex or pixel runs only what is in use and
    // samples only bound textures (Mesa's software rasteriser runs every branch of a shader,
    // taken or not). Null (errors filled in) when a shader does not compile or the program does
    // not link.
    static uint32_t GetVertexVariant(const SPDeviceState& state, const SPFvfLayout& layout);
    static std::string GetFixedVariant(const SPDeviceState& state, const bool hasTexture[kD3DTextureStages]);
    static std::unique_ptr<CPGLProgram> CreateFixed(uint32_t vertexVariant, const std::string& fixedVariant,
                                                    std::string& errors);
    static std::unique_ptr<CPGLProgram> CreateCustom(uint32_t vertexVariant, const std::string& source,
                                                     std::string& errors);
    ~CPGLProgram();

    CPGLProgram(const CPGLProgram&) = delete;
    CPGLProgram& operator=(const CPGLProgram&) = delete;

    // Makes the program current and sends what of the draw's state it does not hold yet.
    void Use(const SPGLDrawInputs& inputs, CPGLStateCache& cache);
    // Forgets the uniform values held (after the cache was switched or invalidated).
    void ForgetUniforms() { m_shadow.Forget(); }
    GLuint GetName() const { return m_program; }

    // The text put before a custom fragment shader's source.
    static std::string GetCustomPrelude();

private:
    enum EPUniform {
        kTransform, kProjection, kFlags, kTargetSize, kMaterialSource, kMaterial,
        kTexCoordIndex, kStages, kPixel, kTextureFactor, kConstants, kUniformCount
    };

    explicit CPGLProgram(GLuint program);
    static std::unique_ptr<CPGLProgram> Create(uint32_t vertexVariant, const std::string& fragmentBody,
                                               std::string& errors);
    void UploadTransforms(const SPGLDrawInputs& inputs, CPGLStateCache& cache);
    void UploadLighting(const SPGLDrawInputs& inputs, CPGLStateCache& cache);
    void UploadStages(const SPGLDrawInputs& inputs, CPGLStateCache& cache);
    bool Send(CPGLStateCache& cache, EPUniform uniform, const void* data, size_t size)
    {
        return cache.SendUniform(m_shadow, uniform, m_at[uniform], data, size);
    }

    GLuint            m_program;
    GLint             m_at[kUniformCount];
    CPGLUniformShadow m_shadow{kUniformCount};
};
