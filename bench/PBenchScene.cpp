/*
 * Starts an engine with the kernel, materials and renderer on the chosen back-end, in a temporary
 * folder that the effect files are written into first. On OpenGL the window is an off-screen SDL
 * one; otherwise it is a window object that is never shown. Frame hands the stored lights and
 * nodes to the renderer on each call, then runs it. The destructor releases the nodes and the
 * renderer before the engine and the window, and resets the back-end last.
 */
#include "PBenchScene.h"

#include "Render/materials/PMaterialManager.h"
#include "app/PEngine.h"
#include "Render/objects/PRenderObject.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "platform/IPAppWindow.h"
#include "platform/PSdlWindow.h"
#include "platform/d3d/PGLDevice.h"
#include "platform/d3d/PRecordingDevice.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A window that is never shown; the recording device only needs a handle.
class CPBenchWindow : public IPAppWindow {
public:
    // The object's own address serves as a non-null native handle.
    void* GetNativeHandle() const override { return const_cast<CPBenchWindow*>(this); }
    int GetWidth() const override { return g_screenWidth; }
    int GetHeight() const override { return g_screenHeight; }

protected:
    void PumpEvents() override {}
};

} // namespace

CPBenchScene::CPBenchScene(EPD3DBackend backend, const std::vector<std::pair<std::string, std::string>>& effects,
                           unsigned services)
    : m_folder(new CPTempDir)
{
    // The effect files go into the folder before the engine is built.
    for (const auto& effect : effects)
        m_folder->Write("Data/Effects/" + effect.first, effect.second);
    CPD3DBackend::SetType(backend);
    if (backend == EPD3DBackend::OpenGL) {
        // Overwrite flag 0: an SDL_VIDEODRIVER already in the environment is kept.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);   // no display needed unless one is asked for
        m_window = CPSdlWindow::Create(true, g_screenWidth, g_screenHeight, "bench");
    } else {
        m_window.reset(new CPBenchWindow);
    }
    SPEngineDef def;
    def.services = kServiceKernel | kServiceMaterials | kServiceRender | services;
    def.started = kServiceRender;
    def.window = m_window.get();
    m_engine = std::make_unique<CPEngine>(def);
    // With no window (the SDL one could not be made), the engine exists but is never started, so
    // m_ready stays false and m_render stays null.
    if (!m_window)
        return;
    m_ready = m_engine->StartTasks() == CPEngine::EPStart::Started;
    m_render = m_engine->Render();
}

void CPBenchScene::WriteGameFile(const std::string& path, const std::string& content) const
{
    m_folder->Write(path, content);
}

CPBenchScene::~CPBenchScene()
{
    m_nodes.clear();
    if (m_render)
        m_render->Stop();
    m_render.Reset();
    // The engine goes before the window because def.window pointed at it.
    m_engine.reset();
    m_window.reset();
    CPD3DBackend::Reset();
}

CPPtr<CPMaterial> CPBenchScene::Material(int layer, const std::string& effect)
{
    return m_engine->Materials()->GetMaterial(layer, effect, {});
}

CPGLDevice* CPBenchScene::GL() const
{
    // The cast holds only on the OpenGL back-end, whose device is a CPGLDevice.
    return CPD3DBackend::GetType() == EPD3DBackend::OpenGL ? static_cast<CPGLDevice*>(m_render->GetDevice())
                                                           : nullptr;
}

void CPBenchScene::Frame()
{
    ++g_frameCounter;
    for (const D3DLIGHT9& light : m_lights)
        m_render->AddLight(light);
    CPPtr<CPRenderBlock> block = m_render->GetRenderBlock();
    for (const CPPtr<CPGameObject>& node : m_nodes)
        block->AddObject(node.Get());
    m_render->Execute();
    if (CPD3DBackend::GetType() == EPD3DBackend::Recording)
        static_cast<CPRecordingDevice*>(m_render->GetDevice())->ClearCallLog();
}

CPPtr<CPGameObject> CPBenchScene::MakeQuadNode(float x, float y, float size, const CPPtr<CPMaterial>& material)
{
    CPPtr<CPGameObject> node(new CPGameObject("object"));
    CPPtr<CPRenderObject> quad(new CPRenderObject(node.Get()));
    auto corner = [size](float u, float v) {
        // With u and v each 0 or 1, the corners span (0, 0) to (size, size) in the node's z = 0
        // plane, and u and v double as texture coordinates.
        return SPVertex{u * size, v * size, 0, 0, 0, -1, 0xFFFFFFFF, 0, u, v, 0, 0};
    };
    // Indices 0-1-2 and 0-2-3 make two triangles sharing the diagonal from corner (0, 0) to (size,
    // size).
    quad->SetGeometry({corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)}, {0, 1, 2, 0, 2, 3});
    quad->SetMaterial(material);
    node->SetDrawable(kDrawableMesh, quad);
    node->SetPosition(Vec3(x, y, 0));
    node->UpdateMatrices();
    return node;
}

void CPBenchScene::SaveFrame(const std::string& name) const
{
    const char* folder = std::getenv("KORSAVIA_BENCH_FRAMES");
    CPGLDevice* gl = GL();
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    // Does nothing when the environment names no folder, when off OpenGL, or when the read fails.
    if (!folder || !gl || !gl->ReadPixels(nullptr, pixels, width, height))
        return;
    std::FILE* file = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n%u %u\n255\n", width, height);
    for (DWORD p : pixels) {
        // Bits 16-23, 8-15 and 0-7 become the PPM's red, green and blue, and bits 24-31 are
        // dropped: 0xFF336699 writes 0x33, 0x66, 0x99.
        const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}
