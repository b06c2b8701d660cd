// MenuGLFixture.h - the staged game folder's menu screens on the OpenGL back-end (Mesa
// off-screen): the window at the fixture's size, the renderer, the materials, the fonts and the
// cursor's description loader; the frame drawn and read back. MenuGLTest starts with the main
// menu loaded (its backdrop under its buttons, active); a fixture that sets startsEmpty loads
// what it shows itself. With KORSAVIA_SHOT_DIR set, every frame read is also written there.
#pragma once
#include "InterfaceTestSupport.h"

#include "Render/PRender.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "interface/PFontManager.h"
#include "support/OffscreenGL.h"
#include "support/ScaledWindows.h"

#include <memory>
#include <string>
#include <vector>

class CPMaterialManager;

// The staged files every menu screen is drawn from.
extern const std::vector<std::string> kMenuFiles;

class MenuGLTest : public CPInterfaceScriptTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Two frames (the first only files the materials) of the backdrop and the menu; the back
    // buffer afterwards in pixels.
    void DrawFrames(const char* shotName);
    // Frames of whatever the screens' scripts queue, a kernel pass before each: two by default
    // (the first only files the materials), one when the screens drew before.
    void DrawScriptedFrames(const char* shotName, int frames = 2);
    // Shows another menu screen: its backdrop (layer 0, the pause's 1; by default <name>back)
    // under its buttons.
    void LoadScreen(const std::string& name, const std::string& back = std::string());

    DWORD Pixel(int x, int y) const { return pixels.at(size_t(y) * size_t(width) + size_t(x)) & 0xFFFFFF; }
    static int Red(DWORD p) { return int(p >> 16) & 0xFF; }
    static int Green(DWORD p) { return int(p >> 8) & 0xFF; }
    static int Blue(DWORD p) { return int(p) & 0xFF; }
    static int Luma(DWORD p) { return (Red(p) * 3 + Green(p) * 6 + Blue(p)) / 10; }
    int BrightestIn(int x0, int y0, int x1, int y1) const;   // the brightest pixel of a rectangle

    int                                   width = 1024;   // the window's size
    int                                   height = 768;
    bool                                  startsEmpty = false;   // no menu loaded by SetUp
    CPOffscreenGL                         gl;
    std::unique_ptr<CPRenderObjectLoader> loader;
    CPMaterialManager*                    materials = nullptr;
    CPFontManager*                        fonts = nullptr;
    CPPtr<CPRender>                       render;
    CPPtr<CPInterface>                    backdrop;
    CPPtr<CPInterface>                    menu;
    std::vector<DWORD>                    pixels;

private:
    void ReadFrame(const char* shotName);
};

// The window sizes a screen is read at: the screen's own, the same shape smaller, and a wide one
// whose screen stands between bars at the sides.
inline ::testing::internal::ValueArray<SPWindowCase, SPWindowCase, SPWindowCase> ThreeWindows()
{
    return ::testing::Values(SPWindowCase{1024, 768, 1.0f, 0.0f, 0.0f}, SPWindowCase{800, 600, 0.78125f, 0.0f, 0.0f},
                             SPWindowCase{1920, 1080, 1.40625f, 240.0f, 0.0f});
}

// The string table's text of a key, as the game holds it (CP1251).
std::string TableText(const std::string& key);
// A CP1251 text as UTF-8, for the failure messages.
std::string Readable(const std::string& text);

// Where a text item's glyphs lie (units): the box round its quads; empty when it has none.
struct SPBox {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    float lastLine = -1e9f;                      // the top of the lowest line of glyphs
    bool Empty() const { return right < left; }
};
SPBox GlyphBox(const SPTextItem& item);
