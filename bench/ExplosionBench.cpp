// Warm launches of the effect kinds: an explosion with its two bursts, its spawns and a blast over
// 50 objects around it (a level built from code), a burst of 20 sparks, the demo debris explosion
// (three wreck pieces, the same blast) and the demo EMP (its blast over the 50 objects and its
// animation started); the models are read from the built game folder. Each launch takes an
// instance from the pool (played out and returned outside the timing every 64 launches). The particles go to a
// particle manager that is not running, so their storage is not counted.
#include "PBenchBox.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "world/level/PLevel.h"
#include "world/shots/PWeaponsSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kPoolRound = 64;

struct SPEffectBenchLevel {
    std::string                           previousDir;
    std::unique_ptr<CPMaterialManager>    materials;
    std::unique_ptr<CPRenderObjectLoader> loader;
    std::unique_ptr<CPLevel> level;
    CPPtr<CPWeaponsSystem>   weapons;
    CPPtr<CPPlayer>          car;

    SPEffectBenchLevel()
    {
        SeedRand(33);
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) && chdir(KORSAVIA_GAME_DIR) == 0)
            previousDir = cwd;
        materials = std::make_unique<CPMaterialManager>();
        loader = std::make_unique<CPRenderObjectLoader>();
        level = std::make_unique<CPLevel>();
        level->SetExtent(400.0f, 400.0f);
        level->CreateCamera();
        level->BuildTree();
        for (int i = 0; i < 50; ++i) {
            const float angle = 6.2831853f * float(i) / 50.0f, distance = 1.0f + float(i % 5);
            const Vec3 at(std::cos(angle) * distance, std::sin(angle) * distance, 1.0f);
            level->AddEnemyObject(BenchBox(at, Vec3(1, 1, 1)));
        }
        car = new CPPlayer;
        level->SetPlayer(car);
        weapons = new CPWeaponsSystem;
        weapons->DefinePrototype("spark", "sparks", "spark;20;0.2;8;60;1;0.6;none");
        weapons->DefinePrototype("blast", "s_explosion",
                                 "explosion.tga;spark;none;6;20;8;4;4;24;4;3;0.6;0.4;1,0.7,0.3;fire;8;smoke;6;scorch;none");
        weapons->DefinePrototype("wreck", "g_explosion",
                                 "jeep_wreck1,jeep_wreck2,jeep_wreck3;explosion.tga;spark;none;6;20;8;4;4;24;4;3;0.6;0.4;"
                                 "1,0.7,0.3;fire;8;smoke;6;scorch;none");
        weapons->DefinePrototype("pulse", "emp", "emp_sphere;10;0.4,0.6,1;6;1.2;none");
    }
    ~SPEffectBenchLevel()
    {
        weapons.Reset();
        car.Reset();
        level.reset();
        IPMMObject::DeleteReleasedObjects();
        loader.reset();
        materials.reset();
        IPMMObject::DeleteReleasedObjects();
        if (!previousDir.empty() && chdir(previousDir.c_str()) != 0)
            previousDir.clear();
    }
};

void Launches(benchmark::State& state, const char* name)
{
    SPEffectBenchLevel bench;
    const Vec3 at(0.0f, 0.0f, 1.0f), up(0.0f, 0.0f, 1.0f);
    g_frameDelta = 100.0f;                        // one update plays any flipbook out
    const auto finish = [&bench] {
        bench.weapons->Execute();
        bench.weapons->Execute();                 // every instance back in its pool
    };
    for (int i = 0; i < kPoolRound; ++i)          // warm: the pool holds its instances
        bench.weapons->Spawn(name, &at, &up, -1.0f, CPPtr<CPGameObject>(), nullptr);
    finish();
    int launched = 0;
    for (auto _ : state) {
        bench.weapons->Spawn(name, &at, &up, -1.0f, CPPtr<CPGameObject>(), nullptr);
        if (++launched % kPoolRound == 0) {
            state.PauseTiming();
            finish();
            state.ResumeTiming();
        }
    }
    g_frameDelta = 0.0f;
    state.counters["per_launch"] =
        benchmark::Counter(double(launched), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ExplosionLaunch(benchmark::State& state) { Launches(state, "blast"); }
void BM_SparksLaunch(benchmark::State& state) { Launches(state, "spark"); }
void BM_DebrisExplosionLaunch(benchmark::State& state) { Launches(state, "wreck"); }
void BM_EmpLaunch(benchmark::State& state) { Launches(state, "pulse"); }
BENCHMARK(BM_ExplosionLaunch);
BENCHMARK(BM_SparksLaunch);
BENCHMARK(BM_DebrisExplosionLaunch);
BENCHMARK(BM_EmpLaunch);

} // namespace
