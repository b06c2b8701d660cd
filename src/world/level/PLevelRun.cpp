// PLevelRun.cpp - the level's life: made and loaded (InitLevel), started into the kernel,
// stopped and destroyed (DeleteLevel), in whatever order the scripts choose.
#include "world/level/PLevel.h"

#include "AI/AI_Task.h"
#include "Render/particles/PParticlesManager.h"
#include "Render/PRender.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "gamedata/PGameData.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "world/PWorldCommands.h"
#include "world/shots/PWeaponsSystem.h"

#include <cstdio>
#include <new>

namespace {

using world_commands::Send;
using world_commands::SpawnUp;

void AddTask(const CPPtr<IPTask>& task)
{
    if (CPKernel* kernel = CPKernel::GetInstance())
        kernel->AddTask(task);
}

CPPtr<CPObjUpdater> MakeUpdater(CPLevel* level, void (CPLevel::*method)(), int priority)
{
    CPPtr<CPObjUpdater> updater = new CPObjUpdater();
    updater->Bind(level, method);
    updater->SetPriority(priority);
    AddTask(CPPtr<IPTask>(updater.Get()));
    return updater;
}

void ClearParticles()
{
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance())
        particles->ClearParticles();
}

}   // namespace

CPLevel* CPLevel::InitLevel(const std::string& name)
{
    if (CPLevel* old = GetInstance()) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s is still there; it is stopped and destroyed before %s loads\n",
                        old->m_name.c_str(), name.c_str());
        if (old == s_madeLevel)
            delete old;                          // stops it first when it is started
        else
            old->Stop();
    }
    AI_Task* ai = AI_Task::GetInstance();
    const bool enemyTypes = ai && ai->IsLoaded();
    CPLevel* level = nullptr;
    CPPhysics* physics = CPPhysics::GetInstance();
    bool ranOut = false;
    try {
        level = new CPLevel();
        s_madeLevel = level;
        level->Load(name);
        // The physics world stops memory running out inside it there (PPhysics.h): the load
        // goes on over a damaged world, which ends it the same way.
        ranOut = physics && physics->RanOutOfMemory();
    } catch (const std::bad_alloc&) {
        ranOut = true;
    }
    if (!ranOut)
        return level;
    // A half-built level is never kept: what it holds goes with it, its physics world and terrain
    // first (memory may have run out inside them), and the enemy types when this load built them;
    // the next InitLevel builds on an engine as a missing level leaves it.
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s ran out of memory while it loaded; there is no level\n", name.c_str());
    if (physics)
        physics->Clear();
    delete level;
    if (ai && !enemyTypes)
        ai->Unload();
    return nullptr;
}

void CPLevel::DeleteLevel()
{
    CPLevel* level = GetInstance();
    if (!level)
        return;
    if (level != s_madeLevel) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: the current level was not made by InitLevel; only stopped\n");
        level->Stop();
        return;
    }
    delete level;
}

bool CPLevel::Start()
{
    if (m_state != EPState::Loaded || !m_player || !m_camera) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s cannot start: %s\n", m_name.c_str(),
                        m_state == EPState::Started   ? "it runs already"
                        : m_state == EPState::Stopped ? "a stopped level does not start again"
                                                      : "it was not loaded");
        return false;
    }
    // Built first, so that memory running out for it (a script's refused charge) finds the
    // level as it was.
    try {
        SpawnUp("time_bonus", m_player->GetPosition() + Vec3(10.0f, 10.0f, 0.0f));
    } catch (const std::bad_alloc&) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s ran out of memory while it started; it stays loaded, not started\n",
                        m_name.c_str());
        return false;
    }
    g_frameDelta = 0.0f;
    AI_Task* ai = AI_Task::GetInstance();
    CPPhysics* physics = CPPhysics::GetInstance();
    if (ai)
        ai->SetPriority(kAIPriority);
    if (physics) {
        physics->SetPriority(kPhysicsPriority);
        AddTask(CPPtr<IPTask>(physics));
    }
    m_camera->Attach(kCameraLayer);
    CPRender* render = CPRender::GetInstance();
    if (render) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        render->SetLayerMatrix(identity, kIdentityLayer);
        render->SetLayerMatrix(m_shadowMatrix, kCameraLayer);
    }
    m_lightUpdater = MakeUpdater(this, &CPLevel::RestoreLight, kLightPriority);
    m_levelUpdater = MakeUpdater(this, &CPLevel::Update, kUpdatePriority);
    if (ai)
        AddTask(CPPtr<IPTask>(ai));
    m_player->Activate(kWakePriority);
    if (m_levelModel)
        m_levelModel->Activate(kWakePriority);

    m_route.Start();
    m_timeLeft = kStartTime;
    m_state = EPState::Started;

    const CPGameData* data = CPGameData::GetInstance();
    char text[128];
    std::snprintf(text, sizeof(text), "%f", data ? double(data->GetMoney()) : 0.0);
    Send("gamemenu", "set_money", text);
    Send("gamemenu", "init_game_interface", "");
    const std::string engine = data ? data->GetRealCarSettings().engine : std::string();
    if (!engine.empty()) {
        if (const SPEngineInfo* info = data->FindByNameC(engine)) {
            std::snprintf(text, sizeof(text), "%f,%f,%f", double(info->carParameter1),
                          double(info->carParameter2), double(info->carParameter3));
            Send("jeep", "set_car_params", text);
        } else {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: the engine \"%s\" is not in the engine table; no car parameters\n",
                            engine.c_str());
        }
    }
    // The load and start took their time in this frame; the level's clock starts from now.
    if (CPGlobalTimer* timer = CPGlobalTimer::GetInstance())
        timer->OnResume();
    return true;
}

void CPLevel::Stop()
{
    if (m_state != EPState::Started)
        return;
    ClearParticles();
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance())
        weapons->ClearShots();
    if (m_levelModel)
        m_levelModel->Deactivate();
    // The awake moving objects go to sleep before they are let go.
    CPPhysics* physics = CPPhysics::GetInstance();
    for (const CPPtr<CPGameObject>& object : m_active)
        TakeOutOfPlay(*object);
    m_active.clear();
    if (m_player)
        m_player->Deactivate();
    if (AI_Task* ai = AI_Task::GetInstance()) {
        ai->GetEntityList().Clear();
        ai->ResetCounts();
        ai->Stop();
    }
    if (physics)
        physics->Stop();
    if (m_root)
        m_root->DeactivateObjects();
    if (m_levelUpdater)
        m_levelUpdater->Stop();
    if (m_lightUpdater)
        m_lightUpdater->Stop();
    m_lightUpdater.Reset();
    m_levelUpdater.Reset();
    FreeParkingGrid();
    ClearParticles();
    m_state = EPState::Stopped;
}
