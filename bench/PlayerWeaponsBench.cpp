// One frame of the player's car holding the flame thrower's trigger on a code-built level: the
// car's Update, AimWeapon (bursts, aim, the laser, a flame every 1/12 s) and the flames'
// per-frame hits (a sphere and a segment query each) as the particle step runs them. 1,000
// crates stand on a 400 x 400 level, a row of them 6 to 12 units ahead of the car, so the
// flames stop at them and every burst hurts them. Reports microseconds per frame.
#include "PBenchCar.h"
#include "PBenchScene.h"

#include "Render/particles/PParticlesManager.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "gamedata/PGameData.h"
#include "script/PScriptManager.h"
#include "world/level/PLevel.h"
#include "world/player/PPlayer.h"
#include "world/shots/PWeaponsSystem.h"

#include <benchmark/benchmark.h>

namespace {

const float kFrame = 1.0f / 60.0f;
const int   kCrates = 1000;

float Uniform(float a, float b)
{
    return a + (b - a) * float(Rand()) / float(kRandMax);
}

CPPtr<CPGameObject> Crate(const Vec3& position)
{
    const CPObb box(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(1, 1, 1, 0));
    CPPtr<CPGameObject> node = new CPGameObject("crate");
    node->SetBoundingObb(box);
    node->GetCollisionBoxes().push_back(box);
    node->SetPosition(position);
    node->UpdateMatrices();
    return node;
}

void BM_PlayerFlameThrowerFrame(benchmark::State& state)
{
    CPBenchScene scene(EPD3DBackend::Recording, {{"glow.fx", "technique glow { pass p0 { Lighting = false; } }\n"}});
    scene.WriteGameFile("Data/particles.dat", "firethrower fire.tga glow.fx 4 1 0 0 1 1:1:1:1:0.2,0:1:0.3:0.1:1.5\n"
                                              "gilze gilze.tga glow.fx 1 1 0 0 0\n");
    for (const char* table : {"Data/spots.dat", "Data/particlesystems.dat", "Data/flames.dat"})
        scene.WriteGameFile(table, "");
    CPPtr<CPParticlesManager> particles(new CPParticlesManager);
    if (!scene.IsReady() || !particles->Start()) {
        state.SkipWithError("no renderer or no particle tables");
        return;
    }
    CPGlobalTimer timer;
    CPScriptManager scripts;                     // no scripts: the commands find no receiver
    CPGameData data;
    const char weapons[] = "firethrower;n;1;1;0;0;3;10;100000;12;0;t;1\n";
    data.ReadText(EPGameDataFile::Weapons, weapons, int(sizeof(weapons) - 1));
    data.GetRealCarSettings().weapon1 = "firethrower";
    CPWeaponsSystem weaponsSystem;
    SeedRand(5);
    {
        CPLevel level;
        level.SetExtent(400.0f, 400.0f);
        level.CreateCamera();
        for (int i = 0; i < kCrates; ++i)
            level.AddStaticObject(Crate(Vec3(Uniform(-200, 200), Uniform(-200, 200), 1.0f)));
        for (int i = 0; i < 7; ++i)
            level.AddStaticObject(Crate(Vec3(float(i - 3) * 2.5f, -6.0f - float(i % 3) * 3.0f, 1.0f)));
        level.BuildTree();

        CPPtr<CPPlayer> car = new CPPlayer;
        ShapeBenchCar(car.Get(), 1.0f);
        CPPtr<CPGameObject> gun = new CPGameObject("firethrower");
        gun->SetPosition(Vec3(0, 0.6f, 1.0f));
        car->AddChild(gun);
        for (const char* name : {"flare_firethrower", "flare_firethrower_01", "flare_firethrower_02", "flare_firethrower_03"}) {
            CPPtr<CPGameObject> flare = new CPGameObject(name);
            flare->SetPosition(Vec3(0, -1.4f, 0));
            gun->AddChild(flare);
        }
        car->UpdateMatrices();
        level.SetPlayer(car);
        car->SetCurrentSlot(0);
        car->SelectWeapon();
        car->ApplyEquipment();
        car->SetShot(true);
        const Vec3 aim(0.0f, -30.0f, 1.0f);
        CPPtr<CPParticleRenderObject> flames = particles->FindType("firethrower");
        g_frameDelta = kFrame;
        for (int i = 0; i < 120; ++i) {          // two seconds: the flames' stream is full
            car->Update();
            car->AimWeapon(&aim, CPPtr<CPGameObject>());
            flames->Update();
        }
        for (auto _ : state) {
            car->Update();
            car->AimWeapon(&aim, CPPtr<CPGameObject>());
            flames->Update();                    // each flame's hit callback
        }
        state.counters["flames"] = double(flames->GetParticleCount());
        level.SetPlayer(CPPtr<CPPlayer>());
        particles->ClearParticles();
    }
    g_frameDelta = 0.0f;
    particles.Reset();
    IPMMObject::DeleteReleasedObjects();
}

} // namespace

BENCHMARK(BM_PlayerFlameThrowerFrame)->Unit(benchmark::kMicrosecond);
