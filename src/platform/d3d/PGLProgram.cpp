#include "platform/d3d/PGLProgram.h"

#include <cmath>
#include <string>

namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTex0;
layout(location = 5) in vec2 aTex1;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProjection;
uniform bool uRhw;
uniform vec2 uTargetSize;
uniform bool uHasDiffuse;
uniform bool uHasSpecular;
uniform bool uHasNormal;
uniform bool uLighting;
uniform bool uColorVertex;
uniform bool uSpecularEnable;
uniform bool uNormalize;
uniform bool uLocalViewer;
uniform ivec4 uMaterialSource;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[30];
uniform vec4 uLightDirection[30];
uniform vec4 uLightDiffuse[30];
uniform vec4 uLightSpecular[30];
uniform vec4 uLightAmbient[30];
uniform vec4 uLightAttenuation[30];
uniform vec2 uLightCone[30];
uniform ivec2 uTexCoordIndex;

out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;

vec4 MaterialColour(int source, vec4 material)
{
    if (!uColorVertex) return material;
    if (source == 1 && uHasDiffuse) return aDiffuse;
    if (source == 2 && uHasSpecular) return aSpecular;
    return material;
}

float Attenuation(int i, vec3 P, out vec3 L)
{
    if (int(uLightPosition[i].w) == 3) {
        L = -normalize(uLightDirection[i].xyz);
        return 1.0;
    }
    vec3 toLight = uLightPosition[i].xyz - P;
    float d = length(toLight);
    if (d > uLightDirection[i].w) return 0.0;
    L = d > 0.0 ? toLight / d : vec3(0.0, 0.0, -1.0);
    vec3 a = uLightAttenuation[i].xyz;
    float denom = a.x + a.y * d + a.z * d * d;
    float atten = denom > 0.0 ? 1.0 / denom : 1.0;
    if (int(uLightPosition[i].w) == 2) {
        float rho = dot(-L, normalize(uLightDirection[i].xyz));
        float cosTheta = uLightCone[i].x;
        float cosPhi = uLightCone[i].y;
        float falloff = uLightAttenuation[i].w;
        if (rho <= cosPhi) atten = 0.0;
        else if (rho < cosTheta && falloff > 0.0) atten *= pow((rho - cosPhi) / (cosTheta - cosPhi), falloff);
    }
    return atten;
}

void Light(vec3 P, vec3 N)
{
    vec3 ambient = vec3(0.0);
    vec3 lit = vec3(0.0);
    vec3 shine = vec3(0.0);
    vec3 V = uLocalViewer ? normalize(-P) : vec3(0.0, 0.0, -1.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 L = vec3(0.0);
        float atten = Attenuation(i, P, L);
        if (atten <= 0.0) continue;
        ambient += uLightAmbient[i].rgb * atten;
        float nl = dot(N, L);
        if (nl <= 0.0) continue;
        lit += uLightDiffuse[i].rgb * nl * atten;
        float nh = max(dot(N, normalize(V + L)), 0.0);
        if (uSpecularEnable && nh > 0.0) shine += uLightSpecular[i].rgb * pow(nh, uMatPower) * atten;
    }
    vec4 cd = MaterialColour(uMaterialSource.x, uMatDiffuse);
    vec4 cs = MaterialColour(uMaterialSource.y, uMatSpecular);
    vec4 ca = MaterialColour(uMaterialSource.z, uMatAmbient);
    vec4 ce = MaterialColour(uMaterialSource.w, uMatEmissive);
    vDiffuse = vec4(clamp(ca.rgb * (uGlobalAmbient.rgb + ambient) + cd.rgb * lit + ce.rgb, 0.0, 1.0), cd.a);
    vSpecular = vec4(clamp(cs.rgb * shine, 0.0, 1.0), cs.a);
}

void main()
{
    vec4 position;
    vDiffuse = uHasDiffuse ? aDiffuse : vec4(1.0);
    vSpecular = uHasSpecular ? aSpecular : vec4(0.0);
    if (uRhw) {
        float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
        position = vec4((aPosition.x / uTargetSize.x * 2.0 - 1.0) * w,
                        (1.0 - aPosition.y / uTargetSize.y * 2.0) * w, aPosition.z * w, w);
    } else {
        vec4 viewPosition = uView * (uWorld * vec4(aPosition.xyz, 1.0));
        position = uProjection * viewPosition;
        if (uLighting) {
            vec3 N = vec3(0.0);
            if (uHasNormal) {
                mat3 m = mat3(uView * uWorld);
                N = (abs(determinant(m)) > 1e-12 ? transpose(inverse(m)) : m) * aNormal;
                if (uNormalize && dot(N, N) > 0.0) N = normalize(N);
            }
            Light(viewPosition.xyz, N);
        }
    }
    // Direct3D samples pixels at integer coordinates, GL at their centres: move half a pixel.
    position.x += position.w / uTargetSize.x;
    position.y -= position.w / uTargetSize.y;
    position.z = position.z * 2.0 - position.w;      // depth range [0, w] to GL's [-w, w]
    position.y = -position.y;                        // targets are stored top row first
    gl_Position = position;
    vTex0 = uTexCoordIndex.x == 1 ? aTex1 : aTex0;
    vTex1 = uTexCoordIndex.y == 0 ? aTex0 : aTex1;
}
)";

const char* const kCustomPrelude = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform vec4 kc[32];
out vec4 fragColor;
)";

const char* const kFixedFragment = R"(
uniform int uColorOp[2];
uniform int uColorArg1[2];
uniform int uColorArg2[2];
uniform int uAlphaOp[2];
uniform int uAlphaArg1[2];
uniform int uAlphaArg2[2];
uniform bool uHasTexture[2];
uniform vec4 uTextureFactor;
uniform bool uSpecularEnable;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;

vec4 Argument(int arg, vec4 texel, vec4 current)
{
    int which = arg & 15;
    vec4 value = current;
    if (which == 0) value = vDiffuse;
    else if (which == 2) value = texel;
    else if (which == 3) value = uTextureFactor;
    else if (which == 4) value = vSpecular;
    if ((arg & 16) != 0) value = vec4(1.0) - value;
    if ((arg & 32) != 0) value = vec4(value.a);
    return value;
}

vec4 Operation(int op, vec4 a1, vec4 a2, vec4 texel, vec4 current)
{
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return a1 * a2 * 2.0;
    if (op == 6) return a1 * a2 * 4.0;
    if (op == 7) return a1 + a2;
    if (op == 8) return a1 + a2 - 0.5;
    if (op == 9) return (a1 + a2 - 0.5) * 2.0;
    if (op == 10) return a1 - a2;
    if (op == 11) return a1 + a2 - a1 * a2;
    if (op == 12) return mix(a2, a1, vDiffuse.a);
    if (op == 13) return mix(a2, a1, texel.a);
    if (op == 14) return mix(a2, a1, uTextureFactor.a);
    if (op == 16) return mix(a2, a1, current.a);
    return a1;
}

vec4 Stage(int s, vec4 texel, vec4 current)
{
    vec4 colour = Operation(uColorOp[s], Argument(uColorArg1[s], texel, current),
                            Argument(uColorArg2[s], texel, current), texel, current);
    float alpha = current.a;
    if (uAlphaOp[s] != 1)
        alpha = Operation(uAlphaOp[s], Argument(uAlphaArg1[s], texel, current),
                          Argument(uAlphaArg2[s], texel, current), texel, current).a;
    return clamp(vec4(colour.rgb, alpha), 0.0, 1.0);
}

bool PassesAlphaTest(float alpha)
{
    float a = floor(alpha * 255.0 + 0.5);
    if (uAlphaFunc == 1) return false;
    if (uAlphaFunc == 2) return a < uAlphaRef;
    if (uAlphaFunc == 3) return a == uAlphaRef;
    if (uAlphaFunc == 4) return a <= uAlphaRef;
    if (uAlphaFunc == 5) return a > uAlphaRef;
    if (uAlphaFunc == 6) return a != uAlphaRef;
    if (uAlphaFunc == 7) return a >= uAlphaRef;
    return true;
}

void main()
{
    vec4 current = vDiffuse;
    if (uColorOp[0] != 1) {
        current = Stage(0, uHasTexture[0] ? texture(tex0, vTex0) : vec4(1.0), current);
        if (uColorOp[1] != 1)
            current = Stage(1, uHasTexture[1] ? texture(tex1, vTex1) : vec4(1.0), current);
    }
    if (uSpecularEnable)
        current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);
    if (uAlphaTest && !PassesAlphaTest(current.a))
        discard;
    fragColor = current;
}
)";

GLuint CompileShader(GLenum type, const std::string& source, std::string& errors)
{
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, &log[0]);
    errors = log.c_str();
    glDeleteShader(shader);
    return 0;
}

void SetColour(GLint location, D3DCOLOR c)
{
    glUniform4f(location, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                ((c >> 24) & 0xFF) / 255.0f);
}

void SetColour(GLint location, const D3DCOLORVALUE& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }

// A point (w 1) or direction (w 0) times a row-major matrix, as a row vector.
D3DVECTOR TransformRow(const D3DMATRIX& m, const D3DVECTOR& v, float w)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + w * m._41,
            v.x * m._12 + v.y * m._22 + v.z * m._32 + w * m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + w * m._43};
}

} // namespace

const char* CPGLProgram::GetCustomPrelude() { return kCustomPrelude; }

std::unique_ptr<CPGLProgram> CPGLProgram::Create(const char* customSource, std::string& errors)
{
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader, errors);
    if (!vertex)
        return nullptr;
    const std::string fragmentSource = std::string(kCustomPrelude) + (customSource ? customSource : kFixedFragment);
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, errors);
    if (!fragment) {
        glDeleteShader(vertex);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        errors = log;
        glDeleteProgram(program);
        return nullptr;
    }
    return std::unique_ptr<CPGLProgram>(new CPGLProgram(program));
}

CPGLProgram::CPGLProgram(GLuint program) : m_program(program)
{
    FindUniforms();
}

CPGLProgram::~CPGLProgram()
{
    glDeleteProgram(m_program);
}

void CPGLProgram::FindUniforms()
{
    auto at = [this](const char* name) { return glGetUniformLocation(m_program, name); };
    m_at = {at("uWorld"), at("uView"), at("uProjection"), at("uRhw"), at("uTargetSize"),
            at("uHasDiffuse"), at("uHasSpecular"), at("uHasNormal"),
            at("uLighting"), at("uColorVertex"), at("uSpecularEnable"), at("uNormalize"), at("uLocalViewer"),
            at("uMaterialSource"),
            at("uMatDiffuse"), at("uMatAmbient"), at("uMatSpecular"), at("uMatEmissive"), at("uMatPower"),
            at("uGlobalAmbient"),
            at("uLightCount"), at("uLightPosition"), at("uLightDirection"), at("uLightDiffuse"),
            at("uLightSpecular"), at("uLightAmbient"), at("uLightAttenuation"), at("uLightCone"),
            at("uTexCoordIndex"), at("uColorOp"), at("uColorArg1"), at("uColorArg2"), at("uAlphaOp"),
            at("uAlphaArg1"), at("uAlphaArg2"), at("uHasTexture"),
            at("uTextureFactor"), at("uAlphaTest"), at("uAlphaFunc"), at("uAlphaRef"), at("tex0"), at("tex1"),
            at("kc")};
    glUseProgram(m_program);
    glUniform1i(m_at.tex0, 0);
    glUniform1i(m_at.tex1, 1);
}

void CPGLProgram::Use(const SPGLDrawInputs& inputs) const
{
    glUseProgram(m_program);
    UploadTransforms(inputs);
    UploadLighting(*inputs.state);
    UploadStages(inputs);
    glUniform4fv(m_at.constants, kD3DPixelShaderRegisters, &inputs.state->psConstants[0][0]);
}

void CPGLProgram::UploadTransforms(const SPGLDrawInputs& inputs) const
{
    const SPDeviceState& s = *inputs.state;
    glUniformMatrix4fv(m_at.world, 1, GL_FALSE, &s.world.m[0][0]);
    glUniformMatrix4fv(m_at.view, 1, GL_FALSE, &s.view.m[0][0]);
    glUniformMatrix4fv(m_at.projection, 1, GL_FALSE, &s.projection.m[0][0]);
    glUniform1i(m_at.rhw, inputs.layout->rhw);
    glUniform2f(m_at.targetSize, inputs.targetWidth, inputs.targetHeight);
    glUniform1i(m_at.hasDiffuse, inputs.layout->diffuse != SPFvfLayout::kAbsent);
    glUniform1i(m_at.hasSpecular, inputs.layout->specular != SPFvfLayout::kAbsent);
    glUniform1i(m_at.hasNormal, inputs.layout->normal != SPFvfLayout::kAbsent);
    glUniform2i(m_at.texCoordIndex, GLint(s.stageStates[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF),
                GLint(s.stageStates[1][D3DTSS_TEXCOORDINDEX] & 0xFFFF));
}

void CPGLProgram::UploadLighting(const SPDeviceState& s) const
{
    const DWORD* rs = s.renderStates;
    glUniform1i(m_at.lighting, rs[D3DRS_LIGHTING] != 0);
    glUniform1i(m_at.colorVertex, rs[D3DRS_COLORVERTEX] != 0);
    glUniform1i(m_at.specularEnable, rs[D3DRS_SPECULARENABLE] != 0);
    glUniform1i(m_at.normalize, rs[D3DRS_NORMALIZENORMALS] != 0);
    glUniform1i(m_at.localViewer, rs[D3DRS_LOCALVIEWER] != 0);
    glUniform4i(m_at.materialSource, GLint(rs[D3DRS_DIFFUSEMATERIALSOURCE]), GLint(rs[D3DRS_SPECULARMATERIALSOURCE]),
                GLint(rs[D3DRS_AMBIENTMATERIALSOURCE]), GLint(rs[D3DRS_EMISSIVEMATERIALSOURCE]));
    SetColour(m_at.matDiffuse, s.material.Diffuse);
    SetColour(m_at.matAmbient, s.material.Ambient);
    SetColour(m_at.matSpecular, s.material.Specular);
    SetColour(m_at.matEmissive, s.material.Emissive);
    glUniform1f(m_at.matPower, s.material.Power);
    SetColour(m_at.globalAmbient, D3DCOLOR(rs[D3DRS_AMBIENT]));

    float position[kD3DMaxLights][4], direction[kD3DMaxLights][4], diffuse[kD3DMaxLights][4],
        specular[kD3DMaxLights][4], ambient[kD3DMaxLights][4], attenuation[kD3DMaxLights][4], cone[kD3DMaxLights][2];
    int count = 0;
    for (DWORD i = 0; i < kD3DMaxLights; ++i) {
        if (!s.lightEnabled[i])
            continue;
        const D3DLIGHT9& l = s.lights[i];
        const D3DVECTOR p = TransformRow(s.view, l.Position, 1.0f);
        const D3DVECTOR d = TransformRow(s.view, l.Direction, 0.0f);
        const float row[7][4] = {{p.x, p.y, p.z, float(l.Type)}, {d.x, d.y, d.z, l.Range},
                                 {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a},
                                 {l.Specular.r, l.Specular.g, l.Specular.b, l.Specular.a},
                                 {l.Ambient.r, l.Ambient.g, l.Ambient.b, l.Ambient.a},
                                 {l.Attenuation0, l.Attenuation1, l.Attenuation2, l.Falloff},
                                 {std::cos(l.Theta * 0.5f), std::cos(l.Phi * 0.5f), 0.0f, 0.0f}};
        float* targets[7] = {position[count], direction[count], diffuse[count], specular[count], ambient[count],
                             attenuation[count], nullptr};
        for (int k = 0; k < 6; ++k)
            for (int c = 0; c < 4; ++c)
                targets[k][c] = row[k][c];
        cone[count][0] = row[6][0];
        cone[count][1] = row[6][1];
        ++count;
    }
    glUniform1i(m_at.lightCount, count);
    if (count == 0)
        return;
    glUniform4fv(m_at.lightPosition, count, &position[0][0]);
    glUniform4fv(m_at.lightDirection, count, &direction[0][0]);
    glUniform4fv(m_at.lightDiffuse, count, &diffuse[0][0]);
    glUniform4fv(m_at.lightSpecular, count, &specular[0][0]);
    glUniform4fv(m_at.lightAmbient, count, &ambient[0][0]);
    glUniform4fv(m_at.lightAttenuation, count, &attenuation[0][0]);
    glUniform2fv(m_at.lightCone, count, &cone[0][0]);
}

void CPGLProgram::UploadStages(const SPGLDrawInputs& inputs) const
{
    const SPDeviceState& s = *inputs.state;
    GLint values[6][kD3DUsedStages];
    const D3DTEXTURESTAGESTATETYPE types[6] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                               D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    for (int k = 0; k < 6; ++k)
        for (DWORD stage = 0; stage < kD3DUsedStages; ++stage)
            values[k][stage] = GLint(s.stageStates[stage][types[k]]);
    const GLint locations[6] = {m_at.colorOp, m_at.colorArg1, m_at.colorArg2, m_at.alphaOp, m_at.alphaArg1,
                                m_at.alphaArg2};
    for (int k = 0; k < 6; ++k)
        glUniform1iv(locations[k], kD3DUsedStages, values[k]);
    const GLint hasTexture[kD3DUsedStages] = {inputs.hasTexture[0], inputs.hasTexture[1]};
    glUniform1iv(m_at.hasTexture, kD3DUsedStages, hasTexture);
    SetColour(m_at.textureFactor, D3DCOLOR(s.renderStates[D3DRS_TEXTUREFACTOR]));
    glUniform1i(m_at.alphaTest, s.renderStates[D3DRS_ALPHATESTENABLE] != 0);
    glUniform1i(m_at.alphaFunc, GLint(s.renderStates[D3DRS_ALPHAFUNC]));
    glUniform1f(m_at.alphaRef, float(s.renderStates[D3DRS_ALPHAREF] & 0xFF));
}
