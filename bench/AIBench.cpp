// The AI's cost per enemy: one pass of the entity list (AI_Task::Execute) over 100 and 1,000
// enemies whose tick is a pursuit step of their vehicle toward the player proxy, the working
// step of the pursuing state.
#include "AI/AI_Task.h"
#include "core/PGlobalTimer.h"

#include <benchmark/benchmark.h>

namespace {

class CPPursuingEntity : public AI_Entity {
public:
    CPPursuingEntity(const CPPtr<SimpleVehicle>& quarry, const Vec3& at) : AI_Entity("bench", at, Vec3(0, 1, 0)), m_quarry(quarry)
    {
        SPAIType type;
        type.speed = 6.0f;
        ApplyType(type);
    }
    void Tick(float dt) override
    {
        const Vec3 s = m_vehicle->steerForPursuit(*m_quarry, 0.0f);
        m_vehicle->applySteeringForce(Vec3(s.x, s.y, 0.0f), dt);
    }

private:
    CPPtr<SimpleVehicle> m_quarry;
};

void BM_AIPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    g_frameDelta = 1.0f / 60.0f;
    {
        CPPtr<AI_Task> task(new AI_Task);
        Vec3 heading(0, 1, 0);
        CPPtr<CPGameObject> car(new CPGameObject("PLAYER"));
        task->UpdatePlayerVehicle(car, &heading, 5.0f);
        for (int i = 0; i < count; ++i) {
            const Vec3 at(static_cast<float>(i % 40) - 20.0f, static_cast<float>(i / 40) - 12.0f, 0.0f);
            task->GetEntityList().AddEntity(CPPtr<AI_Entity>(new CPPursuingEntity(task->GetPlayerVehicle(), at)));
        }
        for (auto _ : state) {
            task->Execute();
            benchmark::ClobberMemory();
        }
        state.counters["ns_per_enemy"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    g_frameDelta = 0.0f;
    IPMMObject::DeleteReleasedObjects();
}
BENCHMARK(BM_AIPass)->Arg(100)->Arg(1000);

} // namespace
