// Pixel tests of the OpenGL back-end (Mesa off-screen): what Direct3D would draw, read back.
#include "D3DTestSupport.h"

#include "platform/d3d/PGLDevice.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The back buffer is kSize by kSize, so kSize / 2 = 32 is the centre pixel that most tests read,
// and kSize - 1 = 63 is the last row or column.
constexpr UINT kSize = 64;
// Lighting is per vertex, as in Direct3D. A point light here, 1.5 in front of the triangle's
// circumcentre, is 1.803 from each vertex at N.L = 0.832, so the triangle is lit evenly:
// with attenuation 1/d it gets 0.832 / 1.803 = 0.4615 of the light (118 of 255).
const D3DVECTOR kLightOnAxis = {0.0f, -0.2f, -1.0f};

// Each helper shifts one byte out of a 0xAARRGGBB value; for example, 0xFF336699 gives red 0x33,
// green 0x66 and blue 0x99.
int Red(DWORD c) { return int((c >> 16) & 0xFF); }
int Green(DWORD c) { return int((c >> 8) & 0xFF); }
int Blue(DWORD c) { return int(c & 0xFF); }

class GLDeviceTest : public CPD3DTest {
protected:
    // Each test starts on a fresh GL device with a kSize by kSize back buffer, made by UseGLDevice
    // before the test body runs.
    void SetUp() override { UseGLDevice(kSize, kSize); }

    // The back buffer, top row first, as 0xAARRGGBB.
    DWORD Pixel(UINT x, UINT y, IDirect3DSurface9* surface = nullptr)
    {
        // Reads back the whole surface on every call, so a loop over several pixels reads the
        // buffer once per pixel.
        UINT width = 0, height = 0;
        std::vector<DWORD> pixels;
        EXPECT_TRUE(static_cast<CPGLDevice*>(device)->ReadPixels(surface, pixels, width, height));
        // Row-major with the top row first: in a 32-wide target, pixel (4, 28) is element 28 * 32
        // + 4 = 900. at() throws if the index lies beyond what ReadPixels returned, instead of
        // reading past the vector.
        return pixels.at(size_t(y) * width + x);
    }

    void BeginFrame(D3DCOLOR background)
    {
        // An ASSERT inside a helper returns only from the helper, so the test goes on after a
        // failed BeginScene but is already marked failed.
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // Clears colour and depth together (depth to 1.0, the far plane), so each case in a loop
        // starts from the same empty frame.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0), D3D_OK);
    }

    void DrawScreenQuad(float left, float top, float right, float bottom, D3DCOLOR colour)
    {
        // The strip order right-top, right-bottom, left-top, left-bottom gives two triangles
        // covering the rectangle. Texture v is 0 at the top edge, so a texture's top row lands on
        // the screen's top row. With rhw 1 the coordinates are used as pixels.
        const SPTestScreenVertex quad[4] = {{right, top, 0.5f, 1.0f, colour, 1.0f, 0.0f},
                                            {right, bottom, 0.5f, 1.0f, colour, 1.0f, 1.0f},
                                            {left, top, 0.5f, 1.0f, colour, 0.0f, 0.0f},
                                            {left, bottom, 0.5f, 1.0f, colour, 0.0f, 1.0f}};
        device->SetFVF(kScreenFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SPTestScreenVertex)), D3D_OK);
    }

    // A triangle at depth 0.5 facing the viewer, drawn with identity transforms; clockwise
    // on the screen unless reversed.
    void DrawTriangle(bool reversed, const D3DMATRIX& world = IdentityMatrix())
    {
        // With identity view and projection, the vertex positions are clip coordinates: y = 0.8 is
        // near the top of the screen, and the centre pixel (clip 0, 0) lies inside the triangle,
        // whose edges cross y = 0 at x = -0.4 and x = 0.4.
        const D3DMATRIX identity = IdentityMatrix();
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &identity);
        // The normals are (0, 0, -1), pointing back towards the viewer. The order top,
        // bottom-right, bottom-left is clockwise as seen on the screen.
        SPTestVertex v[3] = {{0.0f, 0.8f, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                             {0.8f, -0.8f, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                             {-0.8f, -0.8f, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
        // Swapping the two bottom vertices makes the winding counter-clockwise, which the default
        // cull mode removes; the last lit case expects black for this.
        if (reversed)
            std::swap(v[1], v[2]);
        device->SetFVF(kMeshFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(SPTestVertex)), D3D_OK);
    }

    // A managed texture of one colour (0xAARRGGBB), w x h.
    IDirect3DTexture9* SolidTexture(DWORD colour, UINT w = 1, UINT h = 1)
    {
        IDirect3DTexture9* texture = nullptr;
        // EXPECT rather than ASSERT, because gtest's ASSERT_* macros compile only in functions
        // returning void.
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        FillRect(texture, nullptr, colour);
        return texture;
    }

    static void FillRect(IDirect3DTexture9* texture, const RECT* rect, DWORD colour)
    {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        // A null rect locks the whole level. r only bounds the loops, because pBits already points
        // at the locked rectangle's top-left texel.
        const RECT r = rect ? *rect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, rect, 0), D3D_OK);
        // Rows step by Pitch, not by width * 4, since a row may be padded. Each texel takes the
        // four bytes of the DWORD as it is, matching A8R8G8B8 packed as a 32-bit value.
        for (LONG y = 0; y < r.bottom - r.top; ++y)
            for (LONG x = 0; x < r.right - r.left; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &colour, 4);
        // Unlock is where the written texels reach GL: UploadsSendWhatWasWrittenAndDrawn counts 64
        // bytes for a full 4 x 4 fill and 16 for a 2 x 2 rect.
        texture->UnlockRect(0);
    }

    // Valid only because SetUp makes a GL device; the cast is not checked.
    CPGLDevice& GL() const { return *static_cast<CPGLDevice*>(device); }

    // Four screen vertices covering the whole target, white, texture corners in order.
    static std::vector<SPTestScreenVertex> WholeTargetQuad()
    {
        // e = 63.5, so the edges at -0.5 and 63.5 cover pixels 0 to 63. The vertices go round the
        // corners top-left, top-right, bottom-right, bottom-left, so the indices {0, 1, 2, 0, 2,
        // 3} make the two halves.
        const float e = kSize - 0.5f;
        return {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {e, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                {e, e, 0.5f, 1, 0xFFFFFFFF, 1, 1}, {-0.5f, e, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
    }

    // Draws two triangles of four vertices from each base vertex, textured, unlit, not culled,
    // sampled by nearest texel; then unbinds everything.
    void DrawIndexedQuads(IDirect3DTexture9* texture, IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices,
                          std::initializer_list<INT> baseVertices)
    {
        // With culling off, the winding of the indices cannot hide either triangle. Point sampling
        // makes each pixel show exactly one texel.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetTexture(0, texture);
        device->SetFVF(kScreenFvf);
        device->SetStreamSource(0, vertices, 0, sizeof(SPTestScreenVertex));
        device->SetIndices(indices);
        // The base is added to every index, so base 4 reads vertices 4 to 7 with the same six
        // indices. The same base twice draws the same data twice, which lets the upload test check
        // that data is sent once.
        for (INT base : baseVertices)
            EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, base, 0, 4, 0, 2), D3D_OK);
        // Unbinding keeps later draws from using these objects and leaves the caller free to
        // Release them.
        device->SetTexture(0, nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
    }

    void UseRedMaterial()
    {
        // The diffuse colour comes from the material rather than the white vertex colour, and
        // ambient is 0, so the red channel shows only what the lights add and green must stay 0.
        D3DMATERIAL9 material = {};
        material.Diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        device->SetRenderState(D3DRS_AMBIENT, 0);
    }
};

TEST_F(GLDeviceTest, ClearFillsTheWholeBackBuffer)
{
    BeginFrame(0xFF336699);
    device->EndScene();
    // Samples (0, 63), (32, 31) and (63, 0): two opposite corners and the middle. Alpha is masked
    // off.
    for (UINT p : {0u, kSize / 2, kSize - 1})
        EXPECT_EQ(Pixel(p, kSize - 1 - p) & 0xFFFFFF, 0x336699u) << p;
}

TEST_F(GLDeviceTest, PreTransformedQuadCoversExactlyItsPixels)
{
    BeginFrame(0xFF000000);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Direct3D's pixel centres are integers: edges at -0.5 cover pixels 10..29 and 20..39.
    DrawScreenQuad(9.5f, 19.5f, 29.5f, 39.5f, 0xFFFFFFFF);
    device->EndScene();
    // Edges at 9.5 and 29.5 include the pixel centres 10 and 29 but not 9 or 30; likewise 19.5 and
    // 39.5 include rows 20 to 39.
    const struct { UINT x, y; bool inside; } cases[] = {
        {10, 20, true}, {29, 39, true}, {9, 20, false}, {30, 39, false}, {10, 19, false}, {10, 40, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Red(Pixel(c.x, c.y)) == 255, c.inside) << c.x << "," << c.y;
}

TEST_F(GLDeviceTest, LitTriangleFollowsLightsAndCulling)
{
    const struct {
        const char*  name;
        D3DLIGHTTYPE type;
        float        attenuation1;
        float        range;
        bool         reversed;
        int          red;                          // expected at the centre
    } cases[] = {
        {"directional", D3DLIGHT_DIRECTIONAL, 0.0f, 0.0f, false, 255},
        {"point 1/d", D3DLIGHT_POINT, 1.0f, 100.0f, false, 118},
        {"point beyond its range", D3DLIGHT_POINT, 0.0f, 1.0f, false, 0},
        {"counter-clockwise is culled", D3DLIGHT_DIRECTIONAL, 0.0f, 0.0f, true, 0},
    };
    for (const auto& c : cases) {
        BeginFrame(0xFF000000);
        UseRedMaterial();
        D3DLIGHT9 light = {};
        light.Type = c.type;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        light.Direction = {0.0f, 0.0f, 1.0f};
        light.Position = kLightOnAxis;
        light.Range = c.range;
        // Attenuation is 1 / (a0 + a1 d + a2 d²): with a0 = 1 and the others 0 it is 1; in the 1/d
        // case a0 = 0 and a1 = 1.
        light.Attenuation0 = c.attenuation1 > 0.0f ? 0.0f : 1.0f;
        light.Attenuation1 = c.attenuation1;
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        DrawTriangle(c.reversed);
        device->EndScene();
        const DWORD centre = Pixel(kSize / 2, kSize / 2);
        EXPECT_NEAR(Red(centre), c.red, 3) << c.name;
        EXPECT_EQ(Green(centre), 0) << c.name;
    }
}

// Normals go through the inverse transpose of world x view: stretching the triangle's depth
// by 2 halves its normal (and so the light) unless normals are renormalised.
TEST_F(GLDeviceTest, NormalsFollowTheInverseTransposeOfWorldView)
{
    D3DMATRIX stretched = IdentityMatrix();
    // The inverse transpose of a z scale of 2 scales the normal's z by 1/2: (0, 0, -1) becomes (0,
    // 0, -0.5), so N.L drops from 1 to 0.5 and red from 255 to about 128.
    stretched._33 = 2.0f;
    stretched._43 = -0.5f;                        // depth 0.5 x 2 - 0.5: where it was
    for (BOOL normalize : {FALSE, TRUE}) {
        BeginFrame(0xFF000000);
        UseRedMaterial();
        UseWhiteLightAlongZ(device);
        device->SetRenderState(D3DRS_NORMALIZENORMALS, normalize);
        DrawTriangle(false, stretched);
        device->EndScene();
        // Renormalising restores the unit normal, and so the full 255.
        EXPECT_NEAR(Red(Pixel(kSize / 2, kSize / 2)), normalize ? 255 : 128, 2) << normalize;
    }
}

TEST_F(GLDeviceTest, ThirtyLightsAllContributeWithinTheirRange)
{
    BeginFrame(0xFF000000);
    UseRedMaterial();
    // Lights are set at every index up to kD3DMaxLights, so every light slot the back-end exposes
    // must reach the shading.
    for (DWORD i = 0; i < kD3DMaxLights; ++i) {
        D3DLIGHT9 light = {};
        light.Type = D3DLIGHT_POINT;
        light.Diffuse = {0.02f, 0.02f, 0.02f, 1.0f};
        light.Position = kLightOnAxis;
        // The triangle is 1.803 from the light (see kLightOnAxis), inside range 10 but outside
        // range 1.
        light.Range = i < 20 ? 10.0f : 1.0f;     // the last ten do not reach the triangle
        light.Attenuation0 = 1.0f;
        device->SetLight(i, &light);
        device->LightEnable(i, TRUE);
    }
    DrawTriangle(false);
    device->EndScene();
    // 20 x 0.02 x 0.832 = 0.333, and 0.333 x 255 = 84.9.
    EXPECT_NEAR(Red(Pixel(kSize / 2, kSize / 2)), 85, 3); // 20 x 0.02 x 0.832 of full red
}

TEST_F(GLDeviceTest, TexturedQuadBlendsOverTheBackgroundTopRowFirst)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The top-left texel is half-transparent red, then opaque green, opaque blue, and fully
    // transparent white at the bottom right.
    const DWORD texels[4] = {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF}; // top row first
    for (int row = 0; row < 2; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, texels + row * 2, 8);
    texture->UnlockRect(0);

    BeginFrame(0xFF0000FF);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The texel alpha is multiplied by the vertex alpha 0xFF, so it reaches the blend unchanged.
    // For the red texel, alpha 0x80 = 0.502 gives red 255 x 0.502 = 128 and background blue 255 x
    // 0.498 = 127.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTexture(0, texture);
    DrawScreenQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFFFFFFFF);
    device->EndScene();
    // Unbound before Release, so the device holds no texture that is going away.
    device->SetTexture(0, nullptr);
    texture->Release();

    const struct { UINT x, y; int r, g, b; } cases[] = {
        {8, 8, 128, 0, 127},                      // half-transparent red over blue
        {56, 8, 0, 255, 0},
        {8, 56, 0, 0, 255},
        {56, 56, 0, 0, 255},                      // fully transparent: the background
    };
    for (const auto& c : cases) {
        const DWORD p = Pixel(c.x, c.y);
        EXPECT_NEAR(Red(p), c.r, 2) << c.x << "," << c.y;
        EXPECT_NEAR(Green(p), c.g, 2) << c.x << "," << c.y;
        EXPECT_NEAR(Blue(p), c.b, 2) << c.x << "," << c.y;
    }
}

TEST_F(GLDeviceTest, RenderTargetsKeepTheTopRowFirstThroughCopyAndSampling)
{
    IDirect3DTexture9* target = nullptr;
    // Half the back buffer's size, so StretchRect scales 64 rows down to 32: red rows 0 to 15,
    // green rows 16 to 31.
    ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr), D3D_OK);
    IDirect3DSurface9* targetSurface = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    target->GetSurfaceLevel(0, &targetSurface);
    device->GetRenderTarget(0, &backBuffer);

    BeginFrame(0xFF00FF00);                       // green below...
    const RECT top = {0, 0, LONG(kSize), LONG(kSize / 2)};
    // Clears only the rect {0, 0, 64, 32}, the top half. GL counts rows from the bottom, so a
    // missed flip in the copy or the read-back would swap the colours checked next.
    device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0); // ...red above
    ASSERT_EQ(device->StretchRect(backBuffer, nullptr, targetSurface, nullptr, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_EQ(Pixel(4, 4, targetSurface) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(4, 28, targetSurface) & 0xFFFFFF, 0x00FF00u);

    // The scene begun above is still open. This clear wipes the back buffer, so red and green can
    // come back only by sampling the target.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, target);
    DrawScreenQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFFFFFFFF);
    device->EndScene();
    device->SetTexture(0, nullptr);
    // The target is stretched back over the whole screen, so the top half shows red again and the
    // bottom half green.
    EXPECT_EQ(Pixel(8, 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(8, 56) & 0xFFFFFF, 0x00FF00u);

    backBuffer->Release();
    targetSurface->Release();
    target->Release();
}

// Stage 1 (and any later stage) blends onto what the stages before it made; a disabled stage
// ends the chain whatever follows it.
TEST_F(GLDeviceTest, FixedStagesModulateOneAfterAnother)
{
    // The texture colours are (255, 128, 64), (128, 255, 255) and (255, 0, 128). Modulating the
    // first two gives (128, 128, 64); modulating that by the third gives (128, 0, 32). Adding the
    // first two saturates every channel to 255.
    IDirect3DTexture9* textures[3] = {SolidTexture(0xFFFF8040), SolidTexture(0xFF80FFFF), SolidTexture(0xFFFF0080)};
    const struct {
        const char* name;
        DWORD       stage1, stage2;
        int         r, g, b;
    } cases[] = {
        {"stage 1 modulates stage 0", D3DTOP_MODULATE, D3DTOP_DISABLE, 128, 128, 64},
        {"stage 2 modulates both", D3DTOP_MODULATE, D3DTOP_MODULATE, 128, 0, 32},
        {"a disabled stage 1 ends the chain", D3DTOP_DISABLE, D3DTOP_MODULATE, 255, 128, 64},
        {"stage 1 adds", D3DTOP_ADD, D3DTOP_DISABLE, 255, 255, 255},
    };
    for (const auto& c : cases) {
        BeginFrame(0xFF000000);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Stage 0 takes only its texture, so the white vertex colour plays no part.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        for (DWORD stage = 0; stage < 3; ++stage) {
            device->SetTexture(stage, textures[stage]);
            device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            // D3DTA_CURRENT is the result of the stage before, which makes the stages chain.
            device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        }
        device->SetTextureStageState(1, D3DTSS_COLOROP, c.stage1);
        device->SetTextureStageState(2, D3DTSS_COLOROP, c.stage2);
        DrawScreenQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFFFFFFFF);
        device->EndScene();
        const DWORD p = Pixel(kSize / 2, kSize / 2);
        EXPECT_NEAR(Red(p), c.r, 1) << c.name;
        EXPECT_NEAR(Green(p), c.g, 1) << c.name;
        EXPECT_NEAR(Blue(p), c.b, 1) << c.name;
    }
    // Stages are unbound before each texture is released.
    for (DWORD stage = 0; stage < 3; ++stage) {
        device->SetTexture(stage, nullptr);
        textures[stage]->Release();
    }
}

// With every stage disabled the vertex colour passes straight through, and the alpha test
// still applies to it.
TEST_F(GLDeviceTest, AlphaTestAppliesWithEveryStageDisabled)
{
    // NEVER rejects every pixel, leaving the black background; ALWAYS lets the green vertex colour
    // through unchanged.
    for (DWORD func : {DWORD(D3DCMP_NEVER), DWORD(D3DCMP_ALWAYS)}) {
        BeginFrame(0xFF000000);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAFUNC, func);
        DrawScreenQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFF00FF00);
        device->EndScene();
        EXPECT_EQ(Pixel(kSize / 2, kSize / 2) & 0xFFFFFF, func == D3DCMP_NEVER ? 0u : 0x00FF00u) << func;
    }
}

// A second draw with the same state sends GL nothing but its vertices and the draw; a state
// set again to its value is not sent; one that changes is sent alone. Without the cache
// everything goes again.
TEST_F(GLDeviceTest, RepeatedStatesAreNotSentAgain)
{
    IDirect3DTexture9* texture = SolidTexture(0xFFFFFFFF);
    std::vector<std::string> calls;
    // The log is on only around DrawScreenQuad, yet state calls such as glEnable(GL_BLEND) appear
    // in it. States set beforehand therefore reach GL at draw time. Each frame sets the same
    // lighting and texture, so they match the cached values.
    auto drawLogged = [&](const std::function<void()>& before) {
        BeginFrame(0xFF000000);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetTexture(0, texture);
        if (before)
            before();
        GL().SetGLCallLog(&calls);
        // Cleared after attaching, so only this draw's calls remain. The lambda returns a copy,
        // and calls is reused by the next frame.
        calls.clear();
        DrawScreenQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFFFFFFFF);
        GL().SetGLCallLog(nullptr);
        device->EndScene();
        return calls;
    };
    // The first draw sends the full state; its count is kept only as a baseline for the no-cache
    // check.
    const size_t first = drawLogged(nullptr).size();
    const std::vector<std::string> again = drawLogged([&] { device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE); });
    // The two calls are the upload of the DrawPrimitiveUP vertices and the draw. rfind(prefix, 0)
    // == 0 tests whether the string starts with that prefix.
    ASSERT_EQ(again.size(), 2u) << "first draw sent " << first;
    EXPECT_EQ(again[0].rfind("glBufferData(", 0), 0u) << again[0];
    EXPECT_EQ(again[1].rfind("glDrawArrays(", 0), 0u) << again[1];

    const std::vector<std::string> blended =
        drawLogged([&] { device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE); });
    // One state change adds exactly one call, and it comes first, ahead of the upload and the
    // draw.
    ASSERT_EQ(blended.size(), 3u);
    EXPECT_EQ(blended[0], CPDevice9::FormatCall("glEnable", {double(GL_BLEND)}));

    GL().SetCaching(false);
    // Both bounds must hold: more than half the first draw's calls, and more than 20.
    EXPECT_GT(drawLogged(nullptr).size(), first / 2) << "without the cache every state is sent";
    EXPECT_GT(drawLogged(nullptr).size(), 20u);
    device->SetTexture(0, nullptr);
    texture->Release();
}

// A new texture sends nothing; a locked rectangle sends that rectangle; a discard lock of a
// large dynamic buffer sends only what the draw reads.
TEST_F(GLDeviceTest, UploadsSendWhatWasWrittenAndDrawn)
{
    IDirect3DTexture9* texture = nullptr;
    GL().ResetStats();
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Creating storage uploads nothing; 4 x 4 texels x 4 bytes = 64 come only with the first fill.
    EXPECT_EQ(GL().GetStats().uploadedBytes, 0u);
    FillRect(texture, nullptr, 0xFFFF0000);
    EXPECT_EQ(GL().GetStats().uploadedBytes, 64u);
    const RECT inner = {1, 1, 3, 3};
    FillRect(texture, &inner, 0xFF00FF00);
    EXPECT_EQ(GL().GetStats().uploadedBytes, 64u + 16u);

    // 1000 vertices and 2000 bytes of indices, far more than the four vertices and six indices
    // written. A discard lock must not send the whole buffer.
    const UINT capacity = 1000;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(capacity * sizeof(SPTestScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                         kScreenFvf, D3DPOOL_DEFAULT, &vertices, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(capacity * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                        D3DPOOL_DEFAULT, &indices, nullptr), D3D_OK);
    const std::vector<SPTestScreenVertex> quad = WholeTargetQuad();
    const size_t quadBytes = quad.size() * sizeof(SPTestScreenVertex);
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    void* data = nullptr;
    // Offset 0 and size 0 lock the whole buffer.
    ASSERT_EQ(vertices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, quad.data(), quadBytes);
    vertices->Unlock();
    ASSERT_EQ(indices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, order, sizeof(order));
    indices->Unlock();

    BeginFrame(0xFF000000);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    DrawScreenQuad(0, 0, 1, 1, 0xFF000000);      // what a first draw sends (the lights) goes first
    // Reset after the small draw, so only the two indexed draws below are counted.
    GL().ResetStats();
    DrawIndexedQuads(texture, vertices, indices, {0, 0});
    device->EndScene();
    // The quad is drawn twice from base 0, but its bytes are counted once.
    EXPECT_EQ(GL().GetStats().uploadedBytes, quadBytes + sizeof(order)) << "sent once, only what was drawn";
    // Point sampling 4 texels over 64 pixels: texel = floor((x + 0.5) / 16). Pixels 4 and 60 give
    // texels 0 and 3 (red edge); pixel 32 gives texel 2, inside the green rect {1, 1, 3, 3}.
    EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel(kSize - 4, kSize - 4) & 0xFFFFFF, 0xFF0000u);

    texture->Release();
    vertices->Release();
    indices->Release();
}

// GL makes a buffer's or texture level's storage with its first contents (one call, nothing
// cleared and filled again); later writes send only what they wrote. A buffer first written in
// part reads as zeros elsewhere, on the device and in GL.
TEST_F(GLDeviceTest, StorageIsMadeWithTheFirstContents)
{
    std::vector<std::string> calls;
    // The "(" makes the match exact: "glBufferData(" cannot match "glBufferSubData(", and only
    // calls whose names start with the given name are counted.
    auto count = [&calls](const char* name) {
        size_t n = 0;
        for (const std::string& call : calls)
            n += call.rfind(std::string(name) + "(", 0) == 0;
        return n;
    };
    auto logged = [&](const std::function<void()>& act) {
        calls.clear();
        // Logging is on only while act runs, so each count covers exactly one action.
        GL().SetGLCallLog(&calls);
        act();
        GL().SetGLCallLog(nullptr);
    };

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    logged([&] { FillRect(texture, nullptr, 0xFFFF0000); });
    // The first full write makes the level's storage with the texels: one glTexImage2D and no
    // sub-image call.
    EXPECT_EQ(count("glTexImage2D"), 1u);
    EXPECT_EQ(count("glTexSubImage2D"), 0u);
    const RECT inner = {1, 1, 3, 3};
    logged([&] { FillRect(texture, &inner, 0xFF00FF00); });
    EXPECT_EQ(count("glTexImage2D"), 0u);
    EXPECT_EQ(count("glTexSubImage2D"), 1u);

    // Eight vertices; the first lock writes the quad into the last four only.
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    // 8 vertices for the vertex buffer; the index buffer is 12 bytes, six 16-bit indices.
    ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(SPTestScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf,
                                         D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3D_OK);
    const std::vector<SPTestScreenVertex> quad = WholeTargetQuad();
    const UINT quadBytes = UINT(quad.size() * sizeof(SPTestScreenVertex));
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    void* data = nullptr;
    logged([&] {
        ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, order, sizeof(order));
        indices->Unlock();
        // Offset quadBytes and size quadBytes lock vertices 4 to 7.
        ASSERT_EQ(vertices->Lock(quadBytes, quadBytes, &data, 0), D3D_OK);
        std::memcpy(data, quad.data(), quadBytes);
        vertices->Unlock();
    });
    // One glBufferData for each buffer, although the vertex buffer's first write covered only its
    // second half.
    EXPECT_EQ(count("glBufferData"), 2u);
    EXPECT_EQ(count("glBufferSubData"), 0u);
    logged([&] {
        // The same range written again now goes as a sub-range update.
        ASSERT_EQ(vertices->Lock(quadBytes, quadBytes, &data, 0), D3D_OK);
        std::memcpy(data, quad.data(), quadBytes);
        vertices->Unlock();
    });
    EXPECT_EQ(count("glBufferData"), 0u);
    EXPECT_EQ(count("glBufferSubData"), 1u);
    // A read-only lock of vertices 0 to 3, which no one wrote, must read as zeros.
    ASSERT_EQ(vertices->Lock(0, quadBytes, &data, D3DLOCK_READONLY), D3D_OK);
    const std::vector<uint8_t> zeros(quadBytes, 0);
    EXPECT_EQ(std::memcmp(data, zeros.data(), zeros.size()), 0) << "the bytes nobody wrote";
    vertices->Unlock();

    // The quad from the last four vertices, textured; the four zero vertices draw nothing.
    BeginFrame(0xFF000000);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Base 0 uses the four zero vertices, and base 4 uses the quad. The expected pixels come from
    // the base 4 draw: the red edge and the green centre texels.
    DrawIndexedQuads(texture, vertices, indices, {0, 4});
    device->EndScene();
    EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2) & 0xFFFFFF, 0x00FF00u);

    texture->Release();
    vertices->Release();
    indices->Release();
}

} // namespace

