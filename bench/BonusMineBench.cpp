// Mines and bonuses on the ground of the demo level "level1" (recording renderer, the demo
// weapons.dat and mine table): 50 armed contact mines within 60 units of the car, their bodies
// in the physics world, and 10 bonuses of the four kinds out of the car's reach, beside the time
// bonus the level start places. Reported: microseconds per weapons-system pass (every mine's
// radius query and shadow, every bonus's reach test, all of them queued for drawing). Every 600
// frames, outside the timing, the shots are put down again before their lifetimes run out.
#include "PBenchLevelWorld.h"

#include "core/PRandom.h"
#include "world/level/PLevel.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kMines = 50;
constexpr int kBonuses = 10;
constexpr int kRefreshFrames = 600;

float Uniform(float a, float b) { return a + (b - a) * float(Rand()) / float(kRandMax); }

void PutDown(CPWeaponsSystem& weapons, const Vec3& car)
{
    weapons.ClearShots();
    IPMMObject::DeleteReleasedObjects();
    SeedRand(11);
    const Vec3 still(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < kMines; ++i) {
        const float angle = Uniform(0.0f, 6.2831853f), distance = Uniform(8.0f, 60.0f);
        const Vec3 at(car.x + std::cos(angle) * distance, car.y + std::sin(angle) * distance, 0.2f);
        weapons.Spawn("mine_contact", &at, &still, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }
    const char* kinds[] = {"time_bonus", "money_bonus", "armor_bonus", "super_bonus"};
    for (int i = 0; i < kBonuses; ++i) {
        const float angle = Uniform(0.0f, 6.2831853f), distance = Uniform(8.0f, 40.0f);
        const Vec3 at(car.x + std::cos(angle) * distance, car.y + std::sin(angle) * distance, 0.0f);
        weapons.Spawn(kinds[i % 4], &at, &up, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }
}

void BM_WeaponsPassWith50MinesAnd10BonusesOnLevel1(benchmark::State& state)
{
    SPBenchLevelWorld world;
    world.data.Load();                           // the mine table: the mines' trigger radius
    if (!world.weapons.LoadFile(CPWeaponsSystem::kFileName)) {
        state.SkipWithError("no demo weapons.dat");
        return;
    }
    CPLevel* level = CPLevel::InitLevel("level1");
    level->Start();
    const Vec3 car = level->GetPlayer()->GetPosition();
    PutDown(world.weapons, car);
    g_frameDelta = 1.0f / 60.0f;
    int frames = 0;
    for (auto _ : state) {
        world.weapons.Execute();
        state.PauseTiming();
        world.scene.Render().Execute();          // the frame drawn, the render block emptied
        if (++frames % kRefreshFrames == 0)
            PutDown(world.weapons, car);
        state.ResumeTiming();
    }
    state.counters["live"] = double(world.weapons.GetLiveShots().size());
    g_frameDelta = 0.0f;
    world.weapons.ClearShots();
    level->Stop();
}
BENCHMARK(BM_WeaponsPassWith50MinesAnd10BonusesOnLevel1)->Unit(benchmark::kMicrosecond);

}   // namespace
