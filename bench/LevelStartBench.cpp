// Loading "level1" as the game's main script does when a mission starts: InitLevel, then
// LoadMissionInfo ("mission1.txt"), then StartLevel, on the recording renderer with the build's
// content, the files warm in the system's cache after the first iteration. Each iteration is
// timed with the program's own clock (the platform's performance counter) and reported as
// manual time; the level is stopped and deleted outside the timing.
#include "PBenchLevelWorld.h"

#include "game/PMissionScriptFunctions.h"
#include "platform/IPPlatform.h"
#include "world/level/PLevel.h"

#include <benchmark/benchmark.h>

namespace {

double Seconds(IPClock& clock, int64_t frequency)
{
    int64_t counter = 0;
    clock.QueryPerformanceCounter(&counter);
    return double(counter) / double(frequency);
}

void BM_LevelStartLevel1WithMission(benchmark::State& state)
{
    SPBenchLevelWorld world;
    world.data.Load();
    IPClock& clock = GetPlatform().GetClock();
    int64_t frequency = 1;
    clock.QueryPerformanceFrequency(&frequency);
    for (auto _ : state) {
        const double start = Seconds(clock, frequency);
        CPLevel* level = CPLevel::InitLevel("level1");
        world.data.LoadMissionInfo("mission1.txt", CPLiveMissionWorld());
        const bool started = level && level->Start();
        state.SetIterationTime(Seconds(clock, frequency) - start);
        if (!started) {
            state.SkipWithError("level1 does not start");
            break;
        }
        level->Stop();
        CPLevel::DeleteLevel();
        IPMMObject::DeleteReleasedObjects();
    }
}
BENCHMARK(BM_LevelStartLevel1WithMission)->UseManualTime()->Unit(benchmark::kMillisecond);

}   // namespace
