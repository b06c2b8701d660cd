// The physics world's cost: one step with many awake boxes on the terrain (per step and per
// 60 Hz frame, which advances 1.5 / 60 s = 3.75 steps), one step of 100 boxes and a body with
// four wheel sensors, and building a terrain of 20,000 triangles.
#include "physics/PPhysics.h"
#include "platform/physics/PPhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 150 steps per simulated second; Push counts time in these steps.
const float kStep = 1.0f / 150.0f;
// A 60 Hz frame advances 1.5 / 60 = 0.025 s, which at 1/150 s per step is 3.75 steps.
const double kStepsPerFrame = 1.5 / 60.0 / (1.0 / 150.0);

// A grid of n x n quads of side 1 centred on the origin: 2 n^2 triangles.
void BuildGrid(CPPhysicsWorld& world, int n)
{
    // The grid has (n + 1)^2 vertices and 2 n^2 triangles: for n = 100, that is 10,201 vertices
    // and 20,000 triangles.
    std::vector<Vec3> vertices;
    std::vector<SPTerrainTriangle> triangles;
    const float half = float(n) * 0.5f;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            vertices.emplace_back(float(x) - half, float(y) - half, 0.0f);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // i is the quad's corner at (x, y); i + 1 lies right of it, i + n + 1 above it and i +
            // n + 2 above-right. For n = 100 the first quad gives triangles 0-1-102 and 0-102-101.
            const int32_t i = y * (n + 1) + x;
            SPTerrainTriangle a, b;
            a.indices[0] = i; a.indices[1] = i + 1; a.indices[2] = i + n + 2;
            b.indices[0] = i; b.indices[1] = i + n + 2; b.indices[2] = i + n + 1;
            // Material 2 is the one BM_PhysicsStepAwakeBoxes sets up with SetMaterial.
            a.materialId = b.materialId = 2;
            triangles.push_back(a);
            triangles.push_back(b);
        }
    }
    world.SetTerrainMesh(vertices.data(), int(vertices.size()), triangles.data(), int(triangles.size()));
}

std::vector<CPPhysicsBody*> AddBoxes(CPPhysicsWorld& world, int count)
{
    std::vector<CPPhysicsBody*> boxes;
    for (int i = 0; i < count; ++i) {
        CPPhysicsBody* body = world.CreateRigidBody();
        body->AddGeometry()->SetBoxSize(1, 1, 1);
        body->UpdateBoundingInfo();
        body->SetInertiaTensor(BoxInertiaTensor(Vec3(1, 1, 1), 1.0f));
        body->SetMass(1.0f);
        body->SetLinearDamping(0.01f);
        body->SetAngularDamping(0.01f);
        // Boxes sit 25 to a row, 3 units apart, with x running from -36 to 36; rows start at y =
        // -30 and are 3 units apart, so 500 boxes reach y = 27.
        body->SetPos(Vec3(float(i % 25) * 3.0f - 36.0f, float(i / 25) * 3.0f - 30.0f, 0.5f));
        boxes.push_back(body);
    }
    return boxes;
}

// Keeps the boxes awake and sliding: a push every second of simulated time.
void Push(const std::vector<CPPhysicsBody*>& boxes, int step)
{
    // Pushes come on every 150th step counted from 0, so once per simulated second. The direction
    // alternates: step 0 pushes toward -x and step 150 toward +x.
    if (step % 150 != 0)
        return;
    const float direction = (step / 150) % 2 ? 1.0f : -1.0f;
    for (CPPhysicsBody* body : boxes)
        body->SetVelocity(Vec3(2.0f * direction, 1.0f, 0.0f));
}

void ReportFrameTime(benchmark::State& state)
{
    // kIsIterationInvariantRate with kInvert reports time per (value × iterations). With value 1 /
    // 3.75, that is a step's time × 3.75, which is one 60 Hz frame.
    state.counters["per_60Hz_frame"] = benchmark::Counter(1.0 / kStepsPerFrame,
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

void BM_PhysicsStepAwakeBoxes(benchmark::State& state)
{
    CPPhysicsWorld world(CPPhysics::LevelSizes(), Vec3(0, 0, -25.8f));
    world.SetMaterial(2, 1.0f, 1.0f);
    BuildGrid(world, 100);
    // The box count comes from the benchmark argument: 50, 200 or 500.
    const auto boxes = AddBoxes(world, int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        Push(boxes, step++);
        world.Advance(kStep);
    }
    ReportFrameTime(state);
}
BENCHMARK(BM_PhysicsStepAwakeBoxes)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

// A wheel sensor's controller reads its sensors and sets a force, as the car's does.
class WheelController : public IPPhysicsControllerCallback {
public:
    void RigidBodyControllerCallback(CPPhysicsController* controller, float) override
    {
        // Pushes up by 40 per unit of detect depth, summed over all the body's sensors; with no
        // depth the force is zero.
        CPPhysicsBody* body = controller->GetRigidBody();
        float depth = 0.0f;
        for (int i = 0; i < body->GetSensorCount(); ++i)
            depth += body->GetSensor(i)->GetDetectDepth();
        controller->SetControllerForce(Vec3(0, 0, 40.0f * depth));
    }
};

void BM_PhysicsStepBoxesAndCar(benchmark::State& state)
{
    CPPhysicsWorld world(CPPhysics::LevelSizes(), Vec3(0, 0, -25.8f));
    BuildGrid(world, 100);
    const auto boxes = AddBoxes(world, 100);
    CPPhysicsBody* car = world.CreateRigidBody();
    car->AddGeometry()->SetBoxSize(2, 4, 1);
    car->UpdateBoundingInfo();
    car->SetMass(2.0f);
    car->SetInertiaTensor(BoxInertiaTensor(Vec3(2, 4, 1), 2.0f));
    // At y = 40 the car is clear of the four rows the 100 boxes fill (y = -30 to -21).
    car->SetPos(Vec3(0, 40, 1.5f));
    // Line sensors sit at the box's corners (x = ±0.8, y = ±1.2), 0.2 above its centre, each
    // reaching 1.5 down.
    const float wheels[4][2] = {{0.8f, 1.2f}, {-0.8f, 1.2f}, {0.8f, -1.2f}, {-0.8f, -1.2f}};
    for (const auto& w : wheels)
        car->AddSensor()->SetLineSensor(Vec3(w[0], w[1], 0.2f), Vec3(0, 0, -1.5f));
    WheelController controller;
    car->AddController(&controller, 0);
    int step = 0;
    for (auto _ : state) {
        Push(boxes, step++);
        world.Advance(kStep);
    }
    ReportFrameTime(state);
}
BENCHMARK(BM_PhysicsStepBoxesAndCar)->Unit(benchmark::kMicrosecond);

void BM_PhysicsBuildTerrain20000(benchmark::State& state)
{
    CPPhysicsWorld world(CPPhysics::LevelSizes(), Vec3(0, 0, -25.8f));
    for (auto _ : state)
        BuildGrid(world, 100);               // 2 x 100 x 100 triangles
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_PhysicsBuildTerrain20000)->Unit(benchmark::kMillisecond);

}   // namespace
