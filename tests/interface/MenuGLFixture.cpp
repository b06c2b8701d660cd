#include "MenuGLFixture.h"

#include "Render/materials/PMaterialManager.h"
#include "core/PGlobalTimer.h"
#include "platform/d3d/PGLDevice.h"
#include "support/PngFile.h"

#include <cstdlib>

const std::vector<std::string> kMenuFiles = {
    "Data/Effects/_default.fx", "Data/Effects/error.fx", "Data/Effects/interface.fx",
    "Data/Meshes/cursor.rdf", "Data/Meshes/cursor.msh",
    "Data/Textures/error.tga", "Data/Textures/mainmenu.tga", "Data/Textures/cursor.tga",
    "Data/Textures/title.tga", "Data/Textures/label.tga", "Data/Textures/small.tga",
    "Data/Fonts/fonts.dat", "Data/Fonts/title.fnt", "Data/Fonts/label.fnt", "Data/Fonts/small.fnt",
    "Data/Interface/menuback1024.int", "Data/Interface/menu1024.int", "Data/Interface/briefingback1024.int",
    "Data/Interface/briefing1024.int", "Data/Interface/pauseback1024.int", "Data/Interface/pause1024.int",
    "Data/Interface/winback1024.int", "Data/Interface/win1024.int", "Data/Interface/loseback1024.int",
    "Data/Interface/lose1024.int", "Data/Interface/shopback1024.int", "Data/Interface/shop1024.int",
    "Data/Interface/briefing2back1024.int", "Data/Interface/saveback1024.int", "Data/Interface/loadback1024.int", "Data/Interface/saves1024.int",
    "Data/Interface/optionsback1024.int", "Data/Interface/options1024.int", "Data/Interface/scoresback1024.int",
    "Data/Interface/scores1024.int"};

void MenuGLTest::SetUp()
{
    CPInterfaceScriptTest::SetUp();
    g_frameCounter = 0;
    if (!gl.Open(width, height, "menu"))
        return;
    kernel->SetWindow(gl.Window());
    InstallStagedFiles(game, kMenuFiles);
    materials = new CPMaterialManager;
    render = new CPRender;
    if (!StartGLRender(*render))
        return;
    loader = std::make_unique<CPRenderObjectLoader>();   // cursor items are descriptions
    fonts = new CPFontManager;                   // as the shell does: once the device exists
    fonts->Load();
    if (startsEmpty)
        return;
    backdrop = new CPInterface;
    backdrop->Load("menuback", 0);
    menu = new CPInterface;
    menu->Load("menu", 2);
    menu->Activate(450);
}

void MenuGLTest::TearDown()
{
    menu.Reset();
    backdrop.Reset();
    CPInterface::ReleaseScriptInterfaces();
    if (render && render->IsRunning())
        render->Stop();
    render.Reset();
    delete fonts;
    IPMMObject::DeleteReleasedObjects();
    loader.reset();
    delete materials;
    CPInterfaceScriptTest::TearDown();
    kernel = nullptr;
    gl.Close();
    g_frameCounter = 0;
}

void MenuGLTest::DrawFrames(const char* shotName)
{
    for (int frame = 0; frame < 2; ++frame) {
        ++g_frameCounter;
        backdrop->QueueForDrawing();
        menu->QueueForDrawing();
        render->Execute();
    }
    ReadFrame(shotName);
}

void MenuGLTest::DrawScriptedFrames(const char* shotName, int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        ++g_frameCounter;
        Passes(1);
        render->Execute();
    }
    ReadFrame(shotName);
}

void MenuGLTest::ReadFrame(const char* shotName)
{
    UINT readWidth = 0, readHeight = 0;
    pixels.clear();
    ASSERT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, readWidth, readHeight));
    ASSERT_EQ(readWidth, UINT(width));
    if (const char* folder = std::getenv("KORSAVIA_SHOT_DIR"))
        WritePng(std::string(folder) + "/" + shotName + ".png", pixels, int(readWidth), int(readHeight));
}

void MenuGLTest::LoadScreen(const std::string& name, const std::string& back)
{
    menu.Reset();
    backdrop.Reset();
    backdrop = new CPInterface;
    backdrop->Load(back.empty() ? name + "back" : back, name == "pause" ? 1 : 0);
    menu = new CPInterface;
    menu->Load(name, 2);
    menu->Activate(450);
}

int MenuGLTest::BrightestIn(int x0, int y0, int x1, int y1) const
{
    int best = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            best = std::max(best, Luma(Pixel(x, y)));
    return best;
}

std::string TableText(const std::string& key)
{
    const std::string table = ReadStagedFile("Data/strings.txt");
    const size_t at = table.find("\n" + key + "~");
    if (at == std::string::npos)
        return key;
    const size_t start = at + key.size() + 2;
    return table.substr(start, table.find_first_of("\r\n", start) - start);
}

std::string Readable(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        const unsigned cp = c < 0x80 ? c : c >= 0xC0 ? 0x410 + (c - 0xC0) : c == 0xA8 ? 0x401 : c == 0xB8 ? 0x451 : '?';
        if (cp < 0x80) {
            out += char(cp);
        } else {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

SPBox GlyphBox(const SPTextItem& item)
{
    SPBox box;
    const auto* object = dynamic_cast<const CPRenderObject*>(item.object->GetDrawable().Get());
    if (!object)
        return box;
    const std::vector<SPVertex>& vertices = object->GetSourceVertices();
    for (size_t quad = 0; quad + 3 < vertices.size(); quad += 4)
        box.lastLine = std::max(box.lastLine, vertices[quad].y);
    for (const SPVertex& v : vertices) {
        box.left = std::min(box.left, v.x);
        box.top = std::min(box.top, v.y);
        box.right = std::max(box.right, v.x);
        box.bottom = std::max(box.bottom, v.y);
    }
    return box;
}
