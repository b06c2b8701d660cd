// The flying shots on a level built from code: 200 tracers and 50 guided rockets in flight
// (the player's, fired from near the car in all directions) over 300 scenery boxes in the tree,
// 40 awake crates and 40 enemies within 60 units of the car. Reported: microseconds per shot and
// frame, and the heap allocations per frame once the shots fly (the trail goes to a particle
// manager that is not running, so its own storage is not counted). Every 60 frames the volley is
// fired again, outside the timing.
#include "PBenchAllocations.h"
#include "PBenchBox.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "world/level/PLevel.h"
#include "world/shots/PWeaponsSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kTracers = 200;
constexpr int kRockets = 50;
constexpr int kVolleyFrames = 60;

float Uniform(float a, float b) { return a + (b - a) * float(Rand()) / float(kRandMax); }

Vec3 Around(float from, float to)
{
    const float angle = Uniform(0.0f, 6.2831853f), distance = Uniform(from, to);
    return Vec3(std::cos(angle) * distance, std::sin(angle) * distance, 1.0f);
}

struct SPShotBenchLevel {
    std::unique_ptr<CPLevel> level;
    CPPtr<CPWeaponsSystem>   weapons;
    CPPtr<CPPlayer>          car;

    SPShotBenchLevel()
    {
        SeedRand(31);
        level = std::make_unique<CPLevel>();
        level->SetExtent(400.0f, 400.0f);
        level->CreateCamera();
        for (int i = 0; i < 300; ++i)
            level->AddStaticObject(BenchBox(Vec3(Uniform(-190, 190), Uniform(-190, 190), 2), Vec3(1.5f, 1.5f, 2)));
        level->BuildTree();
        for (int i = 0; i < 40; ++i)
            level->AddActiveObject(BenchBox(Around(15, 60), Vec3(1, 1, 1)));
        for (int i = 0; i < 40; ++i)
            level->AddEnemyObject(BenchBox(Around(15, 60), Vec3(1, 1, 1)));
        car = new CPPlayer;
        level->SetPlayer(car);
        weapons = new CPWeaponsSystem;
        weapons->DefinePrototype("tracer", "trasser", "player;120;4;0.06;trasser.tga;trasser.fx;23;hit;2;150;none");
        weapons->DefinePrototype("guided", "s_rocket", "missing.rdf;player;40;50;boom;smoke;0.4;1.6;0.05;1.5;none");
    }
    ~SPShotBenchLevel()
    {
        weapons.Reset();
        car.Reset();
        level.reset();
        IPMMObject::DeleteReleasedObjects();
    }
    void Volley()
    {
        weapons->ClearShots();
        for (int i = 0; i < kTracers + kRockets; ++i) {
            const Vec3 at = Around(0, 5);
            const float angle = Uniform(0.0f, 6.2831853f);
            const Vec3 along(std::cos(angle), std::sin(angle), 0.0f);
            weapons->Spawn(i < kTracers ? "tracer" : "guided", &at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
        }
    }
};

void BM_ShotsInFlight(benchmark::State& state)
{
    {
        SPShotBenchLevel bench;
        g_frameDelta = 1.0f / 60.0f;
        bench.Volley();
        bench.weapons->Execute();                // warm: the first frame of each shot
        size_t allocations = 0, frames = 0, frame = 1;
        for (auto _ : state) {
            if (frame++ % kVolleyFrames == 0) {
                state.PauseTiming();
                bench.Volley();
                bench.weapons->Execute();
                state.ResumeTiming();
                continue;
            }
            const size_t before = BenchAllocationCount();
            bench.weapons->Execute();
            allocations += BenchAllocationCount() - before;
            ++frames;
        }
        // Shot-frames per second, inverted: the time of one shot's frame (shown with its unit).
        state.counters["per_shot_frame"] = benchmark::Counter(
            double(frames) * (kTracers + kRockets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["allocations_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
        g_frameDelta = 0.0f;
    }
}
BENCHMARK(BM_ShotsInFlight);

} // namespace
