// The level's life in figures: loading "level1" and a generated 400 x 400 level of 2,000
// objects (one in four a crate, the rest trees, buildings and lamps) on the recording
// renderer with the build's content, and one level update pass with 1,000 crates as the car
// circles through them (waking and parking in the active area, the car, camera, listener and
// drawing into the render block).
#include "PBenchLevelWorld.h"
#include "PLevelWriter.h"

#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "game/PGameInterface.h"
#include "interface/PFontManager.h"
#include "interface/PInterface.h"
#include "world/level/PLevel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

float Uniform(float a, float b) { return a + (b - a) * float(Rand()) / float(kRandMax); }

// A 400 x 400 level with count objects, crates one in every four (or every object).
SPLevelSource Generated(int count, bool allCrates)
{
    SeedRand(7);
    SPLevelSource source;
    source.width = source.depth = 400.0f;
    source.hasSun = true;
    source.Add("player", 0.0f, 0.0f, 0.0f, 90.0f);
    const char* scenery[] = {"tree", "building", "lamp"};
    for (int i = 0; i < count; ++i) {
        const bool crate = allCrates || i % 4 == 0;
        const float range = allCrates ? 150.0f : 195.0f;
        source.Add(crate ? "crate" + std::to_string(i) : scenery[i % 3] + std::to_string(i), Uniform(-range, range),
                   Uniform(-range, range), crate ? 0.8f : 0.0f, Uniform(0.0f, 360.0f));
    }
    return source;
}

void LoadLevel(benchmark::State& state, const char* name, const SPLevelSource* source)
{
    SPBenchLevelWorld world;
    if (source)
        CPLevelWriter::Save(*source, std::string("Data\\Levels\\") + name + ".lvl");
    for (auto _ : state) {
        CPLevel* level = CPLevel::InitLevel(name);
        benchmark::DoNotOptimize(level);
        state.PauseTiming();
        CPLevel::DeleteLevel();
        IPMMObject::DeleteReleasedObjects();
        state.ResumeTiming();
    }
}

void BM_LevelLoadLevel1(benchmark::State& state)
{
    LoadLevel(state, "level1", nullptr);
}
BENCHMARK(BM_LevelLoadLevel1)->Unit(benchmark::kMillisecond);

void BM_LevelLoadGenerated400With2000Objects(benchmark::State& state)
{
    const SPLevelSource source = Generated(2000, false);
    LoadLevel(state, "generated", &source);
}
BENCHMARK(BM_LevelLoadGenerated400With2000Objects)->Unit(benchmark::kMillisecond);

void BM_LevelUpdateWith1000CratesAsTheCarCircles(benchmark::State& state)
{
    SPBenchLevelWorld world;
    CPLevelWriter::Save(Generated(1000, true), "Data\\Levels\\crates.lvl");
    CPLevel* level = CPLevel::InitLevel("crates");
    level->Start();
    g_frameDelta = 1.0f / 60.0f;
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.01f;
        level->GetPlayer()->SetPosition(Vec3(100.0f * std::cos(angle), 100.0f * std::sin(angle), 2.5f));
        level->GetPlayer()->UpdateMatrices();
        level->Update();
        state.PauseTiming();
        world.scene.Render().Execute();          // the frame drawn, the render block emptied
        state.ResumeTiming();
    }
    state.counters["awake"] = double(level->GetActiveObjects().size());
    g_frameDelta = 0.0f;
    level->Stop();
}
BENCHMARK(BM_LevelUpdateWith1000CratesAsTheCarCircles)->Unit(benchmark::kMicrosecond);

// One update of the shipped head-up display (hud1024.int with the build's fonts) in the running
// "level1" with the demo player's car: every window and text found by name, the texts laid out
// anew, the quads rebuilt. Checkpoint in view, then (arrow) behind the car.
void HudUpdate(benchmark::State& state, bool behind)
{
    SPBenchLevelWorld world;
    world.data.Load();
    CPFontManager fonts;
    fonts.Load();
    CPPtr<CPInterface> hud(new CPInterface);
    hud->Load("hud", 0);
    CPLevel* level = CPLevel::InitLevel("level1");
    level->Start();
    if (behind)
        if (const SPLevelCheckpoint* target = level->GetTargetCheckpoint()) {
            const Vec3 car = level->GetPlayer()->GetPosition();
            const Vec3 forward = CPLevel::ForwardAxis(*level->GetPlayer());
            target->object->SetPosition(Vec3(car.x - forward.x * 60.0f, car.y - forward.y * 60.0f, car.z));
        }
    g_frameDelta = 1.0f / 60.0f;
    for (auto _ : state)
        CPGameInterface::Update(hud.Get());
    g_frameDelta = 0.0f;
    CPGameInterface::ResetTimers();
    level->Stop();
    hud.Reset();
    IPMMObject::DeleteReleasedObjects();
}

void BM_HudUpdateGameInterfaceInLevel1(benchmark::State& state)
{
    HudUpdate(state, false);
}
BENCHMARK(BM_HudUpdateGameInterfaceInLevel1)->Unit(benchmark::kMicrosecond);

void BM_HudUpdateGameInterfaceWithTheArrow(benchmark::State& state)
{
    HudUpdate(state, true);
}
BENCHMARK(BM_HudUpdateGameInterfaceWithTheArrow)->Unit(benchmark::kMicrosecond);

}   // namespace
