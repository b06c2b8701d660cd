// A busy frame of the weapons system on "level1": 100 enemy nodes within 10 to 60 units of the
// car, 200 live shots of every kind the demo table has (tracers, rockets, beams, plasma charges
// hung on the car and bolts, explosions, sparks, splashes, gibs) with the effects they spawn,
// and 50 armed mines and 10 bonuses lying round the car. After a warm-up of 600 frames (every pool grown), each benchmark iteration is one
// weapons-system pass (Execute), timed by hand; between the passes, outside the timing, the
// frame is drawn (the render block emptied) and every row of the shot mix is topped up to its
// count again, so the pass always starts with the same live shots.
//
// Reported: the pass in microseconds (the benchmark's time), its share of a 60 Hz frame of
// 16.7 ms, microseconds per live shot, the live shots a pass updated on average, and the heap
// allocations a pass made on average (the live list's nodes of the effects spawned inside it).
//
// The mix is the table BusyShotMix(): a later kind adds its rows there. With KORSAVIA_BUSY_CENSUS
// set, the live shots by name after the warm-up are printed (to see what the mix brings along).
#include "PBenchAllocations.h"
#include "PBenchBox.h"
#include "PBenchLevelWorld.h"
#include "PBenchShotMix.h"

#include "core/PRandom.h"
#include "world/level/PLevel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// The shot mix of the busy frame: 200 shots.
std::vector<SPShotRow> BusyShotMix()
{
    return {
        {"trasser11", 30, EPFrom::Car},      {"trasser13", 10, EPFrom::Car},
        {"trasser21", 20, EPFrom::Enemy},    {"trasser222", 10, EPFrom::Enemy},
        {"srocket1", 8, EPFrom::Car},        {"rocket1", 8, EPFrom::Lob},
        {"srocket2", 8, EPFrom::Enemy},      {"gauss1", 16, EPFrom::Car},
        {"plazma", 16, EPFrom::Charge},      {"plazma_shot1", 16, EPFrom::Car},
        {"plazma_shot2", 20, EPFrom::Enemy}, {"rocket_exp1", 6, EPFrom::Around},
        {"rocket_exp2", 4, EPFrom::Around},  {"sparks1", 8, EPFrom::Around},
        {"sparks2", 6, EPFrom::Around},      {"blood1", 4, EPFrom::Around},
        {"oil1", 2, EPFrom::Around},         {"alien1", 2, EPFrom::Around},
        {"gib1", 3, EPFrom::Around},         {"debris1", 3, EPFrom::Around},
        // armed mines and bonuses lying on the ground round the car
        {"mine_contact", 50, EPFrom::Around},  {"money_bonus", 3, EPFrom::Around},
        {"armor_bonus", 3, EPFrom::Around},    {"time_bonus", 2, EPFrom::Around},
        {"super_bonus", 2, EPFrom::Around},
    };
}

namespace {

constexpr int   kEnemyNodes = 100;
constexpr int   kWarmFrames = 600;
constexpr float kFrameDelta = 1.0f / 60.0f;
constexpr double kFrameBudgetUs = 16667.0;

float Uniform(float a, float b) { return a + (b - a) * float(Rand()) / float(kRandMax); }

struct SPBusyFrame {
    SPBenchLevelWorld                world;
    CPLevel*                         level = nullptr;
    std::vector<SPShotRow>           mix = BusyShotMix();
    std::vector<CPPtr<CPGameObject>> enemies;

    SPBusyFrame()
    {
        SeedRand(34);
        world.weapons.LoadFile(CPWeaponsSystem::kFileName);
        level = CPLevel::InitLevel("level1");
        if (!level)
            return;
        level->Start();
        const Vec3 car = level->GetPlayer()->GetPosition();
        for (int i = 0; i < kEnemyNodes; ++i) {
            const float angle = Uniform(0.0f, 6.2831853f), distance = Uniform(10.0f, 60.0f);
            const Vec3 at = car + Vec3(std::cos(angle) * distance, std::sin(angle) * distance, 1.0f);
            enemies.push_back(BenchBox(at, Vec3(1, 1, 1), "enemy"));
            level->AddEnemyObject(enemies.back());
        }
    }
    ~SPBusyFrame()
    {
        world.weapons.ClearShots();
        if (level)
            level->Stop();
    }

    void Fire(const SPShotRow& row)
    {
        const CPPtr<CPGameObject> car(level->GetPlayer().Get());
        const Vec3 centre = car->GetPosition();
        const float angle = Uniform(0.0f, 6.2831853f);
        const Vec3 around(std::cos(angle), std::sin(angle), 0.0f);
        Vec3 at, along = around;
        CPPtr<CPGameObject> owner;
        switch (row.from) {
        case EPFrom::Car:
            at = centre + around * 2.5f + Vec3(0.0f, 0.0f, 1.0f);
            break;
        case EPFrom::Lob:
            at = centre + around * 2.5f + Vec3(0.0f, 0.0f, 1.0f);
            along.z = 0.6f;
            break;
        case EPFrom::Enemy:
            at = enemies[size_t(Rand()) % enemies.size()]->GetPosition();
            along = (centre - at).normalize();
            break;
        case EPFrom::Charge:
            at = Vec3(Uniform(-1.0f, 1.0f), -2.5f, 1.0f);
            along = Vec3(0.0f, -1.0f, 0.0f);
            owner = car;
            break;
        case EPFrom::Around:
            at = centre + around * Uniform(3.0f, 30.0f) + Vec3(0.0f, 0.0f, 1.0f);
            along = Vec3(0.0f, 0.0f, 1.0f);
            break;
        }
        world.weapons.Spawn(row.name, &at, &along, -1.0f, owner, nullptr);
    }
    // Every row back to its count of live shots (effects spawned by the shots not counted).
    void TopUp()
    {
        std::map<std::string, int> live;
        for (const CPPtr<CPShot>& shot : world.weapons.GetLiveShots())
            ++live[shot->GetPrototypeName()];
        for (const SPShotRow& row : mix)
            for (int i = live[row.name]; i < row.count; ++i)
                Fire(row);
    }
    void Draw() { world.scene.Render().Execute(); }
};

void BM_BusyFrameOfShots(benchmark::State& state)
{
    SPBusyFrame busy;
    if (!busy.level) {
        state.SkipWithError("level1 did not load");
        return;
    }
    g_frameDelta = kFrameDelta;
    for (int i = 0; i < kWarmFrames; ++i) {
        busy.TopUp();
        busy.world.weapons.Execute();
        busy.Draw();
    }
    if (std::getenv("KORSAVIA_BUSY_CENSUS")) {
        std::map<std::string, int> live;
        for (const CPPtr<CPShot>& shot : busy.world.weapons.GetLiveShots())
            ++live[shot->GetPrototypeName()];
        for (const auto& [name, count] : live)
            std::fprintf(stderr, "%s %d\n", name.c_str(), count);
    }
    double seconds = 0.0, shots = 0.0;
    size_t allocations = 0, passes = 0;
    for (auto _ : state) {
        busy.TopUp();
        shots += double(busy.world.weapons.GetLiveShots().size());
        const size_t before = BenchAllocationCount();
        const auto start = std::chrono::steady_clock::now();
        busy.world.weapons.Execute();
        const auto end = std::chrono::steady_clock::now();
        allocations += BenchAllocationCount() - before;
        ++passes;
        const double pass = std::chrono::duration<double>(end - start).count();
        seconds += pass;
        state.SetIterationTime(pass);
        busy.Draw();
    }
    g_frameDelta = 0.0f;
    const double passUs = passes ? seconds * 1e6 / double(passes) : 0.0;
    state.counters["pass_us"] = passUs;
    state.counters["frame_share_pct"] = 100.0 * passUs / kFrameBudgetUs;
    state.counters["us_per_shot"] = shots > 0.0 ? seconds * 1e6 / shots : 0.0;
    state.counters["live_shots"] = passes ? shots / double(passes) : 0.0;
    state.counters["allocations_per_frame"] = passes ? double(allocations) / double(passes) : 0.0;
}
BENCHMARK(BM_BusyFrameOfShots)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
