// The kernel's per-frame cost: one pass over many trivial tasks, and the sweep of released
// objects.
#include "core/PKernel.h"

#include <benchmark/benchmark.h>

namespace {

// A task whose run only bumps a counter, so a pass's time is mostly the kernel's own cost per
// task.
class CPTrivialTask : public IPTask {
public:
    void Execute() override { ++m_frames; }
    int  GetTaskType() const override { return kTaskTypeSystem; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPTrivialTask"; }

private:
    int m_frames = 0;
};

class CPTrivialObject : public IPMMObject {
public:
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPTrivialObject"; }
};

void BM_KernelPass(benchmark::State& state)
{
    g_appActive = true;
    const int count = static_cast<int>(state.range(0));
    {
        CPKernel kernel;
        for (int i = 0; i < count; ++i) {
            CPPtr<IPTask> task(new CPTrivialTask);
            // Spreads the tasks over 50 priority levels: 20 tasks on each for the 1,000 tasks.
            task->SetPriority(i % 50);
            kernel.AddTask(task);
        }
        for (auto _ : state)
            kernel.RunPass();
        // A rate, then inverted: 10 passes of 1,000 tasks taking 200 µs in all give 10,000 tasks /
        // 200 µs, inverted to 20 ns per task.
        state.counters["ns_per_task"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * count,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    // Outside the block, so the sweep comes after the kernel and its task pointers have gone out
    // of scope.
    IPMMObject::DeleteReleasedObjects();
}
BENCHMARK(BM_KernelPass)->Arg(1000);

void BM_SweepReleasedObjects(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Only the sweep is timed; making and releasing the objects is not.
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
            (new CPTrivialObject)->Release();
        state.ResumeTiming();
        IPMMObject::DeleteReleasedObjects();
    }
    // Items per second count swept objects.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SweepReleasedObjects)->Arg(10000);

} // namespace
