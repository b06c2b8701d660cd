/*
 * Ties the level to the physics as the source of the player's car, tears a level down, and keeps
 * the enemy list and its grid in step. It also builds the static tree from the gathered objects
 * and draws that tree with the renderer's block and the chase camera as fallbacks.
 */
#include "world/level/PLevel.h"

#include "Render/PRender.h"
#include "Sound/NAudio.h"
#include "physics/PPlayerCar.h"
#include "world/level/PLevelBranch.h"

#include <utility>

namespace {

// The physics reaches the player's car through the current level.
CPPtr<CPGameObject> CurrentLevelCar()
{
    CPLevel* level = CPLevel::GetInstance();
    // With no current level the physics gets an empty pointer.
    return level ? CPPtr<CPGameObject>(level->GetPlayer()) : CPPtr<CPGameObject>();
}

void StopUpdater(CPPtr<CPObjUpdater>& updater)
{
    // The kernel stops a task with the stop flag at its turn, before it would run again.
    if (updater)
        updater->RequestStop();
    updater.Reset();
}

}   // namespace

CPLevel::CPLevel()
{
    SetPlayerCarSource(&CurrentLevelCar);
}

CPLevel::~CPLevel()
{
    // A started level is stopped first: no updater, task or parked object outlives it.
    Stop();
    if (s_madeLevel == this)
        s_madeLevel = nullptr;
    m_player.Reset();
    m_camera.Reset();
    m_enemies.clear();
    m_active.clear();
    m_root.Reset();
    m_levelModel.Reset();
    StopUpdater(m_levelUpdater);
    StopUpdater(m_lightUpdater);
    m_route.Clear();
    m_sources.Clear();
    m_grid.Clear();
    m_staticObjects.clear();
    // Only the current level clears the car source, so destroying an older level leaves a newer
    // level's car reachable.
    if (GetInstance() == this)
        SetPlayerCarSource(nullptr);
}

void CPLevel::ResetListener()
{
    if (CNAudio* audio = CNAudio::GetInstance())
        audio->SetListenerPosition(D3DVECTOR{0.0f, 0.0f, 5.0f}, D3DVECTOR{0.0f, 0.0f, 0.0f});
}

void CPLevel::RestoreLight()
{
    CPRender* render = CPRender::GetInstance();
    if (render && render->GetLightCount() < CPRender::kMaxLights)
        render->AddLight(m_sun);
}

void CPLevel::AddEnemyObject(CPPtr<CPGameObject> object)
{
    // The grid is told before the list changes; Add and Remove do nothing while the grid is not
    // built.
    m_enemyGrid.Add(object.Get());
    m_enemies.push_back(std::move(object));
}

void CPLevel::RemoveEnemyObject(CPPtr<CPGameObject> object)
{
    // Unfiled before the list lets go of its count, so the grid never keeps a pointer to an object
    // already freed.
    m_enemyGrid.Remove(object.Get());
    m_enemies.remove(object);
}

void CPLevel::BuildTree()
{
    m_root = new CPLevelBranch();
    m_root->Build(m_staticObjects);
    m_root->Split(0);
    // The tree now holds the objects; the gathering list is emptied.
    m_staticObjects.clear();
}

void CPLevel::CreateCamera()
{
    if (!m_camera)
        m_camera = new CPCamera();
}

void CPLevel::DrawTree(CPPerspectiveCamera* camera, CPRenderBlock* block)
{
    // Holding these counted pointers keeps the fallback block and camera alive through Draw.
    CPPtr<CPRenderBlock> rendererBlock;
    if (!block) {
        if (CPRender* render = CPRender::GetInstance())
            rendererBlock = render->GetRenderBlock();
        block = rendererBlock.Get();
    }
    CPPtr<CPPerspectiveCamera> chase;
    if (!camera && m_camera) {
        chase = m_camera->GetRenderCamera();
        camera = chase.Get();
    }
    if (m_root && block && camera)
        m_root->Draw(*camera, *block);
}
