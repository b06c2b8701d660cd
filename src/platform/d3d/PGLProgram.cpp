#include "platform/d3d/PGLProgram.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kVertexRhw = 1, kVertexLit = 2, kVertexSpecular = 4;

// The vertex stage. Its variant (CPGLProgram::GetVertexVariant) defines VERTEX_RHW for
// pre-transformed vertices, VERTEX_LIT for lighting and VERTEX_SPECULAR for specular lighting,
// so a vertex runs only what it needs; what else varies is a uniform.
const char* const kVertexShader = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTex0;
layout(location = 5) in vec2 aTex1;

const int kHasDiffuse = 2, kHasSpecular = 4, kHasNormal = 8, kColorVertex = 32, kNormalize = 128,
          kLocalViewer = 256;

uniform vec4 uTransform[7];      // world x view (as a mat4's columns), then the normal matrix's columns
uniform mat4 uProjection;
uniform int uFlags;
uniform vec2 uTargetSize;
uniform ivec4 uMaterialSource;
uniform vec4 uMaterial[6];       // diffuse, ambient, specular, emissive, global ambient, (power)
layout(std140) uniform Lights    // one buffer of the device for every program (SPGLLights)
{
    ivec4 uLightEnds;            // where the directional, point and spot lights end in uLights
    vec4 uLights[180];           // six rows a light
};
uniform int uTexCoordIndex[8];

out vec4 vDiffuse;
out vec4 vSpecular;
@OUTS@

bool Flag(int flag) { return (uFlags & flag) != 0; }

#ifdef VERTEX_LIT
vec4 MaterialColour(int source, vec4 material)
{
    if (!Flag(kColorVertex)) return material;
    if (source == 1 && Flag(kHasDiffuse)) return aDiffuse;
    if (source == 2 && Flag(kHasSpecular)) return aSpecular;
    return material;
}

vec3 gAmbient, gLit, gShine;

// One light of attenuation atten from direction L (towards the light).
void AddLight(int i, vec3 L, float atten, vec3 N, vec3 V)
{
    gAmbient += uLights[i * 6 + 4].rgb * atten;
    float nl = dot(N, L);
    if (nl <= 0.0) return;
    gLit += uLights[i * 6 + 2].rgb * nl * atten;
#ifdef VERTEX_SPECULAR
    float nh = max(dot(N, normalize(V + L)), 0.0);
    if (nh > 0.0) gShine += uLights[i * 6 + 3].rgb * pow(nh, uMaterial[5].x) * atten;
#endif
}

// A point or spot light: false when the vertex lies beyond its range.
bool Reach(int i, vec3 P, out vec3 L, out float atten)
{
    vec3 toLight = uLights[i * 6].xyz - P;
    float d = length(toLight);
    L = d > 0.0 ? toLight / d : vec3(0.0, 0.0, -1.0);
    vec4 a = uLights[i * 6 + 5];
    float denom = a.x + a.y * d + a.z * d * d;
    atten = denom > 0.0 ? 1.0 / denom : 1.0;
    return d <= uLights[i * 6 + 1].w;
}

void Light(vec3 P, vec3 N)
{
    gAmbient = gLit = gShine = vec3(0.0);
    vec3 V = Flag(kLocalViewer) ? normalize(-P) : vec3(0.0, 0.0, -1.0);
    int i = 0;
    for (; i < uLightEnds.x; ++i)                // directional: the row holds the way to the light
        AddLight(i, uLights[i * 6 + 1].xyz, 1.0, N, V);
    for (; i < uLightEnds.y; ++i) {
        vec3 L;
        float atten;
        if (Reach(i, P, L, atten)) AddLight(i, L, atten, N, V);
    }
    for (; i < uLightEnds.z; ++i) {
        vec3 L;
        float atten;
        if (!Reach(i, P, L, atten)) continue;
        float rho = dot(-L, uLights[i * 6 + 1].xyz);
        float cosTheta = uLights[i * 6 + 2].w;
        float cosPhi = uLights[i * 6 + 3].w;
        float falloff = uLights[i * 6 + 5].w;
        if (rho <= cosPhi) continue;
        if (rho < cosTheta && falloff > 0.0) atten *= pow((rho - cosPhi) / (cosTheta - cosPhi), falloff);
        AddLight(i, L, atten, N, V);
    }
    vec4 cd = MaterialColour(uMaterialSource.x, uMaterial[0]);
    vec4 cs = MaterialColour(uMaterialSource.y, uMaterial[2]);
    vec4 ca = MaterialColour(uMaterialSource.z, uMaterial[1]);
    vec4 ce = MaterialColour(uMaterialSource.w, uMaterial[3]);
    vDiffuse = vec4(clamp(ca.rgb * (uMaterial[4].rgb + gAmbient) + cd.rgb * gLit + ce.rgb, 0.0, 1.0), cd.a);
    vSpecular = vec4(clamp(cs.rgb * gShine, 0.0, 1.0), cs.a);
}
#endif

// The coordinate pair a stage reads: 0 or 1; the vertex has no others.
vec2 StageCoordinates(int stage)
{
    int index = uTexCoordIndex[stage];
    return index == 0 ? aTex0 : index == 1 ? aTex1 : vec2(0.0);
}

void main()
{
    vec4 position;
    vDiffuse = Flag(kHasDiffuse) ? aDiffuse : vec4(1.0);
    vSpecular = Flag(kHasSpecular) ? aSpecular : vec4(0.0);
#ifdef VERTEX_RHW
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    position = vec4((aPosition.x / uTargetSize.x * 2.0 - 1.0) * w,
                    (1.0 - aPosition.y / uTargetSize.y * 2.0) * w, aPosition.z * w, w);
#else
    vec4 viewPosition = mat4(uTransform[0], uTransform[1], uTransform[2], uTransform[3]) * vec4(aPosition.xyz, 1.0);
    position = uProjection * viewPosition;
#ifdef VERTEX_LIT
    vec3 N = vec3(0.0);
    if (Flag(kHasNormal)) {
        N = mat3(uTransform[4].xyz, uTransform[5].xyz, uTransform[6].xyz) * aNormal;
        if (Flag(kNormalize) && dot(N, N) > 0.0) N = normalize(N);
    }
    Light(viewPosition.xyz, N);
#endif
#endif
    // Direct3D samples pixels at integer coordinates, GL at their centres: move half a pixel.
    position.x += position.w / uTargetSize.x;
    position.y -= position.w / uTargetSize.y;
    position.z = position.z * 2.0 - position.w;      // depth range [0, w] to GL's [-w, w]
    position.y = -position.y;                        // targets are stored top row first
    gl_Position = position;
@ASSIGNS@
}
)";

const char* const kCustomPrelude = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
@INS@
@SAMPLERS@
uniform vec4 kc[32];
out vec4 fragColor;
)";

const char* const kFixedFragment = R"(
// STAGE_COUNT and STAGE_TEXEL_0 .. 7 come from the variant (CPGLProgram::GetFixedVariant).
uniform ivec4 uStages[16];       // stage s: [2s] colour op, arg1, arg2, has texture; [2s + 1] alpha op, arg1, arg2
uniform ivec4 uPixel;            // (unused), specular add, alpha function, reference
uniform vec4 uTextureFactor;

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

// The operations and arguments are the variant's constants (STAGE_OPS_0 .. 7), so that the
// compiler keeps only the arm each stage takes.
vec4 Stage(int cop, int carg1, int carg2, int aop, int aarg1, int aarg2, vec4 texel, vec4 current)
{
    vec4 colour = Operation(cop, Argument(carg1, texel, current), Argument(carg2, texel, current), texel, current);
    float alpha = current.a;
    if (aop != 1)
        alpha = Operation(aop, Argument(aarg1, texel, current), Argument(aarg2, texel, current), texel, current).a;
    return clamp(vec4(colour.rgb, alpha), 0.0, 1.0);
}

bool PassesAlphaTest(float alpha)
{
    float a = floor(alpha * 255.0 + 0.5);
    float reference = float(uPixel.w);
    int func = ALPHA_FUNC;
    if (func == 1) return false;
    if (func == 2) return a < reference;
    if (func == 3) return a == reference;
    if (func == 4) return a <= reference;
    if (func == 5) return a > reference;
    if (func == 6) return a != reference;
    if (func == 7) return a >= reference;
    return true;
}

void main()
{
    vec4 current = vDiffuse;
@STAGES@
#if SPECULAR_ADD
    current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);
#endif
    if (!PassesAlphaTest(current.a))
        discard;
    fragColor = current;
}
)";

// The shader text with each per-stage marker replaced by its line written for stages 0 to 7
// ('$' standing for the stage).
std::string Expand(std::string text)
{
    static const char* const kLines[][2] = {
        {"@OUTS@", "out vec2 vTex$;\n"},
        {"@ASSIGNS@", "    vTex$ = StageCoordinates($);\n"},
        {"@INS@", "in vec2 vTex$;\n"},
        {"@SAMPLERS@", "uniform sampler2D tex$;\n"},
        {"@STAGES@", "#if STAGE_COUNT > $\n    current = Stage(STAGE_OPS_$, STAGE_TEXEL_$, current);\n#endif\n"},
    };
    for (const auto& marker : kLines) {
        const size_t at = text.find(marker[0]);
        if (at == std::string::npos)
            continue;
        std::string lines;
        for (DWORD stage = 0; stage < kD3DTextureStages; ++stage)
            for (const char* c = marker[1]; *c; ++c)
                lines += *c == '$' ? std::to_string(stage) : std::string(1, *c);
        text.replace(at, std::string(marker[0]).size(), lines);
    }
    return text;
}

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

struct SPColour {
    float v[4];
};

SPColour Colour(D3DCOLOR c)
{
    return {{((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, ((c >> 24) & 0xFF) / 255.0f}};
}

// A point (w 1) or direction (w 0) times a row-major matrix, as a row vector.
D3DVECTOR TransformRow(const D3DMATRIX& m, const D3DVECTOR& v, float w)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + w * m._41,
            v.x * m._12 + v.y * m._22 + v.z * m._32 + w * m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + w * m._43};
}

// a x b, both row-major (the row-vector convention: first a, then b).
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// What multiplies a normal (a column vector) in the shader: the inverse of the upper 3 x 3 of
// world x view, which is the inverse transpose for the row vector; for a singular matrix the
// matrix itself. Written as three columns of four (the fourth unused).
void NormalMatrix(const D3DMATRIX& m, float columns[3][4])
{
    const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, k = m._33;
    const float c0 = e * k - f * h, c1 = f * g - d * k, c2 = d * h - e * g;
    const float det = a * c0 + b * c1 + c * c2;
    float rows[3][3] = {{a, d, g}, {b, e, h}, {c, f, k}};  // the transpose, for a singular matrix
    if (std::fabs(det) > 1e-12f) {
        const float s = 1.0f / det;
        const float inverse[3][3] = {{c0 * s, (c * h - b * k) * s, (b * f - c * e) * s},
                                     {c1 * s, (a * k - c * g) * s, (c * d - a * f) * s},
                                     {c2 * s, (b * g - a * h) * s, (a * e - b * d) * s}};
        std::memcpy(rows, inverse, sizeof(rows));
    }
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            columns[column][row] = row < 3 ? rows[row][column] : 0.0f;
}

} // namespace

void SPGLLights::Build(const SPDeviceState& s, uint64_t lightingSerial)
{
    serial = lightingSerial;
    count = 0;
    // Directional lights first, then point lights, then spots: the shader runs one loop each.
    const D3DLIGHTTYPE order[3] = {D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT, D3DLIGHT_SPOT};
    for (int kind = 0; kind < 3; ++kind) {
        for (DWORD i = 0; i < kD3DMaxLights; ++i) {
            const D3DLIGHT9& l = s.lights[i];
            if (!s.lightEnabled[i] || l.Type != order[kind])
                continue;
            const D3DVECTOR p = TransformRow(s.view, l.Position, 1.0f);
            D3DVECTOR d = TransformRow(s.view, l.Direction, 0.0f);
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const float scale = length > 0.0f ? (l.Type == D3DLIGHT_DIRECTIONAL ? -1.0f : 1.0f) / length : 0.0f;
            d = {d.x * scale, d.y * scale, d.z * scale}; // directional: towards the light
            const float light[kRows][4] = {{p.x, p.y, p.z, float(l.Type)},
                                           {d.x, d.y, d.z, l.Range},
                                           {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, std::cos(l.Theta * 0.5f)},
                                           {l.Specular.r, l.Specular.g, l.Specular.b, std::cos(l.Phi * 0.5f)},
                                           {l.Ambient.r, l.Ambient.g, l.Ambient.b, l.Ambient.a},
                                           {l.Attenuation0, l.Attenuation1, l.Attenuation2, l.Falloff}};
            std::memcpy(rows[count * kRows], light, sizeof(light));
            ++count;
        }
        ends[kind] = count;
    }
}

std::string CPGLProgram::GetCustomPrelude() { return Expand(kCustomPrelude); }

uint32_t CPGLProgram::GetVertexVariant(const SPDeviceState& state, const SPFvfLayout& layout)
{
    if (layout.rhw)
        return kVertexRhw;
    if (!state.renderStates[D3DRS_LIGHTING])
        return 0;
    return kVertexLit | (state.renderStates[D3DRS_SPECULARENABLE] ? kVertexSpecular : 0);
}

std::string CPGLProgram::GetFixedVariant(const SPDeviceState& state, const bool hasTexture[kD3DTextureStages])
{
    DWORD count = 0;
    while (count < kD3DTextureStages && state.stageStates[count][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        ++count;
    const DWORD* rs = state.renderStates;
    std::string defines;
    defines.reserve(160 + 100 * count);
    defines += "#define STAGE_COUNT " + std::to_string(count) + "\n#define SPECULAR_ADD " +
               std::to_string(rs[D3DRS_SPECULARENABLE] != 0 ? 1 : 0) + "\n#define ALPHA_FUNC " +
               std::to_string(rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : DWORD(D3DCMP_ALWAYS)) + "\n";
    for (DWORD stage = 0; stage < count; ++stage) {
        const std::string s = std::to_string(stage);
        const DWORD* ts = state.stageStates[stage];
        defines += "#define STAGE_OPS_" + s + " " + std::to_string(ts[D3DTSS_COLOROP]) + ", " +
                   std::to_string(ts[D3DTSS_COLORARG1]) + ", " + std::to_string(ts[D3DTSS_COLORARG2]) + ", " +
                   std::to_string(ts[D3DTSS_ALPHAOP]) + ", " + std::to_string(ts[D3DTSS_ALPHAARG1]) + ", " +
                   std::to_string(ts[D3DTSS_ALPHAARG2]) + "\n#define STAGE_TEXEL_" + s +
                   (hasTexture[stage] ? " texture(tex" + s + ", vTex" + s + ")\n" : " vec4(1.0)\n");
    }
    return defines;
}

std::unique_ptr<CPGLProgram> CPGLProgram::CreateFixed(uint32_t vertexVariant, const std::string& fixedVariant,
                                                      std::string& errors)
{
    return Create(vertexVariant, fixedVariant + kFixedFragment, errors);
}

std::unique_ptr<CPGLProgram> CPGLProgram::CreateCustom(uint32_t vertexVariant, const std::string& source,
                                                       std::string& errors)
{
    return Create(vertexVariant, source, errors);
}

std::unique_ptr<CPGLProgram> CPGLProgram::Create(uint32_t vertexVariant, const std::string& fragmentBody,
                                                 std::string& errors)
{
    std::string vertexSource = "#version 330 core\n";
    if (vertexVariant & kVertexRhw)
        vertexSource += "#define VERTEX_RHW\n";
    if (vertexVariant & kVertexLit)
        vertexSource += "#define VERTEX_LIT\n";
    if (vertexVariant & kVertexSpecular)
        vertexSource += "#define VERTEX_SPECULAR\n";
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource + Expand(kVertexShader), errors);
    if (!vertex)
        return nullptr;
    const std::string fragmentSource = Expand(std::string(kCustomPrelude) + fragmentBody);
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
    static const char* const kNames[kUniformCount] = {
        "uTransform", "uProjection", "uFlags", "uTargetSize", "uMaterialSource", "uMaterial",
        "uTexCoordIndex", "uStages", "uPixel", "uTextureFactor", "kc"};
    for (int i = 0; i < kUniformCount; ++i)
        m_at[i] = glGetUniformLocation(m_program, kNames[i]);
    const GLuint lights = glGetUniformBlockIndex(m_program, "Lights");
    if (lights != GL_INVALID_INDEX)
        glUniformBlockBinding(m_program, lights, SPGLLights::kBinding);
    // The samplers read units 0 to 7 for good; the program is made current again by its first
    // draw, through the state cache.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(m_program);
    for (int unit = 0; unit < int(kD3DTextureStages); ++unit) {
        const std::string name = "tex" + std::to_string(unit);
        glUniform1i(glGetUniformLocation(m_program, name.c_str()), unit);
    }
    glUseProgram(GLuint(current));
}

CPGLProgram::~CPGLProgram()
{
    glDeleteProgram(m_program);
}

void CPGLProgram::Use(const SPGLDrawInputs& inputs, CPGLStateCache& cache)
{
    cache.UseProgram(m_program);
    UploadTransforms(inputs, cache);
    UploadLighting(inputs, cache);
    UploadStages(inputs, cache);
    const float* constants = &inputs.state->psConstants[0][0];
    if (Send(cache, kConstants, constants, sizeof(inputs.state->psConstants)))
        glUniform4fv(m_at[kConstants], kD3DPixelShaderRegisters, constants);
}

void CPGLProgram::UploadTransforms(const SPGLDrawInputs& inputs, CPGLStateCache& cache)
{
    const SPDeviceState& s = *inputs.state;
    const DWORD* rs = s.renderStates;
    const SPFvfLayout& layout = *inputs.layout;
    const GLint flags = (layout.diffuse != SPFvfLayout::kAbsent ? 2 : 0) |
                        (layout.specular != SPFvfLayout::kAbsent ? 4 : 0) |
                        (layout.normal != SPFvfLayout::kAbsent ? 8 : 0) | (rs[D3DRS_COLORVERTEX] ? 32 : 0) |
                        (rs[D3DRS_NORMALIZENORMALS] ? 128 : 0) | (rs[D3DRS_LOCALVIEWER] ? 256 : 0);
    if (Send(cache, kFlags, &flags, sizeof(flags)))
        glUniform1i(m_at[kFlags], flags);
    const float size[2] = {inputs.targetWidth, inputs.targetHeight};
    if (Send(cache, kTargetSize, size, sizeof(size)))
        glUniform2fv(m_at[kTargetSize], 1, size);
    GLint coordinates[kD3DTextureStages];
    for (DWORD stage = 0; stage < kD3DTextureStages; ++stage)
        coordinates[stage] = GLint(s.stageStates[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    if (Send(cache, kTexCoordIndex, coordinates, sizeof(coordinates)))
        glUniform1iv(m_at[kTexCoordIndex], kD3DTextureStages, coordinates);
    if (layout.rhw)
        return;                                  // the matrices are not used
    // One upload a draw when only the world matrix changes: both matrices in one array.
    float transform[7][4];
    const D3DMATRIX worldView = Multiply(s.world, s.view);
    std::memcpy(transform, &worldView, sizeof(worldView));
    NormalMatrix(worldView, &transform[4]);
    if (Send(cache, kTransform, transform, sizeof(transform)))
        glUniform4fv(m_at[kTransform], 7, &transform[0][0]);
    if (Send(cache, kProjection, &s.projection, sizeof(s.projection)))
        glUniformMatrix4fv(m_at[kProjection], 1, GL_FALSE, &s.projection.m[0][0]);
}

void CPGLProgram::UploadLighting(const SPGLDrawInputs& inputs, CPGLStateCache& cache)
{
    const SPDeviceState& s = *inputs.state;
    const DWORD* rs = s.renderStates;
    if (!rs[D3DRS_LIGHTING] || inputs.layout->rhw)
        return;                                  // nothing below is read
    const GLint sources[4] = {GLint(rs[D3DRS_DIFFUSEMATERIALSOURCE]), GLint(rs[D3DRS_SPECULARMATERIALSOURCE]),
                              GLint(rs[D3DRS_AMBIENTMATERIALSOURCE]), GLint(rs[D3DRS_EMISSIVEMATERIALSOURCE])};
    if (Send(cache, kMaterialSource, sources, sizeof(sources)))
        glUniform4iv(m_at[kMaterialSource], 1, sources);
    const D3DMATERIAL9& m = s.material;
    const SPColour ambient = Colour(D3DCOLOR(rs[D3DRS_AMBIENT]));
    const float material[6][4] = {{m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a},
                                  {m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a},
                                  {m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a},
                                  {m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a},
                                  {ambient.v[0], ambient.v[1], ambient.v[2], ambient.v[3]},
                                  {m.Power, 0.0f, 0.0f, 0.0f}};
    if (Send(cache, kMaterial, material, sizeof(material)))
        glUniform4fv(m_at[kMaterial], 6, &material[0][0]);
}

void CPGLProgram::UploadStages(const SPGLDrawInputs& inputs, CPGLStateCache& cache)
{
    // A custom shader reads none of these, a fixed one of no stages no stage: a uniform the
    // program lacks is skipped by Send.
    const SPDeviceState& s = *inputs.state;
    GLint stages[kD3DTextureStages * 2][4];
    GLint active = 0;
    for (DWORD stage = 0; stage < kD3DTextureStages; ++stage) {
        const DWORD* ts = s.stageStates[stage];
        if (active == GLint(stage) && ts[D3DTSS_COLOROP] != D3DTOP_DISABLE)
            active = GLint(stage) + 1;
        const bool used = GLint(stage) < active;  // later stages: left as sent, never read
        stages[stage * 2][0] = used ? GLint(ts[D3DTSS_COLOROP]) : 1;
        stages[stage * 2][1] = used ? GLint(ts[D3DTSS_COLORARG1]) : 0;
        stages[stage * 2][2] = used ? GLint(ts[D3DTSS_COLORARG2]) : 0;
        stages[stage * 2][3] = used && inputs.hasTexture[stage] ? 1 : 0;
        stages[stage * 2 + 1][0] = used ? GLint(ts[D3DTSS_ALPHAOP]) : 1;
        stages[stage * 2 + 1][1] = used ? GLint(ts[D3DTSS_ALPHAARG1]) : 0;
        stages[stage * 2 + 1][2] = used ? GLint(ts[D3DTSS_ALPHAARG2]) : 0;
        stages[stage * 2 + 1][3] = 0;
    }
    if (Send(cache, kStages, stages, sizeof(stages)))
        glUniform4iv(m_at[kStages], kD3DTextureStages * 2, &stages[0][0]);
    const DWORD* rs = s.renderStates;
    const GLint pixel[4] = {active, rs[D3DRS_SPECULARENABLE] != 0,
                            rs[D3DRS_ALPHATESTENABLE] ? GLint(rs[D3DRS_ALPHAFUNC]) : GLint(D3DCMP_ALWAYS),
                            GLint(rs[D3DRS_ALPHAREF] & 0xFF)};
    if (Send(cache, kPixel, pixel, sizeof(pixel)))
        glUniform4iv(m_at[kPixel], 1, pixel);
    const SPColour factor = Colour(D3DCOLOR(rs[D3DRS_TEXTUREFACTOR]));
    if (Send(cache, kTextureFactor, factor.v, sizeof(factor.v)))
        glUniform4fv(m_at[kTextureFactor], 1, factor.v);
}
