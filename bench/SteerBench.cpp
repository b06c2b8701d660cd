// The steering cost per vehicle: one pursuit step (the force toward the quarry's predicted
// position, then the library's integration) for 100 and 1,000 vehicles.
#include "platform/steer/SimpleVehicle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_SteerPursuitStep(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    steer::SimpleVehicle quarry;
    quarry.setPosition(Vec3(0, 0, 0));
    quarry.setSpeed(0.5f);
    std::vector<steer::SimpleVehicle> vehicles(count);
    for (int i = 0; i < count; ++i) {
        steer::SimpleVehicle& v = vehicles[i];
        v.setPosition(Vec3(static_cast<float>(i % 40) - 20.0f, static_cast<float>(i / 40) - 12.0f, 0));
        v.setMaxSpeed(6);
        v.setMaxForce(6);
        v.setSpeed(static_cast<float>(i % 7));
    }
    for (auto _ : state) {
        for (steer::SimpleVehicle& v : vehicles)
            v.applySteeringForce(v.steerForPursuit(quarry, 0.0f), 1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_vehicle"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SteerPursuitStep)->Arg(100)->Arg(1000);

} // namespace
