// The scripts' rays in figures: CrossInterfaceRay (the pick under the cursor, enemies included)
// and CrossPlayerRay (a segment as the player's shots see it) called from Lua on "level1" with
// 50 enemies standing within 60 units of the car, as a mission runs it. Microseconds per call,
// the Lua call included.
#include "PBenchLevelWorld.h"

#include "AI/AI_Task.h"
#include "core/PRandom.h"
#include "world/level/PLevel.h"
#include "world/level/PLevelScriptFunctions.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

constexpr int kEnemies = 50;

// level1 started, 50 mutes around the car, one frame run (the camera placed), and a Lua state
// whose global "probe" runs the given call once.
void RayFromLua(benchmark::State& state, const char* call)
{
    SPBenchLevelWorld world;
    CPLevel* level = CPLevel::InitLevel("level1");
    if (!level->Start()) {
        state.SkipWithError("level1 does not start");
        return;
    }
    SeedRand(3);
    const Vec3 car = level->GetPlayer()->GetPosition();
    for (int i = 0; i < kEnemies; ++i)
        world.ai->AddEnemy("mute", car.x + float(Rand() % 120 - 60), car.y + float(Rand() % 120 - 60));
    g_frameDelta = 0.0f;
    level->Update();
    world.scene.Render().Execute();

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (const SPLuaFunction* entry = g_levelScriptFunctions; entry->name; ++entry)
        lua_register(L, entry->name, entry->function);
    const std::string probe = std::string("function probe() return ") + call + " end";
    luaL_dostring(L, probe.c_str());
    int hits = 0;
    for (auto _ : state) {
        lua_getglobal(L, "probe");
        lua_call(L, 0, 1);
        hits += lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    state.counters["enemies"] = double(world.ai->GetEntityList().GetCount());
    state.counters["true share"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
    lua_close(L);
    level->Stop();
}

void BM_LevelScriptCrossInterfaceRayLevel1With50Enemies(benchmark::State& state)
{
    RayFromLua(state, "CrossInterfaceRay(0.5, 0.5)");
}
BENCHMARK(BM_LevelScriptCrossInterfaceRayLevel1With50Enemies)->Unit(benchmark::kMicrosecond);

void BM_LevelScriptCrossPlayerRayLevel1With50Enemies(benchmark::State& state)
{
    // From the car's start 40 units east along the road, 1 unit above the ground.
    RayFromLua(state, "CrossPlayerRay(-100, -100, 1, 40, 0, 0)");
}
BENCHMARK(BM_LevelScriptCrossPlayerRayLevel1With50Enemies)->Unit(benchmark::kMicrosecond);

}   // namespace
