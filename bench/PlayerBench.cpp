// The player's car's frame: one CPPlayer::Update of a car driving on flat ground under full
// throttle with the mine trigger held (mines dropping and recharging in turn), money and
// commands as in a level. The car is the benchmarks' jeep-sized body on four wheel dummies.
// No weapons.dat line defines the mine, so its drops find no pool: the figure is the car's own.
#include "PBenchCar.h"
#include "core/PGlobalTimer.h"
#include "gamedata/PGameData.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "script/PScriptManager.h"
#include "world/player/PPlayer.h"
#include "world/shots/PWeaponsSystem.h"

#include <benchmark/benchmark.h>

namespace {

const float kFrame = 1.0f / 60.0f;

void BM_PlayerUpdateDrivingWithMinesHeld(benchmark::State& state)
{
    CPGlobalTimer timer;
    CPScriptManager scripts;                     // no scripts: the commands find no receiver
    CPGameData data;
    CPWeaponsSystem weapons;
    CPPhysics physics;
    physics.Init();
    SetFlatBenchGround(physics);
    {
        CPPtr<CPPlayer> car = new CPPlayer;
        ShapeBenchCar(car.Get(), 2.5f);
        car->UpdateMatrices();
        physics.AddObject(car.Get());
        physics.CreateBodyFor(car.Get(), true);
        physics.CreateCar(car.Get());
        SPEngineInfo engine;
        engine.heatingRate = 0.1f;
        engine.coolingRate = 0.1f;
        car->SetEngine(engine);
        SPMineInfo mine;
        mine.capacity = 4;
        mine.shotCost = 1;
        mine.fireRate = 2.0f;
        mine.regeneration = 40.0f;
        car->FitMine("mine1", mine);
        car->SetAnalyzerRate(1.0f);
        car->SetRepairRate(1.0f);
        car->SetCarParams(1.0f, 0.3f);
        g_frameDelta = kFrame;
        for (auto _ : state) {
            car->SetMineShot(true);
            car->Update();
        }
        state.counters["mine_charge"] = car->GetMineCharge();
        car->SetVehicle(CPPtr<IPCar>());
    }
    g_frameDelta = 0.0f;
    IPMMObject::DeleteReleasedObjects();
}
BENCHMARK(BM_PlayerUpdateDrivingWithMinesHeld)->Unit(benchmark::kMicrosecond);

} // namespace
