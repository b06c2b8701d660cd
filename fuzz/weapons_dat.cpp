// Fuzz target of "Data\weapons.dat": the bytes as the weapons table, loaded by the weapons
// system with the kinds it has, on a level built from code (the player's car at the origin, a
// crate and an enemy beside it, the physics world, a running particle manager): every defined
// name is spawned once beside the car and a few frames run at a fixed delta, so what the table
// drives runs too (explosions' layers, bursts and spawn chains, hits, trails). Every pool must
// still hold its prototype.
#include "FuzzSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "Render/particles/PParticlesManager.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/IPMMObject.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "physics/PPhysics.h"
#include "script/PScriptManager.h"
#include "world/level/PLevel.h"
#include "world/player/PPlayer.h"
#include "world/shots/PWeaponsSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 64.0f;
constexpr int   kFrames = 8;

// A box of half-size 1 at position, for the level's lists.
CPPtr<CPGameObject> Box(const char* name, const Vec3& position)
{
    CPPtr<CPGameObject> node(new CPGameObject(name));
    const CPObb box(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(1, 1, 1, 0));
    node->SetBoundingObb(box);
    node->GetCollisionBoxes().push_back(box);
    node->SetPosition(position);
    node->UpdateMatrices();
    return node;
}

void SpawnEveryPrototypeAndRun(CPWeaponsSystem& weapons)
{
    std::vector<std::string> names;
    for (const auto& [name, pool] : weapons.GetPools())
        names.push_back(name);
    const Vec3 at(3, 0, 1), along(1, 0, 0);
    for (const std::string& name : names)
        weapons.Spawn(name, &at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
    g_frameDelta = kFrame;
    for (int frame = 0; frame < kFrames; ++frame) {
        weapons.Execute();
        if (CPParticlesManager* particles = CPParticlesManager::GetInstance())
            particles->Execute();
    }
    g_frameDelta = 0.0f;
    weapons.ClearShots();
    for (const std::string& name : names)
        FuzzCheck(weapons.FindPool(name) && !weapons.FindPool(name)->empty(), "a pool lost its prototype");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("Data/weapons.dat", data, size);
    {
        CPKernel kernel;
        CPGlobalTimer timer;
        CPScriptManager scripts;
        CPMaterialManager materials;
        CPRenderObjectLoader loader;
        CPPhysics physics;
        physics.Init();
        CPPtr<CPParticlesManager> particles(new CPParticlesManager);
        const std::string types = "smoke s.tga particle.fx 2 2 0 0 0\nfire f.tga particle.fx 1 1 0 0 1\n";
        particles->ReadParticleTypes(types.data(), int(types.size()), false);
        particles->IPTask::Start();
        {
            CPLevel level;
            level.SetExtent(200.0f, 200.0f);
            level.CreateCamera();
            CPPtr<CPPlayer> car(new CPPlayer);
            car->SetPosition(Vec3(0, 0, 1));
            car->UpdateMatrices();
            level.SetPlayer(car);
            level.AddActiveObject(Box("crate", Vec3(5, 0, 1)));
            level.AddEnemyObject(Box("enemy", Vec3(8, 0, 1)));
            CPPtr<CPWeaponsSystem> weapons(new CPWeaponsSystem);
            if (weapons->Load()) {
                SpawnEveryPrototypeAndRun(*weapons);
                weapons->Stop();
            }
            weapons.Reset();
            IPMMObject::DeleteReleasedObjects();
        }
        particles->ClearParticles();
        particles.Reset();
        IPMMObject::DeleteReleasedObjects();
    }
    IPMMObject::DeleteReleasedObjects();
    return 0;
}
