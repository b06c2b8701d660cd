// The car's cost: one physics step with the car driving circles on flat ground (the world with
// the car's four wheel sensors and its controller), and the vehicle model alone per call on a
// body view that answers at once.
#include "PBenchCar.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "scene/PGameObject.h"

#include <benchmark/benchmark.h>

namespace {

const float kStep = 1.0f / 150.0f;

CPPtr<CPGameObject> MakeCarNode()
{
    CPPtr<CPGameObject> node = new CPGameObject("car");
    ShapeBenchCar(node.Get(), 1.2f);
    return node;
}

void BM_CarPhysicsStepOnFlatGround(benchmark::State& state)
{
    CPPhysics physics;
    physics.Init();
    SetFlatBenchGround(physics);
    CPPtr<CPGameObject> node = MakeCarNode();
    physics.AddObject(node);
    physics.CreateBodyFor(node, true);
    physics.CreateCar(node);
    CPCar::SetControl(node, 1.0f, 0.6f);
    for (auto _ : state)
        physics.GetWorld()->Advance(kStep);
    const CPCar* car = CPCar::Of(node);
    state.counters["car_speed"] = car ? car->GetSpeed() : -1.0;
    node->SetVehicle(CPPtr<IPCar>());
}
BENCHMARK(BM_CarPhysicsStepOnFlatGround)->Unit(benchmark::kMicrosecond);

// Four wheels on the ground and the level's forward sensor, identity pose, rolling forward.
class ReadyBody : public IPPhysicsBodyView {
public:
    ReadyBody()
    {
        for (int i = 0; i < 5; ++i) {
            readings[i].lineUnit = i < 4 ? Vec3(0, 0, -1) : Vec3(0, -1, 0);
            readings[i].depth = 0.25f;
            readings[i].contactPoint = Vec3(float(i), 0, 0);
            readings[i].normal = Vec3(0, 0, 1);
        }
    }
    D3DXMATRIX GetTransform() const override
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }
    Vec3  GetPos() const override { return Vec3(0, 0, 1); }
    Vec3  GetVelocity() const override { return Vec3(0.3f, -12.0f, 0); }
    Vec3  GetVelocityAtPoint(const Vec3&) const override { return Vec3(0.3f, -12.0f, 0); }
    float GetMass() const override { return 12.0f; }
    int   GetSensorCount() const override { return 5; }
    SPSensorReading GetSensor(int index) const override { return readings[index]; }
    void  SetForce(const Vec3& f) override { benchmark::DoNotOptimize(f); }
    void  SetTorque(const Vec3& t) override { benchmark::DoNotOptimize(t); }

    SPSensorReading readings[5];
};

void BM_CarModelPerCall(benchmark::State& state)
{
    CPPtr<CPGameObject> node = MakeCarNode();
    CPPtr<CPCar> car = new CPCar(node.Get());
    node->SetVehicle(CPPtr<IPCar>(car.Get()));
    CPCar::SetControl(node, 1.0f, 0.3f);
    ReadyBody body;
    for (auto _ : state)
        car->Simulate(body, kStep);
    node->SetVehicle(CPPtr<IPCar>());
}
BENCHMARK(BM_CarModelPerCall)->Unit(benchmark::kMicrosecond);

}   // namespace
