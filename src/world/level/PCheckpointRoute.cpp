/*
 * Keeps the level's checkpoints in a list, an iterator to the one to reach and a counted pointer
 * to the one shown. Assign loads the list and Start shows its first entry. PassNear runs for each
 * car position and calls Pass, which moves the iterator on and empties the shown pointer, so
 * nothing more can be passed until ShowNext shows the next entry. MoveShown and Clear work on the
 * same state.
 */
#include "world/level/PCheckpointRoute.h"

#include "base/PLog.h"
#include "world/PWorldCommands.h"

#include <cstdio>
#include <utility>

using world_commands::Send;
using world_commands::SendToCategory;
using world_commands::SpawnUp;

void CPCheckpointRoute::Assign(std::list<SPLevelCheckpoint> checkpoints)
{
    m_shown.Reset();
    m_checkpoints = std::move(checkpoints);
    // The iterator is taken after the move, from the list now held; one taken before would point
    // into the replaced elements.
    m_next = m_checkpoints.begin();
}

void CPCheckpointRoute::Start()
{
    m_next = m_checkpoints.begin();
    GetLog().Printf(EPLogLevel::Report, EPLogTag::Level, "CHEECKPOINTS %d\n", int(m_checkpoints.size()));
    m_shown.Reset();
    if (!m_checkpoints.empty()) {
        m_shown = m_checkpoints.front().object;
        m_shown->SetVisible(true);
    }
}

void CPCheckpointRoute::PassNear(const Vec3& position)
{
    if (!m_shown)
        return;
    const Vec3& c = m_shown->GetPosition();
    const float dx = position.x - c.x, dy = position.y - c.y;
    // The distance is measured to the shown object, but the entry at m_next is the one passed;
    // Start and ShowNext make them the same checkpoint.
    if (dx * dx + dy * dy < kPassRadius2 && m_next != m_checkpoints.end())
        Pass(*m_next);
}

void CPCheckpointRoute::Pass(SPLevelCheckpoint& checkpoint)
{
    const Vec3 position = checkpoint.object->GetPosition();
    SpawnUp("check_sparks", position);
    checkpoint.object->SetVisible(false);
    char params[160];
    // snprintf cuts a long message to fit the buffer instead of overrunning it.
    std::snprintf(params, sizeof(params), "%s,%f,%f", checkpoint.numberText.c_str(), double(position.x),
                  double(position.y));
    SendToCategory("level", "check_point", params);
    Send("gamemenu", "check_point", params);
    SendToCategory("main", "say_point", "");
    ++m_next;
    m_shown.Reset();
}

void CPCheckpointRoute::ShowNext()
{
    if (m_next == m_checkpoints.end()) {
        m_shown.Reset();
        return;
    }
    m_shown = m_next->object;
    m_shown->SetVisible(true);
    SendToCategory("main", "say_show", "");
    SpawnUp("check_sparks", m_shown->GetPosition());
}

void CPCheckpointRoute::MoveShown(float x, float y)
{
    if (!m_shown)
        return;
    m_shown->SetPosition(Vec3(x, y, 0.0f));
    m_shown->UpdateMatrices();
}

void CPCheckpointRoute::Clear()
{
    m_shown.Reset();
    m_checkpoints.clear();
    // Set to the emptied list's end, so GetTarget answers null.
    m_next = m_checkpoints.end();
}
