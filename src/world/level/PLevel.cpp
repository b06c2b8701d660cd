#include "world/level/PLevel.h"

#include "Render/PRender.h"
#include "Sound/NAudio.h"
#include "base/PLog.h"
#include "physics/PPlayerCar.h"
#include "world/level/PLevelBranch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The physics reaches the player's car through the current level.
CPPtr<CPGameObject> CurrentLevelCar()
{
    CPLevel* level = CPLevel::GetInstance();
    return level ? CPPtr<CPGameObject>(level->GetPlayer()) : CPPtr<CPGameObject>();
}

// A size the grid can be made for: 0 for negative or non-finite sizes, at most kMaxExtent.
float UsableExtent(float extent, const char* what)
{
    if (!std::isfinite(extent) || extent < 0.0f) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s %f is not a size; taken as 0\n", what, double(extent));
        return 0.0f;
    }
    if (extent > CPLevel::kMaxExtent) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s %f is larger than %f; cut to it\n", what, double(extent),
                        double(CPLevel::kMaxExtent));
        return CPLevel::kMaxExtent;
    }
    return extent;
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
    m_checkpointPos = m_checkpoints.end();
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
    m_currentCheckpoint.Reset();
    m_checkpoints.clear();
    m_sources.Clear();
    m_grid.clear();
    m_parkedInColumn.clear();
    m_staticObjects.clear();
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

void CPLevel::SetExtent(float width, float depth)
{
    m_width = UsableExtent(width, "width");
    m_depth = UsableExtent(depth, "depth");
    m_nx = int(m_width / kCellSize);
    m_ny = int(m_depth / kCellSize);
    m_grid.clear();
    m_grid.resize(size_t(m_nx) * size_t(m_ny));
    m_parkedInColumn.assign(size_t(std::max(m_nx, 0)), 0);
}

int CPLevel::GetCell(float x, float y) const
{
    const float cx = (x + m_width * 0.5f) * 0.1f;
    const float cy = (y + m_depth * 0.5f) * 0.1f;
    // Truncation toward zero: anything above -1 reads as 0, as the cell rule says.
    if (!(cx > -1.0f && cx < float(m_nx)) || !(cy > -1.0f && cy < float(m_ny)))
        return -1;
    return int(cx) * m_ny + int(cy);
}

void CPLevel::ParkObject(CPPtr<CPGameObject> object)
{
    if (!object)
        return;
    const Vec3& p = object->GetPosition();
    const int cell = GetCell(p.x, p.y);
    if (cell >= 0) {
        m_grid[size_t(cell)].push_back(std::move(object));
        ++m_parkedInColumn[size_t(cell / m_ny)];
    }
}

const CPObjectList& CPLevel::GetParkedObjects(int cell) const
{
    static const CPObjectList kNone;
    return cell >= 0 && size_t(cell) < m_grid.size() ? m_grid[size_t(cell)] : kNone;
}

void CPLevel::FreeParkingGrid()
{
    for (CPObjectList& cell : m_grid)
        cell.clear();
    std::fill(m_parkedInColumn.begin(), m_parkedInColumn.end(), 0);
}

void CPLevel::AddEnemyObject(CPPtr<CPGameObject> object)
{
    m_enemyGrid.Add(object.Get());
    m_enemies.push_back(std::move(object));
}

void CPLevel::RemoveEnemyObject(CPPtr<CPGameObject> object)
{
    m_enemyGrid.Remove(object.Get());
    m_enemies.remove(object);
}

void CPLevel::BuildTree()
{
    m_root = new CPLevelBranch();
    m_root->Build(m_staticObjects);
    m_root->Split(0);
    m_staticObjects.clear();
}

void CPLevel::CreateCamera()
{
    if (!m_camera)
        m_camera = new CPCamera();
}

void CPLevel::DrawTree(CPPerspectiveCamera* camera, CPRenderBlock* block)
{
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
