// The statistics font: one draw per text, states put back, glyph texels on exact pixels.
#include "D3DTestSupport.h"

#include "platform/d3d/PD3DX9.h"
#include "platform/d3d/PGLDevice.h"
#include "platform/d3d/PRecordingDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Zeroes the description so only height and weight are set, then creates the font. EXPECT_EQ only
// records a failed creation, so the test goes on and the returned pointer may be null.
ID3DXFont* MakeFont(IDirect3DDevice9* device, INT height)
{
    D3DXFONT_DESCA desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.Height = height;
    desc.Weight = 400;
    ID3DXFont* font = nullptr;
    EXPECT_EQ(D3DXCreateFontIndirectA(device, &desc, &font), D3D_OK);
    return font;
}

class StatFontTest : public CPD3DTest {};

TEST_F(StatFontTest, DrawsATextInOneCallAndPutsTheStatesBack)
{
    ASSERT_NO_FATAL_FAILURE(UseRecordingDevice());
    ID3DXFont* font = MakeFont(device, 16);
    device->SetFVF(kMeshFvf);
    // The snapshot is taken after SetFVF, so the checks below show DrawTextA restores everything
    // it changed, the FVF included.
    const SPDeviceState before = recorder->GetState();
    RECT rect = {20, 0, 1000, 600};
    device->BeginScene();
    // The log is cleared after BeginScene, so it holds only the calls DrawTextA makes.
    recorder->ClearCallLog();
    EXPECT_EQ(font->DrawTextA(nullptr, "AB\nC d", -1, &rect, DT_LEFT, 0xFF0000FF), 32) << "two lines of 16 pixels";
    device->EndScene();
    int draws = 0;
    // rfind at position 0 is a prefix test, so this counts the entries that start with
    // DrawPrimitiveUP.
    for (const std::string& call : recorder->GetCallLog())
        draws += call.rfind("DrawPrimitiveUP", 0) == 0;
    EXPECT_EQ(draws, 1);
    // Eight primitives is two triangles for each of the four glyphs.
    EXPECT_NE(std::find(recorder->GetCallLog().begin(), recorder->GetCallLog().end(),
                        CPDevice9::FormatCall("DrawPrimitiveUP", {D3DPT_TRIANGLELIST, 8, 28})),
              recorder->GetCallLog().end()) << "four glyphs, the space skipped";
    const SPDeviceState& after = recorder->GetState();
    // memcmp over the whole arrays requires every render and stage state to equal the snapshot
    // byte for byte.
    EXPECT_EQ(std::memcmp(after.renderStates, before.renderStates, sizeof(before.renderStates)), 0);
    EXPECT_EQ(std::memcmp(after.stageStates, before.stageStates, sizeof(before.stageStates)), 0);
    EXPECT_EQ(after.fvf, kMeshFvf);
    EXPECT_EQ(recorder->GetBoundTexture(0), nullptr);
    font->Release();
}

TEST_F(StatFontTest, GlyphPixelsLandOnExactPixels)
{
    UseGLDevice(32, 32);
    // Returns early once the fixture has marked the test skipped.
    if (IsSkipped())
        return;
    ID3DXFont* font = MakeFont(device, 8);        // one texel a pixel
    RECT rect = {4, 2, 32, 32};
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Format 0 places the text at the top left, white on the black clear, so the glyph cell starts
    // at (4, 2).
    font->DrawTextA(nullptr, "I", -1, &rect, 0, 0xFFFFFFFF);
    device->EndScene();
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    static_cast<CPGLDevice*>(device)->ReadPixels(nullptr, pixels, width, height);
    // The pixels are read as rows of width values. A low byte above 128 counts as lit, which white
    // text passes and the black clear fails.
    auto lit = [&](UINT x, UINT y) { return (pixels[y * width + x] & 0xFF) > 128; };
    // 'I': the top row spans glyph columns 1 to 3, the stem is column 2.
    const struct { UINT x, y; bool on; } cases[] = {
        {5, 2, true}, {7, 2, true}, {4, 2, false}, {8, 2, false}, {6, 5, true}, {5, 5, false}, {6, 9, false},
    };
    // With the rect at (4, 2), glyph column n is x = 4 + n and glyph row m is y = 2 + m. So the
    // top row spans x 5 to 7, the stem is x 6, and (6, 9) lies in the glyph's last row.
    for (const auto& c : cases)
        EXPECT_EQ(lit(c.x, c.y), c.on) << c.x << "," << c.y;
    font->Release();
}

} // namespace
