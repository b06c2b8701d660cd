// One frame of 2,000 small objects (quads on their own scene nodes) spread over 20 materials,
// handed to the render block and drawn on the recording device. Reports the CPU time per frame
// and the batched draw calls per frame, whose floor is one per material and layer (20 here).
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "platform/IPAppWindow.h"
#include "platform/d3d/PD3DBackend.h"
#include "platform/d3d/PRecordingDevice.h"
#include "scene/PGameObject.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 2000;
constexpr int kMaterials = 20;
constexpr int kFirstLayer = 20;

// A window that is never shown; the renderer only needs a handle.
class CPBenchWindow : public IPAppWindow {
public:
    void* GetNativeHandle() const override { return const_cast<CPBenchWindow*>(this); }
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }

protected:
    void PumpEvents() override {}
};

// The working directory while the scene lives: a temporary folder with one effect.
class CPEffectFolder {
public:
    CPEffectFolder() { m_folder.Write("Data/Effects/flat.fx", "technique flat { pass p0 { Lighting = false; } }\n"); }

private:
    CPTempDir m_folder;
};

// The renderer on the recording device with the objects, each on its own node; material i
// lies on layer 20 + i.
class CPBenchScene {
public:
    CPBenchScene()
    {
        CPD3DBackend::SetType(EPD3DBackend::Recording);
        m_kernel->SetWindow(&m_window);
        m_render->Start();
        std::vector<CPPtr<CPMaterial>> materials;
        for (int i = 0; i < kMaterials; ++i)
            materials.push_back(m_materials->GetMaterial(kFirstLayer + i, "flat.fx", {}));
        for (int i = 0; i < kObjects; ++i)
            m_nodes.push_back(MakeNode(i, materials[size_t(i % kMaterials)]));
    }
    ~CPBenchScene()
    {
        m_nodes.clear();
        m_render->Stop();
        m_render.Reset();
        IPMMObject::DeleteReleasedObjects();
        delete m_materials;
        IPMMObject::DeleteReleasedObjects();
        delete m_kernel;
        CPD3DBackend::Reset();
    }

    // One pass: every node handed over, then the renderer's step.
    void Frame()
    {
        ++g_frameCounter;
        CPPtr<CPRenderBlock> block = m_render->GetRenderBlock();
        for (const CPPtr<CPGameObject>& node : m_nodes)
            block->AddObject(node.Get());
        m_render->Execute();
        static_cast<CPRecordingDevice*>(m_render->GetDevice())->ClearCallLog();
    }
    int DrawCalls() const { return m_render->GetDrawCalls(); }

private:
    static CPPtr<CPGameObject> MakeNode(int i, const CPPtr<CPMaterial>& material)
    {
        CPPtr<CPGameObject> node(new CPGameObject("object"));
        CPPtr<CPRenderObject> quad(new CPRenderObject(node.Get()));
        auto corner = [](float x, float y) { return SPVertex{x, y, 0, 0, 0, -1, 0xFFFFFFFF, 0, x, y, 0, 0}; };
        quad->SetGeometry({corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)}, {0, 1, 2, 0, 2, 3});
        quad->SetMaterial(material);
        node->SetDrawable(kDrawableMesh, quad);
        node->SetPosition(Vec3(float(i % 50), float(i / 50), 0));
        node->UpdateMatrices();
        return node;
    }

    CPEffectFolder     m_folder;
    CPBenchWindow      m_window;
    CPKernel*          m_kernel = new CPKernel;
    CPMaterialManager* m_materials = new CPMaterialManager;
    CPPtr<CPRender>    m_render{new CPRender};
    std::vector<CPPtr<CPGameObject>> m_nodes;
};

void BM_FrameOfSmallObjects(benchmark::State& state)
{
    CPBenchScene scene;
    scene.Frame();                               // the first frame only collects
    for (auto _ : state)
        scene.Frame();
    state.counters["draw_calls_per_frame"] = scene.DrawCalls();
    state.counters["draw_call_floor"] = kMaterials;
    state.counters["objects_per_frame"] = kObjects;
}
BENCHMARK(BM_FrameOfSmallObjects)->Unit(benchmark::kMicrosecond);

} // namespace
