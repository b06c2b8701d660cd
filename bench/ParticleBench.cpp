// 10,000 live smoke particles (four keyframes, moving and growing) updated by the particle
// manager and batched into the shared buffers every frame, on the recording device. Reports
// the CPU time per frame and per particle.
#include "PBenchScene.h"

#include "Render/cameras/PCurrentCamera.h"
#include "Render/particles/PParticlesManager.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kParticles = 10000;

void BM_ParticleFrame(benchmark::State& state)
{
    CPBenchScene scene(EPD3DBackend::Recording,
                       {{"particle.fx", "technique particle { pass p0 { Lighting = false; ZWriteEnable = false; } }\n"}});
    scene.WriteGameFile("Data/particles.dat",
                        "smoke smoke.tga particle.fx 1 1 0 0 0 0:0.4:0.4:0.4:0.3,0.7:0.4:0.4:0.4:0.8,"
                        "0.4:0.5:0.5:0.5:1.5,0:0.6:0.6:0.6:2.4\n");
    for (const char* table : {"Data/spots.dat", "Data/particlesystems.dat", "Data/flames.dat"})
        scene.WriteGameFile(table, "");
    CPPtr<CPParticlesManager> manager(new CPParticlesManager);
    if (!scene.IsReady() || !manager->Start()) {
        state.SkipWithError("no renderer or no particle tables");
        return;
    }
    CPPtr<CPPerspectiveCamera> camera(new CPPerspectiveCamera);
    camera->SetEye(D3DXVECTOR3(0, -30, 10));
    camera->SetTarget(D3DXVECTOR3(0, 0, 5));
    camera->SetUp(D3DXVECTOR3(0, 0, 1));
    camera->SetFieldOfView(1.0f);
    camera->SetNear(1.0f);
    camera->SetFar(500.0f);
    camera->Update();
    SetCurrentCamera(camera);

    SeedRand(7);
    SPParticleDesc desc;
    desc.type = "smoke";
    desc.life = 1e9f;                            // all of them live through the benchmark
    desc.startSize = 0.3f;
    desc.growth = 0.1f;
    desc.acceleration = Vec3(0.1f, 0, 0.2f);
    for (int i = 0; i < kParticles; ++i) {
        desc.position = Vec3(float(Rand() % 200) * 0.1f - 10, float(Rand() % 200) * 0.1f - 10, float(Rand() % 100) * 0.1f);
        desc.velocity = Vec3(0, 0, float(Rand() % 100) * 0.01f);
        manager->AddParticle(desc);
    }
    g_frameDelta = 1.0f / 60.0f;
    manager->Execute();
    scene.Frame();                               // the first frame only collects
    for (auto _ : state) {
        manager->Execute();                      // update, then hand the batch to the render block
        scene.Frame();                           // batch (the quads are written here) and draw
    }
    g_frameDelta = 0.0f;
    state.counters["particles"] = kParticles;
    state.counters["time_per_particle"] =
        benchmark::Counter(kParticles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["draw_calls_per_frame"] = scene.Render().GetDrawCalls();
    SetCurrentCamera(nullptr);
    manager.Reset();
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

} // namespace
