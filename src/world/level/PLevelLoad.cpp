// PLevelLoad.cpp - the level's load: what its ".lvl" file holds (read by CPLevelLoader), the
// generated scenery, the tree, the physics world, the enemies' data and the player's car.
#include "world/level/PLevel.h"

#include "AI/AI_Task.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "base/PLog.h"
#include "gamedata/PGameData.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "platform/physics/PPhysicsBody.h"
#include "platform/physics/PPhysicsSensor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr D3DCOLOR kAnimatedVertexColour = 0xFF404040;
constexpr float    kCameraDistance = 30.0f;
constexpr int      kCarLayer = 20;
constexpr int      kLevelModelLayer = 0;

// What a load changes of the model loader and the physics for its own time, put back however it
// ends: memory running out in the middle of it leaves the next load's models and bodies as ever.
class CPLoadSettingsGuard {
public:
    CPLoadSettingsGuard(CPRenderObjectLoader* loader, CPPhysics* physics)
        : m_loader(loader), m_physics(physics), m_colour(loader ? loader->GetVertexColour() : 0xFFFFFFFF)
    {
    }
    ~CPLoadSettingsGuard()
    {
        if (m_loader)
            m_loader->SetVertexColour(m_colour);
        if (m_physics)
            m_physics->SetBuildWhilePaused(false);
    }
    CPLoadSettingsGuard(const CPLoadSettingsGuard&) = delete;
    CPLoadSettingsGuard& operator=(const CPLoadSettingsGuard&) = delete;

    D3DCOLOR GetColour() const { return m_colour; }

private:
    CPRenderObjectLoader* m_loader;
    CPPhysics*            m_physics;
    D3DCOLOR              m_colour;              // the loader's before the load
};

}   // namespace

bool CPLevel::Load(const std::string& name)
{
    if (m_state != EPState::Empty) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s is already loaded; a level loads once\n", m_name.c_str());
        return false;
    }
    m_failed = false;
    m_name = name;
    CPLevelLoader file(name);
    if (!file.Open()) {
        m_state = EPState::Failed;
        return false;
    }
    m_sources.Clear();
    // The level's own models take the level's vertex colour. Our loader gives it to every mesh
    // it reads, not only to animated models, so the generated scenery and the car are read with
    // the colour the loader had before: the unlit fog would otherwise turn nearly black.
    CPRenderObjectLoader* loader = CPRenderObjectLoader::GetInstance();
    CPPhysics* physics = CPPhysics::GetInstance();
    const CPLoadSettingsGuard settings(loader, physics);
    if (loader)
        loader->SetVertexColour(kAnimatedVertexColour);
    m_camera.Reset();
    m_camera = new CPCamera();
    m_camera->SetDistance(kCameraDistance);

    // Objects first; every moving one is held by the contents until it is parked.
    SPLevelContents contents;
    file.Read(contents);
    if (loader)
        loader->SetVertexColour(settings.GetColour());
    TakeContents(contents);

    // Border, ground and land.
    if (physics)
        physics->Clear();                       // the last level's world and terrain queue go
    BuildFogBorder();
    m_levelModel = CPLevelLoader::LoadModel(name + ".rdf", kLevelModelLayer);
    BuildGroundQuad();
    m_root = new CPLevelBranch();
    m_camera->Update();
    if (physics)
        physics->Init();
    BuildLandTiles(name);
    BuildTree();
    if (AI_Task* ai = AI_Task::GetInstance())
        ai->Load();

    // A level loaded from a paused game still builds its bodies.
    if (physics)
        physics->SetBuildWhilePaused(true);
    BuildCar();
    if (physics)
        physics->SetBuildWhilePaused(false);
    for (CPPtr<CPGameObject>& object : contents.moving)
        ParkObject(object);
    contents.moving.clear();

    if (m_player) {
        int slot = -1;
        if (const CPGameData* data = CPGameData::GetInstance()) {
            const SPCarSettings& car = data->GetRealCarSettings();
            const std::string* weapons[CPPlayer::kSlots] = {&car.weapon1, &car.weapon2, &car.weapon3};
            for (int i = 0; i < CPPlayer::kSlots && slot < 0; ++i)
                slot = weapons[i]->empty() ? -1 : i;
        }
        m_player->SetCurrentSlot(slot);
        m_player->SelectWeapon();
        m_player->ApplyEquipment();
    }
    m_state = EPState::Loaded;
    return true;
}

// The file's extent, sun, start, sources, checkpoints and static objects become the level's;
// the moving ones stay in the contents until the car is built.
void CPLevel::TakeContents(SPLevelContents& contents)
{
    if (contents.sized)
        m_grid = std::move(contents.grid);
    m_sun = contents.sun;
    m_shadowMatrix = contents.shadowMatrix;
    m_carStart = contents.carStart;
    m_carStartRotation = contents.carStartRotation;
    for (const auto& [key, position] : contents.sources)
        m_sources.Set(key, position);
    m_route.Assign(std::move(contents.checkpoints));
    m_staticObjects.insert(m_staticObjects.end(), contents.staticObjects.begin(), contents.staticObjects.end());
    contents.staticObjects.clear();
}

void CPLevel::BuildCar()
{
    CPPtr<CPGameObject> model = CPLevelLoader::LoadModel("jeep.rdf", kCarLayer);
    m_player = new CPPlayer();
    if (model) {
        m_player->CopyFrom(model);
        // The model's reader lower-cases node names; the car's node is "PLAYER".
        m_player->SetName("PLAYER");
    }
    m_player->SetPosition(m_carStart);
    m_player->SetRotation(m_carStartRotation);
    m_player->UpdateMatrices();
    m_safeCarPosition = m_carStart;
    m_safeCarRotation = m_carStartRotation;

    // The camera looks along the car's heading.
    const Vec3 f = ForwardAxis(*m_player);
    float yaw = std::acos(std::max(-1.0f, std::min(1.0f, f.x)));
    if (f.y < 0.0f)
        yaw = -yaw;
    m_camera->SetYaw(yaw);

    CPPhysics* physics = CPPhysics::GetInstance();
    if (!physics)
        return;
    physics->AddObject(m_player.Get());
    physics->CreateBodyFor(m_player.Get(), true);
    physics->CreateCar(m_player.Get());
    // The forward sensor: ten units along the car's nose, met by the vehicle controller.
    CPPhysicData* data = CPPhysicData::For(m_player.Get());
    if (CPPhysicsBody* rigid = data ? data->GetRigidBody() : nullptr) {
        if (CPPhysicsSensor* forward = rigid->AddSensor())   // none past the pool or the memory
            forward->SetLineSensor(Vec3(), Vec3(0.0f, -10.0f, 0.0f));
        rigid->UpdateBoundingInfo();
        data->SetControllerRequest(true);
    } else if (CPPhysicsBody* animated = data ? data->GetAnimatedBody() : nullptr) {
        animated->AddSensor();
    }
}
