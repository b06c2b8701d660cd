// The busy level frame: "level1" loaded and started on the recording device, 100 live enemies of
// the demo types in turn within 10 to 40 units of the car, 200 live shots (the busy shot mix of
// BusyFrameBench.cpp, fired the same way), 10,000 live smoke particles round the car, and the
// car driving under throttle and steering with its trigger held. Each iteration is one frame,
// every task run once in the kernel's order of work and timed by hand: physics, AI, shots,
// particles, the level update (car, camera, active objects, drawing into the render block) and
// the render submission (the recording device's frame, its call log off: the log's text
// formatting is a test aid that no real device pays). Between frames, outside the timing, the
// shot mix and the particles are topped up to their counts and enemies that died are replaced,
// so every frame starts equally busy.
//
// Reported: the frame in microseconds (the benchmark's time) and its share of 16.7 ms, and each
// task's microseconds and share; the same in the thread's processor time (the *_cpu_us figures,
// steadier than the wall clock on a shared machine); the live enemies, shots and particles on
// average.
#include "PBenchLevelWorld.h"
#include "PBenchShotMix.h"

#include "AI/AI_Entity.h"
#include "AI/AI_EntityList.h"

#include "Render/particles/PParticleRenderObject.h"
#include "platform/d3d/PDevice9.h"
#include "Render/particles/PParticlesManager.h"
#include "core/PRandom.h"
#include "world/level/PLevel.h"
#include "world/player/PPlayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int    kEnemies = 100;
constexpr int    kParticles = 10000;
constexpr int    kWarmFrames = 120;
constexpr float  kFrameDelta = 1.0f / 60.0f;
constexpr double kFrameBudgetUs = 16667.0;

double ThreadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) * 1e-3;
}

float Uniform(float a, float b) { return a + (b - a) * float(Rand()) / float(kRandMax); }

enum EPTask { kPhysics, kAI, kShots, kParticlesTask, kLevelUpdate, kRender, kTasks };
const char* const kTaskNames[kTasks] = {"physics", "ai", "shots", "particles", "level_update", "render"};

struct SPBusyLevel {
    SPBenchLevelWorld         world;
    CPPtr<CPParticlesManager> particles;
    CPLevel*                  level = nullptr;
    std::vector<std::string>  types;
    std::vector<SPShotRow>    mix = BusyShotMix();

    SPBusyLevel()
    {
        SeedRand(43);
        // The renderer's own work is timed, not the recording device's call log.
        static_cast<CPDevice9*>(world.scene.Render().GetDevice())->SetCallLogging(false);
        particles = new CPParticlesManager;
        particles->Start();
        world.weapons.LoadFile(CPWeaponsSystem::kFileName);
        level = CPLevel::InitLevel("level1");
        if (!level || !level->Start())
            return;
        for (const auto& pair : world.ai->GetTypes())
            types.push_back(pair.first);
        std::sort(types.begin(), types.end());
    }
    ~SPBusyLevel()
    {
        world.weapons.ClearShots();
        particles->ClearParticles();
        if (level)
            level->Stop();
    }
    bool Ready() const { return level && level->GetPlayer() && !types.empty(); }

    Vec3 Car() const { return level->GetPlayer()->GetPosition(); }
    Vec3 Around(float from, float to) const
    {
        const float angle = Uniform(0.0f, 6.2831853f), distance = Uniform(from, to);
        return Car() + Vec3(std::cos(angle) * distance, std::sin(angle) * distance, 1.0f);
    }
    void TopUpEnemies()
    {
        for (size_t i = size_t(world.ai->GetEntityList().GetCount()); i < size_t(kEnemies); ++i) {
            const Vec3 at = Around(10.0f, 40.0f);
            world.ai->AddEnemy(types[i % types.size()], at.x, at.y);
        }
    }
    // Every row of the shot mix back to its count, fired as BusyFrameBench.cpp fires it.
    void TopUpShots()
    {
        std::map<std::string, int> live;
        for (const CPPtr<CPShot>& shot : world.weapons.GetLiveShots())
            ++live[shot->GetPrototypeName()];
        const std::vector<CPPtr<AI_Entity>>& enemies = world.ai->GetEntityList().GetEntities();
        const CPPtr<CPGameObject> car(level->GetPlayer().Get());
        for (const SPShotRow& row : mix) {
            for (int i = live[row.name]; i < row.count; ++i) {
                const float angle = Uniform(0.0f, 6.2831853f);
                const Vec3 around(std::cos(angle), std::sin(angle), 0.0f);
                Vec3 at = Car() + around * 2.5f + Vec3(0.0f, 0.0f, 1.0f), along = around;
                CPPtr<CPGameObject> owner;
                switch (row.from) {
                case EPFrom::Car:
                    break;
                case EPFrom::Lob:
                    along.z = 0.6f;
                    break;
                case EPFrom::Enemy:
                    if (!enemies.empty())
                        at = enemies[size_t(Rand()) % enemies.size()]->GetPosition() + Vec3(0.0f, 0.0f, 1.0f);
                    along = (Car() - at).normalize();
                    break;
                case EPFrom::Charge:
                    at = Vec3(Uniform(-1.0f, 1.0f), -2.5f, 1.0f);
                    along = Vec3(0.0f, -1.0f, 0.0f);
                    owner = car;
                    break;
                case EPFrom::Around:
                    at = Around(3.0f, 30.0f);
                    along = Vec3(0.0f, 0.0f, 1.0f);
                    break;
                }
                world.weapons.Spawn(row.name, &at, &along, -1.0f, owner, nullptr);
            }
        }
    }
    size_t ParticleCount() const
    {
        const CPPtr<CPParticleRenderObject> smoke = particles->FindType("smoke");
        return smoke ? smoke->GetParticleCount() : 0;
    }
    void TopUpParticles()
    {
        SPParticleDesc desc;
        desc.type = "smoke";
        desc.life = 1e9f;
        desc.startSize = 0.3f;
        desc.growth = 0.01f;
        desc.acceleration = Vec3(0.0f, 0.0f, 0.05f);
        for (size_t i = ParticleCount(); i < size_t(kParticles); ++i) {
            desc.position = Around(0.0f, 30.0f) + Vec3(0.0f, 0.0f, Uniform(0.0f, 5.0f));
            desc.velocity = Vec3(0.0f, 0.0f, Uniform(0.0f, 0.5f));
            particles->AddParticle(desc);
        }
    }
    void TopUp()
    {
        TopUpEnemies();
        TopUpShots();
        TopUpParticles();
        CPPlayer* car = level->GetPlayer().Get();
        car->SetCarParams(1.0f, 0.3f);           // a wide circle at full throttle
        car->SetShot(true);
    }
    // One frame, each task timed into spent (wall-clock microseconds) and cpu (this thread's
    // processor microseconds: on a loaded machine the wall clock also counts the waits for a
    // core, the thread's own time does not).
    void Frame(std::array<double, kTasks>& spent, std::array<double, kTasks>& cpu)
    {
        using Clock = std::chrono::steady_clock;
        auto time = [&](int task, auto&& work) {
            const double cpuStart = ThreadCpuUs();
            const auto start = Clock::now();
            work();
            spent[size_t(task)] += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            cpu[size_t(task)] += ThreadCpuUs() - cpuStart;
        };
        time(kPhysics, [&] { world.physics->Execute(); });
        time(kAI, [&] { world.ai->Execute(); });
        time(kShots, [&] { world.weapons.Execute(); });
        time(kParticlesTask, [&] { particles->Execute(); });
        time(kLevelUpdate, [&] { level->Update(); });
        time(kRender, [&] { world.scene.Render().Execute(); });
    }
};

void BM_BusyLevelFrame(benchmark::State& state)
{
    SPBusyLevel busy;
    if (!busy.Ready()) {
        state.SkipWithError("level1 did not start or the AI has no types");
        return;
    }
    g_frameDelta = kFrameDelta;
    std::array<double, kTasks> spent{}, cpu{};
    for (int i = 0; i < kWarmFrames; ++i) {
        busy.TopUp();
        busy.Frame(spent, cpu);
    }
    spent.fill(0.0);
    cpu.fill(0.0);
    double enemies = 0.0, shots = 0.0, particles = 0.0;
    size_t frames = 0;
    for (auto _ : state) {
        busy.TopUp();
        enemies += double(busy.world.ai->GetEntityList().GetCount());
        shots += double(busy.world.weapons.GetLiveShots().size());
        particles += double(busy.ParticleCount());
        const double before = spent[0] + spent[1] + spent[2] + spent[3] + spent[4] + spent[5];
        busy.Frame(spent, cpu);
        const double after = spent[0] + spent[1] + spent[2] + spent[3] + spent[4] + spent[5];
        state.SetIterationTime((after - before) * 1e-6);
        ++frames;
    }
    g_frameDelta = 0.0f;
    if (!frames)
        return;
    double total = 0.0, totalCpu = 0.0;
    for (int task = 0; task < kTasks; ++task) {
        const double us = spent[size_t(task)] / double(frames);
        const double cpuUs = cpu[size_t(task)] / double(frames);
        total += us;
        totalCpu += cpuUs;
        state.counters[std::string(kTaskNames[task]) + "_us"] = us;
        state.counters[std::string(kTaskNames[task]) + "_pct"] = 100.0 * us / kFrameBudgetUs;
        state.counters[std::string(kTaskNames[task]) + "_cpu_us"] = cpuUs;
    }
    state.counters["frame_us"] = total;
    state.counters["frame_cpu_us"] = totalCpu;
    state.counters["frame_share_pct"] = 100.0 * total / kFrameBudgetUs;
    state.counters["live_enemies"] = enemies / double(frames);
    state.counters["live_shots"] = shots / double(frames);
    state.counters["live_particles"] = particles / double(frames);
}
BENCHMARK(BM_BusyLevelFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
