// Effects of our .fx format: parsing, state application and restoring on the recording device,
// compiler errors with line numbers, and GLSL passes on the OpenGL device.
#include "D3DTestSupport.h"

#include "platform/d3d/PD3DX9.h"
#include "platform/d3d/PFxParser.h"
#include "platform/d3d/PGLDevice.h"
#include "platform/d3d/PRecordingDevice.h"
#include "platform/d3d/PTexture9.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Four parameters (three textures and a float) and two techniques. The gap at tex2 lets the name
// scan and the type scan count textures differently, and pass "base" touches render, stage and
// sampler states, a texture and a three-value colour.
const char* const kGlowEffect = R"(// a glow: two passes
texture tex0;
texture tex1;
texture tex3;
float   strength = 0.5;

technique glow
{
    pass base
    {
        Lighting         = False;
        AlphaBlendEnable = true;
        SrcBlend         = SrcAlpha;
        DestBlend        = One;
        ColorOp[0]       = Modulate2x;
        ColorArg1[0]     = Texture | Complement;
        AddressU[0]      = Clamp;
        Texture[0]       = <tex0>;
        MaterialDiffuse  = {1, 0.5, 0.25};
    }
    pass detail
    {
        Texture[1] = <tex1>;
        ZWriteEnable = 0;
    }
}
technique plain { pass { CullMode = None; } }
)";

// Compiles text on the device; the error text (empty on success) in errors.
ID3DXEffect* Compile(IDirect3DDevice9* device, const std::string& text, std::string& errors)
{
    // Compiles with no macros, includes or pool; the effect is null and the buffer holds the
    // messages on failure.
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* buffer = nullptr;
    D3DXCreateEffect(device, text.c_str(), UINT(text.size()), nullptr, nullptr, 0, nullptr, &effect, &buffer);
    // The text is copied before the buffer is released, since the pointer belongs to the buffer.
    errors = buffer ? static_cast<const char*>(buffer->GetBufferPointer()) : "";
    if (buffer)
        buffer->Release();
    return effect;
}

class FxEffectTest : public CPD3DTest {
protected:
    // A recording device, so each test can read both the calls made and the state that resulted.
    void SetUp() override { UseRecordingDevice(); }
    bool Logged(const std::string& call) const
    {
        // A call counts only if its formatted text matches an entry in the log exactly.
        const auto& log = recorder->GetCallLog();
        return std::find(log.begin(), log.end(), call) != log.end();
    }
};

TEST_F(FxEffectTest, ParametersTechniquesAndHandlesAsTheRendererReadsThem)
{
    std::string errors;
    ID3DXEffect* effect = Compile(device, kGlowEffect, errors);
    ASSERT_NE(effect, nullptr) << errors;
    D3DXEFFECT_DESC desc;
    effect->GetDesc(&desc);
    // tex0, tex1, tex3 and strength; the techniques are glow and plain.
    EXPECT_EQ(desc.Parameters, 4u);
    EXPECT_EQ(desc.Techniques, 2u);

    int handles = 0;                               // the "tex%d" scan stops at the first gap
    for (char name[16]; std::snprintf(name, sizeof(name), "tex%d", handles), effect->GetParameterByName(nullptr, name);)
        ++handles;
    // tex0 and tex1 are found, and tex2 is missing, so tex3 is never reached.
    EXPECT_EQ(handles, 2);

    int textures = 0;                              // bloom's scan of texture-typed parameters
    // GetParameter returns null past the last index, which ends the loop.
    for (UINT i = 0; D3DXHANDLE h = effect->GetParameter(nullptr, i); ++i) {
        D3DXPARAMETER_DESC parameter;
        effect->GetParameterDesc(h, &parameter);
        textures += parameter.Type == D3DXPT_TEXTURE;
    }
    // This scan also sees tex3, because it goes by type rather than by name.
    EXPECT_EQ(textures, 3);

    D3DXHANDLE first = nullptr, next = nullptr;
    // A null start gives the first technique, "glow"; asking after the last one gives S_FALSE and
    // sets the handle to null.
    EXPECT_EQ(effect->FindNextValidTechnique(nullptr, &first), D3D_OK);
    EXPECT_EQ(effect->GetTechnique(0), first);
    EXPECT_EQ(effect->FindNextValidTechnique(first, &next), D3D_OK);
    EXPECT_STREQ(next, "plain");
    EXPECT_EQ(effect->FindNextValidTechnique(next, &next), S_FALSE);
    EXPECT_EQ(next, nullptr);
    effect->Release();
}

TEST_F(FxEffectTest, PassesApplyTheirStatesAndEndRestoresThem)
{
    std::string errors;
    ID3DXEffect* effect = Compile(device, kGlowEffect, errors);
    ASSERT_NE(effect, nullptr) << errors;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    effect->SetTechnique(effect->GetTechnique(0));
    // A copy, not a reference, so it still holds the state from before Begin when it is compared
    // after End.
    const SPDeviceState before = recorder->GetState();

    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(effect->SetTexture(effect->GetParameterByName(nullptr, "tex0"), texture), D3D_OK);
    // A texture cannot be bound to a float parameter.
    EXPECT_EQ(effect->SetTexture(effect->GetParameterByName(nullptr, "strength"), texture), D3DERR_INVALIDCALL);
    // Cleared so Logged sees only the calls BeginPass makes.
    recorder->ClearCallLog();
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    EXPECT_TRUE(Logged(CPDevice9::FormatCall("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_ONE})));
    EXPECT_TRUE(Logged(CPDevice9::FormatCall("SetTextureStageState", {0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT})));
    EXPECT_TRUE(Logged(CPDevice9::FormatCall("SetSamplerState", {0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP})));
    const SPDeviceState& during = recorder->GetState();
    EXPECT_EQ(during.renderStates[D3DRS_LIGHTING], DWORD(FALSE));
    EXPECT_EQ(during.stageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE2X));
    EXPECT_EQ(during.material.Diffuse.g, 0.5f);
    EXPECT_EQ(during.material.Diffuse.a, 1.0f) << "a colour of three values is opaque";
    EXPECT_EQ(static_cast<IDirect3DTexture9*>(recorder->GetBoundTexture(0)), texture);
    EXPECT_EQ(effect->BeginPass(1), D3DERR_INVALIDCALL) << "a pass is open";
    effect->EndPass();
    effect->BeginPass(1);
    // Pass "detail" turns depth writes off, since ZWriteEnable = 0.
    EXPECT_EQ(recorder->GetState().renderStates[D3DRS_ZWRITEENABLE], DWORD(FALSE));
    effect->EndPass();
    ASSERT_EQ(effect->End(), D3D_OK);

    const SPDeviceState& after = recorder->GetState();
    // End must bring back every render, stage and sampler state and the material, and unbind the
    // pass's texture.
    EXPECT_EQ(std::memcmp(after.renderStates, before.renderStates, sizeof(before.renderStates)), 0);
    EXPECT_EQ(std::memcmp(after.stageStates, before.stageStates, sizeof(before.stageStates)), 0);
    EXPECT_EQ(std::memcmp(after.samplerStates, before.samplerStates, sizeof(before.samplerStates)), 0);
    EXPECT_EQ(std::memcmp(&after.material, &before.material, sizeof(before.material)), 0);
    EXPECT_EQ(recorder->GetBoundTexture(0), nullptr);
    effect->Release();
    texture->Release();
}

TEST_F(FxEffectTest, ErrorsCarryTheLineAndColumnOfTheFault)
{
    // Positions are memory(line,column), counted from 1 and pointing at the faulty token:
    // "Sometimes" starts at column 10 of " ZFunc = Sometimes;", and in "Texture[0] = <f>" the name
    // inside the angle brackets is at 38. The limits are 4294967296, which is 2^32 and too big for
    // a DWORD, and 1e39, which is beyond the largest float, about 3.4e38.
    const struct { const char* text; const char* error; } cases[] = {
        {"technique t {\n pass p {\n    Lightning = false;\n } }", "memory(3,5): error: unknown state 'Lightning'"},
        {"technique t { pass p {\n ZFunc = Sometimes; } }", "memory(2,10): error: 'Sometimes' is not a value of this state"},
        {"technique t { pass p { Lighting[1] = true; } }", "error: state 'Lighting' takes no index"},
        {"technique t { pass p { ColorOp[9] = Modulate; } }", "error: stage index 0 to 7 expected"},
        {"float f;\ntechnique t { pass p { Texture[0] = <f>; } }", "memory(2,38): error: 'f' is not a texture parameter"},
        {"float2 v = {1, 2, 3};\ntechnique t { pass p { } }", "memory(1,12): error: parameter 'v' takes 2 values"},
        {"texture tex0;\ntexture tex0;\ntechnique t { pass p { } }", "memory(2,9): error: parameter 'tex0' declared twice"},
        {"technique t { pass p { CullMode = None;", "error: the pass is not closed"},
        {"texture tex0;", "error: the effect has no technique"},
        {"sampler s;", "memory(1,1): error: unexpected 'sampler'"},
        {"technique t { pass p { MaterialDiffuse = {1, 2}; } }", "error: a colour takes 3 or 4 values"},
        {"technique t { pass p { AlphaRef = 1e99; } }", "memory(1,35): error: '1e99' is out of range"},
        {"technique t { pass p { AlphaRef = 4294967296; } }", "error: '4294967296' is out of range"},
        {"technique t { pass p { AlphaRef = 12abc; } }", "memory(1,35): error: '12abc' is not a number"},
        {"float f = 12abc;\ntechnique t { pass p { } }", "memory(1,11): error: '12abc' is not a number"},
        {"technique t { pass p { MaterialPower = 3x; } }", "error: '3x' is not a number"},
        {"technique t { pass p { MaterialDiffuse = {1, 1e39, 0}; } }", "error: '1e39' is out of range"},
        {"technique t { pass p { ColorOp[1x] = Modulate; } }", "error: '1x' is not a number"},
    };
    for (const auto& c : cases) {
        std::string errors;
        ID3DXEffect* effect = Compile(device, c.text, errors);
        // A failing compile returns no effect, and any effect that does come back is released so
        // the loop leaks nothing.
        EXPECT_EQ(effect, nullptr) << c.text;
        if (effect)
            effect->Release();
        EXPECT_NE(errors.find(c.error), std::string::npos) << c.text << "\n got: " << errors;
    }
}

TEST_F(FxEffectTest, NumbersInEveryFormStillRead)
{
    // The parser is called directly so the parsed values can be read.
    SPFxDesc desc;
    std::vector<std::string> errors;
    // Each number takes a different form: an exponent, hex 0x80, -1 stored as a DWORD, a fraction
    // given to an integer state, and a leading dot.
    ASSERT_TRUE(CPFxParser::Parse("float f = -2.5e1;\ntechnique t { pass p { AlphaRef = 0x80; TextureFactor = -1;\n"
                                  " ColorWriteEnable = 7.9; MaterialPower = .5; } }", desc, errors))
        << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(desc.parameters[0].value[0], -25.0f);
    const auto& assignments = desc.techniques[0].passes[0].assignments;
    ASSERT_EQ(assignments.size(), 4u);
    EXPECT_EQ(assignments[0].value, 0x80u);
    // -1 wraps to 0xFFFFFFFF.
    EXPECT_EQ(assignments[1].value, 0xFFFFFFFFu);
    // 7.9 is cut to 7.
    EXPECT_EQ(assignments[2].value, 7u);
    EXPECT_EQ(assignments[3].values[0], 0.5f);
}

TEST_F(FxEffectTest, EveryBadAssignmentIsReportedInOneCompile)
{
    std::string errors;
    // "Fog" is unknown at (2,2), and "Zenable = maybe" fails on its value at (4,12), so state
    // names match without regard to case. "ZEnable = true" is valid.
    EXPECT_EQ(Compile(device, "technique t { pass p {\n Fog = 1;\n ZEnable = true;\n Zenable = maybe;\n } }", errors),
              nullptr);
    EXPECT_NE(errors.find("memory(2,2)"), std::string::npos) << errors;
    EXPECT_NE(errors.find("memory(4,12)"), std::string::npos) << errors;
    // Two lines, one for each fault, so the compile keeps going past the first fault.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2);
}

TEST_F(FxEffectTest, InjectedFailuresOfCompileBeginAndPass)
{
    std::string errors;
    // An injected fault answers a single call; the next one works.
    CPD3DBackend::Fail(EPD3DFault::EffectCompile);
    EXPECT_EQ(Compile(device, kGlowEffect, errors), nullptr);
    EXPECT_NE(errors.find("error"), std::string::npos);
    ID3DXEffect* effect = Compile(device, kGlowEffect, errors);
    ASSERT_NE(effect, nullptr) << "the fault answered once";
    UINT passes = 0;
    // The fault returns the given result code in place of success.
    CPD3DBackend::Fail(EPD3DFault::EffectBegin, E_FAIL);
    EXPECT_EQ(effect->Begin(&passes, 0), E_FAIL);
    EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
    CPD3DBackend::Fail(EPD3DFault::EffectBeginPass, E_FAIL);
    EXPECT_EQ(effect->BeginPass(0), E_FAIL);
    EXPECT_EQ(effect->BeginPass(0), D3D_OK);
    effect->EndPass();
    effect->End();
    effect->Release();
}

class FxGlslTest : public CPD3DTest {
protected:
    // A 32 x 32 OpenGL device; the tests skip where no context can be made.
    void SetUp() override { UseGLDevice(32, 32); }

    // Draws with the effect's first pass (by default the whole 32 x 32 screen as a screen
    // quad); the centre pixel.
    DWORD DrawAndRead(ID3DXEffect* effect, DWORD fvf = kScreenFvf, D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP,
                      UINT primitives = 2, const void* vertices = nullptr, UINT stride = sizeof(SPTestScreenVertex))
    {
        // The corners sit half a pixel outside the screen so the strip covers all 32 x 32 pixel
        // centres; u and v run from 0 to 1 across it.
        const SPTestScreenVertex quad[4] = {
            {31.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0}, {31.5f, 31.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1},
            {-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {-0.5f, 31.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
        device->BeginScene();
        // Opaque black each time, so a draw that fails reads as 0 instead of the last test's
        // colour.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        UINT passes = 0;
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        device->SetFVF(fvf);
        device->DrawPrimitiveUP(type, primitives, vertices ? vertices : quad, stride);
        effect->EndPass();
        effect->End();
        device->EndScene();
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        static_cast<CPGLDevice*>(device)->ReadPixels(nullptr, pixels, width, height);
        // The pixel in row 16 and column 16, in row-major order: index 16 * 32 + 16 = 528 at this
        // size.
        return pixels[16 * width + 16];
    }
};

TEST_F(FxGlslTest, ShaderPassReadsParametersByName)
{
    std::string errors;
    ID3DXEffect* effect = Compile(device, R"(float4 tint = {0, 1, 0, 1};
float gain = 1;
technique t { pass p {
    ZEnable = false;
    PixelShader = glsl { void main() { fragColor = vec4(tint.rgb * gain, 1.0); } };
} })", errors);
    ASSERT_NE(effect, nullptr) << errors;
    // The mask drops alpha, leaving 0xRRGGBB.
    auto drawAndRead = [&]() { return DrawAndRead(effect) & 0xFFFFFF; };
    EXPECT_EQ(drawAndRead(), 0x00FF00u);
    const float red[4] = {1, 0, 0, 1};
    effect->SetFloatArray("tint", red, 4);
    effect->SetFloat("gain", 0.5f);
    // Red 1 times gain 0.5 gives 127.5 of 255, which reads as about 128 in bits 16 to 23.
    EXPECT_NEAR(double((drawAndRead() >> 16) & 0xFF), 128.0, 1.0);
    IDirect3DPixelShader9* shader = nullptr;
    device->GetPixelShader(&shader);
    EXPECT_EQ(shader, nullptr) << "End put the fixed-function stages back";
    effect->Release();
}

TEST_F(FxGlslTest, ShaderErrorsReportTheEffectFileLine)
{
    std::string errors;
    EXPECT_EQ(Compile(device, "technique t\n{\n pass p\n {\n  PixelShader = glsl {\n   void main() {\n"
                              "     fragColor = nothingLikeThis;\n   }\n  };\n }\n}\n", errors),
              nullptr);
    EXPECT_NE(errors.find("memory(5,1): error: GLSL"), std::string::npos) << errors;
    EXPECT_NE(errors.find(":7("), std::string::npos) << "the compiler's own line is the file's: " << errors;
}

// One shader pass samples all eight stages: texture i is a grey of 32 i + 16 and the pass
// shows the stage that `pick` names.
TEST_F(FxGlslTest, ShaderPassSamplesEightStages)
{
    std::string text = "float pick = 0;\n";
    std::string binds, samples;
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        text += "texture tex" + n + ";\n";
        binds += "    Texture[" + n + "] = <tex" + n + ">;\n";
        samples += std::string(i ? ", " : "") + "texture(tex" + n + ", vTex" + n + ")";
    }
    // Each stage i is bound to tex i and sampled with coordinate vTex i, and the float `pick`
    // picks one of the eight samples.
    text += "technique t { pass p {\n    ZEnable = false;\n" + binds +
            "    PixelShader = glsl { void main() {\n        vec4 all[8] = vec4[8](" + samples +
            ");\n        fragColor = all[int(pick)];\n    } };\n} }\n";
    std::string errors;
    ID3DXEffect* effect = Compile(device, text, errors);
    ASSERT_NE(effect, nullptr) << errors << "\n" << text;
    IDirect3DTexture9* textures[8] = {};
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &textures[i], nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        textures[i]->LockRect(0, &locked, nullptr, 0);
        *static_cast<uint8_t*>(locked.pBits) = uint8_t(32 * i + 16);
        textures[i]->UnlockRect(0);
        effect->SetTexture(("tex" + std::to_string(i)).c_str(), textures[i]);
    }
    for (int pick = 0; pick < 8; ++pick) {
        effect->SetFloat("pick", float(pick));
        EXPECT_NEAR(double((DrawAndRead(effect) >> 8) & 0xFF), 32.0 * pick + 16, 1.0) << "stage " << pick;
    }
    for (IDirect3DTexture9* texture : textures)
        texture->Release();
    effect->Release();
}

// The game's land effect blends three textures on one pass: the colour map on the first
// coordinate pair, two detail textures on the second, lit by the vertex colour.
TEST_F(FxGlslTest, LandEffectBlendsThreeTextures)
{
    // The game's own effect file, read from the source tree whose path the build supplies.
    std::ifstream file(std::string(KORSAVIA_SOURCE_DIR) + "/game/Data/Effects/land.fx");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string errors;
    ID3DXEffect* effect = Compile(device, text, errors);
    ASSERT_NE(effect, nullptr) << errors;
    // 0xFFC86432 is (200, 100, 50), and the two detail greys are 128 and 160.
    const DWORD texels[3] = {0xFFC86432, 0xFF808080, 0xFFA0A0A0}; // colour; grey keeps; lighter adds
    IDirect3DTexture9* textures[3] = {};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[i], nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        textures[i]->LockRect(0, &locked, nullptr, 0);
        std::memcpy(locked.pBits, &texels[i], 4);
        textures[i]->UnlockRect(0);
        effect->SetTexture(("tex" + std::to_string(i)).c_str(), textures[i]);
    }
    UseWhiteLightAlongZ(device);
    const D3DMATRIX identity = IdentityMatrix();
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
        device->SetTransform(t, &identity);
    // With identity transforms the positions are already clip coordinates; each normal faces -z
    // into the light, and the second coordinates reach 3 so the detail textures repeat.
    const SPTestVertex triangle[3] = {{0.0f, 0.9f, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                                      {0.9f, -0.9f, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 1, 1, 3, 3},
                                      {-0.9f, -0.9f, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 1, 0, 3}};
    const DWORD centre = DrawAndRead(effect, kMeshFvf, D3DPT_TRIANGLELIST, 1, triangle, sizeof(SPTestVertex));
    // (200, 100, 50) x 2 x 128/255, then + 160/255 - 0.5 each.
    EXPECT_NEAR(double((centre >> 16) & 0xFF), 233.3, 2.0);
    // 100 x 2 x 128 / 255 = 100.4, and adding 32.5 gives 132.9.
    EXPECT_NEAR(double((centre >> 8) & 0xFF), 132.9, 2.0);
    // 50 x 2 x 128 / 255 = 50.2, and adding 32.5 gives 82.7.
    EXPECT_NEAR(double(centre & 0xFF), 82.7, 2.0);
    for (IDirect3DTexture9* texture : textures)
        texture->Release();
    effect->Release();
}

} // namespace

