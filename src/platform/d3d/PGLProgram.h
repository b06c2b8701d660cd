// PGLProgram.h - a GLSL program of the OpenGL back-end and the upload of the device state.
//
// Every program shares one vertex shader that does what Direct3D 9's fixed-function vertex
// stage does for the engine: row-vector world/view/projection transforms (the matrices are
// uploaded as they are; GL's column-major reading makes `M * v` the row-vector product),
// lighting in view space with up to 30 directional, point and spot lights (attenuation
// 1/(a0 + a1 d + a2 d^2), range cut-off, spot cone), material colour sources, global ambient
// and specular; pre-transformed (XYZRHW) vertices; Direct3D's depth range [0, 1] and pixel
// centres. Render targets are drawn top row first, as Direct3D stores them.
//
// The fragment shader is either the fixed one (two texture stages with Direct3D's colour and
// alpha operations and arguments, specular add, alpha test) or a custom GLSL shader of an
// effect, which receives the same inputs (see docs/effects.md).
#pragma once
#include "platform/d3d/PDevice9.h"

#include <SDL_opengl.h>

#include <memory>
#include <string>

struct SPGLDrawInputs {
    const SPDeviceState* state;
    const SPFvfLayout*   layout;
    float                targetWidth;            // pixels of the render target
    float                targetHeight;
    bool                 hasTexture[kD3DUsedStages];
};

class CPGLProgram {
public:
    // Null (errors filled in) when the fragment source does not compile or the program does
    // not link. A null customSource builds the fixed-function program.
    static std::unique_ptr<CPGLProgram> Create(const char* customSource, std::string& errors);
    ~CPGLProgram();

    CPGLProgram(const CPGLProgram&) = delete;
    CPGLProgram& operator=(const CPGLProgram&) = delete;

    // Makes the program current and uploads the state of one draw.
    void Use(const SPGLDrawInputs& inputs) const;

    // The text put before a custom fragment shader's source.
    static const char* GetCustomPrelude();

private:
    explicit CPGLProgram(GLuint program);
    void FindUniforms();
    void UploadTransforms(const SPGLDrawInputs& inputs) const;
    void UploadLighting(const SPDeviceState& state) const;
    void UploadStages(const SPGLDrawInputs& inputs) const;

    GLuint m_program;
    struct SPLocations {
        GLint world, view, projection, rhw, targetSize;
        GLint hasDiffuse, hasSpecular, hasNormal;
        GLint lighting, colorVertex, specularEnable, normalize, localViewer, materialSource;
        GLint matDiffuse, matAmbient, matSpecular, matEmissive, matPower, globalAmbient;
        GLint lightCount, lightPosition, lightDirection, lightDiffuse, lightSpecular, lightAmbient,
              lightAttenuation, lightCone;
        GLint texCoordIndex, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, hasTexture;
        GLint textureFactor, alphaTest, alphaFunc, alphaRef, tex0, tex1, constants;
    } m_at;
};
