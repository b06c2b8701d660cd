// One frame of 2,000 small objects (quads on their own scene nodes) spread over 20 materials,
// handed to the render block and drawn on the recording device. Reports the CPU time per frame
// and the batched draw calls per frame, whose floor is one per material and layer (20 here).
#include "PBenchScene.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kObjects = 2000;
constexpr int kMaterials = 20;
constexpr int kFirstLayer = 20;

void BM_FrameOfSmallObjects(benchmark::State& state)
{
    CPBenchScene scene(EPD3DBackend::Recording,
                       {{"flat.fx", "technique flat { pass p0 { Lighting = false; } }\n"}});
    std::vector<CPPtr<CPMaterial>> materials;
    for (int i = 0; i < kMaterials; ++i)
        materials.push_back(scene.Material(kFirstLayer + i, "flat.fx"));
    for (int i = 0; i < kObjects; ++i)
        scene.AddNode(CPBenchScene::MakeQuadNode(float(i % 50), float(i / 50), 1.0f, materials[size_t(i % kMaterials)]));
    scene.Frame();                               // the first frame only collects
    for (auto _ : state)
        scene.Frame();
    state.counters["draw_calls_per_frame"] = scene.Render().GetDrawCalls();
    state.counters["draw_call_floor"] = kMaterials;
    state.counters["objects_per_frame"] = kObjects;
}
BENCHMARK(BM_FrameOfSmallObjects)->Unit(benchmark::kMicrosecond);

} // namespace
