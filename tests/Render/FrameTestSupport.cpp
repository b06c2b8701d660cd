/*
 * Builds the pieces the frame tests share: two effect texts written into the game folder, vertices
 * and quads for render objects, a filter that cuts a recorded call log down to a frame's outline,
 * and the started-render fixture. The fixture's SetUp installs the demo data and the effects
 * before it starts the renderer, then keeps the renderer's render block. TearDown zeroes the
 * globals the tests change and lets go of the block before the base tear-down runs.
 */
#include "FrameTestSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "Render/PScreenSpace.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

const char* const kOnePass = "// one.fx - unlit vertex colour, one pass\n"
                             "technique flat\n"
                             "{\n"
                             "    pass p0 { Lighting = false; ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; }\n"
                             "}\n";
// Two identical passes, so a batch under this effect is drawn twice; FrameTest counts three
// indexed draws for one quad of it plus one quad of one.fx.
const char* const kTwoPasses = "// two.fx - unlit vertex colour, drawn twice\n"
                               "technique twice\n"
                               "{\n"
                               "    pass p0 { Lighting = false; ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; }\n"
                               "    pass p1 { Lighting = false; ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; }\n"
                               "}\n";

} // namespace

SPVertex MakeVertex(float x, float y, float z, D3DCOLOR colour, float u, float v)
{
    // The three values after the position are the normal (0, 0, -1); the field after the colour
    // and the two after u and v are zero.
    return SPVertex{x, y, z, 0.0f, 0.0f, -1.0f, colour, 0, u, v, 0.0f, 0.0f};
}

CPPtr<CPRenderObject> MakeQuad(float x0, float y0, float x1, float y1, float z, D3DCOLOR colour, CPGameObject* owner)
{
    CPPtr<CPRenderObject> quad(new CPRenderObject(owner));
    // Corners run (x0,y0), (x1,y0), (x1,y1), (x0,y1) with texture corners (0,0) to (1,1); indices
    // 0,1,2 and 0,2,3 make two triangles sharing the 0-2 diagonal.
    quad->SetGeometry({MakeVertex(x0, y0, z, colour, 0, 0), MakeVertex(x1, y0, z, colour, 1, 0),
                       MakeVertex(x1, y1, z, colour, 1, 1), MakeVertex(x0, y1, z, colour, 0, 1)},
                      {0, 1, 2, 0, 2, 3});
    return quad;
}

CPPtr<CPRenderObject> MakeScreenQuad(float x0, float y0, float x1, float y1, float z, D3DCOLOR colour)
{
    const CPScreenSpace space = CPScreenSpace::Current();
    // Each coordinate goes through the current screen space on its own, x by ToUnitsX and y by
    // ToUnitsY, so the corners given in pixels land in the units of the configured window.
    return MakeQuad(space.ToUnitsX(x0), space.ToUnitsY(y0), space.ToUnitsX(x1), space.ToUnitsY(y1), z, colour);
}

void InstallTestEffects(const CPTempDir& game)
{
    game.Write("Data/Effects/one.fx", kOnePass);
    game.Write("Data/Effects/two.fx", kTwoPasses);
}

std::vector<std::string> FrameOutline(const std::vector<std::string>& calls)
{
    static const char* const kept[] = {"TestCooperativeLevel", "SetTransform", "BeginScene", "Clear", "SetLight",
                                       "LightEnable", "SetStreamSource", "SetIndices", "DrawIndexedPrimitive",
                                       "DrawPrimitiveUP", "EndScene", "Present"};
    std::vector<std::string> outline;
    for (const std::string& call : calls) {
        // The name is the text before the first '('; a call without one keeps its whole text as
        // the name.
        const std::string name = call.substr(0, call.find('('));
        // Only exact name matches are kept, in log order, so "DrawPrimitiveUP(5, 2, 28)" stays and
        // any call whose name is not in the list is dropped.
        if (std::find(std::begin(kept), std::end(kept), name) != std::end(kept))
            outline.push_back(call);
    }
    return outline;
}

std::vector<std::string> LightsOff(int first)
{
    std::vector<std::string> calls;
    // With first = 2 this gives 28 entries, LightEnable(2, 0) to LightEnable(29, 0); a first of 30
    // or more gives none.
    for (int i = first; i < 30; ++i)
        calls.push_back("LightEnable(" + std::to_string(i) + ", 0)");
    return calls;
}

void CPStartedRenderTest::SetUp()
{
    CPRenderTest::SetUp();
    InstallDemoData();
    InstallTestEffects(game);
    // A fatal failure here ends SetUp before block is set, and Google Test then skips the test
    // body.
    ASSERT_TRUE(StartRender());
    block = render->GetRenderBlock();
    ASSERT_TRUE(block);
}

void CPStartedRenderTest::TearDown()
{
    // The frame tests set g_statistic and advance g_frameCounter; zeroing them here keeps one
    // test's frames from carrying into the next.
    g_statistic = 0;
    g_frameCounter = 0;
    g_frameDelta = 0.0f;
    // Released before the base tear-down so the fixture holds no render block past it.
    block.Reset();
    CPRenderTest::TearDown();
}

CPPtr<CPMaterial> CPStartedRenderTest::Material(int layer, const char* effect)
{
    return materials->GetMaterial(layer, effect, {});
}

