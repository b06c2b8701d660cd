// The AI's cost per enemy: full passes of the entity list (AI_Task::Execute) over 100 and 1,000
// demo mutes, and over 100 enemies of the fifteen demo types in turn, chasing the parked car on a
// flat level (the ground quad, a land slab in the box tree, the car), each enemy with its model,
// body and ground ray. Every enemy works on every second pass, so one iteration is two passes and
// the figure is the cost per enemy per working tick: the state machine, the ground ray, the
// obstacle query, the pursuit step, the model's turn and the body's velocity. The physics does
// not run: the enemies stay where they are.
//
// Two layouts. In rows of 40, 3 units apart (BM_AIPassChasingTheCar), the crowd grows deeper with
// the count: the obstacle test of a mute looks 21 units ahead and finds 33 others on average
// among 100 but 130 among 1,000, and it examines each. In a square block round the car, 5 units
// apart (BM_AIPassBlockRoundTheCar), both counts have the same density; only the block's edge
// differs (39 and 53 others in reach on average). The block runs a fixed 240 passes, four
// seconds of play, so both counts go through the same pursuit, stuck test and wander.
#include "AI/AI_Task.h"
#include "app/PEngine.h"
#include "PBenchCar.h"
#include "core/PGlobalTimer.h"
#include "world/level/PLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

enum class EPLayout { Rows, Block };

// Where enemy i of count stands.
Vec3 Place(EPLayout layout, int i, int count)
{
    if (layout == EPLayout::Rows)
        return Vec3(float(i % 40) * 3.0f - 60.0f, float(i / 40) * 3.0f + 10.0f, 0.0f);
    const int side = int(std::ceil(std::sqrt(double(count))));
    const float spacing = 5.0f, half = 0.5f * spacing * float(side - 1);
    // Shifted half a spacing off the lattice so that no enemy stands on the car.
    return Vec3(float(i % side) * spacing - half + 2.5f, float(i / side) * spacing - half + 2.5f, 0.0f);
}

// count enemies, the types given taking turns (all demo types when empty), chasing the car.
void ChaseTheCar(benchmark::State& state, int count, bool mixed, EPLayout layout = EPLayout::Rows)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)) || chdir(KORSAVIA_GAME_DIR) != 0) {
        state.SkipWithError("the game folder is missing");
        return;
    }
    {
        SPEngineDef def;
        def.services = kServiceConfig | kServiceMaterials | kServiceLoader | kServiceTimer | kServiceAI |
                       kServicePhysics;
        CPEngine engine(def);
        engine.StartTasks();
        CPLevel level;
        level.SetExtent(400, 400);
        level.BuildGroundQuad();
        engine.Physics()->Init();
        CPPtr<CPGameObject> land = new CPGameObject("land");
        const CPObb slab(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(200, 200, 1, 0));
        land->SetBoundingObb(slab);
        land->GetCollisionBoxes().push_back(slab);
        land->SetPosition(Vec3(0, 0, -1));
        land->UpdateMatrices();
        level.AddStaticObject(land);
        level.BuildTree();
        CPPtr<CPPlayer> car = new CPPlayer;
        ShapeBenchCar(car.Get(), 0.8f);
        car->SetBoundingObb(CPObb(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(0.9f, 1.8f, 0.8f, 0)));
        car->UpdateMatrices();
        level.SetPlayer(car);

        AI_Task* task = engine.AI();
        task->Load();
        std::vector<std::string> types = {"mute"};
        if (mixed) {
            types.clear();
            for (const auto& pair : task->GetTypes())
                types.push_back(pair.first);
            std::sort(types.begin(), types.end());
        }
        for (int i = 0; i < count; ++i) {
            const Vec3 at = Place(layout, i, count);
            task->AddEnemy(types[size_t(i) % types.size()], at.x, at.y);
        }
        g_frameDelta = 1.0f / 60.0f;
        Vec3 heading(0, 1, 0);
        task->UpdatePlayerVehicle(CPPtr<CPGameObject>(car.Get()), &heading, 0.0f);
        for (int i = 0; i < 8; ++i)
            task->Execute();                     // past the first decision: all pursuing
        for (auto _ : state) {
            task->Execute();
            task->Execute();
            benchmark::ClobberMemory();
        }
        state.counters["ns_per_enemy_tick"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        task->GetEntityList().Clear();
        task = nullptr;
        car = nullptr;
        land = nullptr;
        IPMMObject::DeleteReleasedObjects();
    }
    g_frameDelta = 0.0f;
    IPMMObject::DeleteReleasedObjects();
    if (chdir(cwd) != 0)
        state.SkipWithError("cannot return to the working folder");
}
void BM_AIPassChasingTheCar(benchmark::State& state) { ChaseTheCar(state, static_cast<int>(state.range(0)), false); }
BENCHMARK(BM_AIPassChasingTheCar)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_AIPassBlockRoundTheCar(benchmark::State& state)
{
    ChaseTheCar(state, static_cast<int>(state.range(0)), false, EPLayout::Block);
}
BENCHMARK(BM_AIPassBlockRoundTheCar)->Arg(100)->Arg(1000)->Iterations(120)->Unit(benchmark::kMicrosecond);

// The fifteen demo types in turn: shooters, strikers and the exploder, each with its own model.
void BM_AIPassMixedTypesChasingTheCar(benchmark::State& state)
{
    ChaseTheCar(state, static_cast<int>(state.range(0)), true);
}
BENCHMARK(BM_AIPassMixedTypesChasingTheCar)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
