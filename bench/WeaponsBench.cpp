// The weapons system's costs: the frame walk over many live shots (ns per shot) and a warm
// spawn (ns, and the allocations it makes: the live list's node only).
//
// The file replaces the global operator new and delete with counting ones (malloc and free
// underneath). GCC then sees free() meet pointers that came from new and warns about a
// mismatch that is not there: both sides are these.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
#include "PBenchAllocations.h"
#include "world/WeaponsFakeShot.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

// Every allocation of the program is counted, so a benchmark can report its own.
namespace {
size_t g_allocations = 0;
}

void* operator new(size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

size_t BenchAllocationCount() { return g_allocations; }

namespace {

constexpr int kFakeParams = 2;

// A weapons system with one fake prototype "bolt" living life frames per launch.
CPPtr<CPWeaponsSystem> MakeWeapons(SPFakeShotCounts& counts, int life)
{
    CPPtr<CPWeaponsSystem> weapons(new CPWeaponsSystem);
    RegisterFakeShot(weapons->GetFactory(), "fake", kFakeParams, &counts);
    weapons->DefinePrototype("bolt", "fake", "x;none");
    static_cast<CPFakeShot*>(weapons->FindPool("bolt")->front().Get())->life = life;
    return weapons;
}

void SpawnBolt(CPWeaponsSystem& weapons)
{
    static const Vec3 at(1, 2, 3), along(0.6f, -0.8f, 0);
    weapons.Spawn("bolt", &at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
}

void BM_WeaponsExecute(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    {
        SPFakeShotCounts counts;
        CPPtr<CPWeaponsSystem> weapons = MakeWeapons(counts, -1);
        for (int i = 0; i < count; ++i)
            SpawnBolt(*weapons);
        for (auto _ : state)
            weapons->Execute();
        state.counters["ns_per_shot"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * count,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    IPMMObject::DeleteReleasedObjects();
}
BENCHMARK(BM_WeaponsExecute)->Arg(1000)->Arg(10000);

// Spawns of a warmed pool: each batch of kBatch spawns reuses finished instances, then one
// frame (not timed) returns them all to the pool.
void BM_WeaponsWarmSpawn(benchmark::State& state)
{
    constexpr int kBatch = 1000;
    {
        SPFakeShotCounts counts;
        CPPtr<CPWeaponsSystem> weapons = MakeWeapons(counts, 1);
        for (int i = 0; i < kBatch; ++i)
            SpawnBolt(*weapons);
        weapons->Execute();                      // the pool now holds kBatch instances
        size_t allocations = 0;
        for (auto _ : state) {
            const size_t before = g_allocations;
            for (int i = 0; i < kBatch; ++i)
                SpawnBolt(*weapons);
            allocations += g_allocations - before;
            state.PauseTiming();
            weapons->Execute();
            state.ResumeTiming();
        }
        const double spawns = static_cast<double>(state.iterations()) * kBatch;
        state.counters["ns_per_spawn"] = benchmark::Counter(
            spawns, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["allocs_per_spawn"] = static_cast<double>(allocations) / spawns;
        state.counters["clones"] = counts.clones;
    }
    IPMMObject::DeleteReleasedObjects();
}
BENCHMARK(BM_WeaponsWarmSpawn);

} // namespace
