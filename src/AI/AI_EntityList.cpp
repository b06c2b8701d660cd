/*
 * Holds the enemy entities in the order they were added and drives them each frame. UpdateAll
 * walks a copy of the list while the level's enemy grid exists, ticking each entity or, if it is
 * flagged, taking it out of the level and the list. Clear strips every entity's game object out of
 * physics, collision and the level, empties the list, then has the AI task reset its counts.
 * DamageAll hits every entity from a random direction.
 */
#include "AI/AI_EntityList.h"

#include "AI/AI_Task.h"
#include "core/PRandom.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "world/level/PLevel.h"

#include <algorithm>

namespace {

// A null object or a missing level makes this a no-op, so an entity without a game object is still
// erased from the list.
void RemoveFromLevel(const CPPtr<CPGameObject>& object)
{
    if (!object)
        return;
    if (CPLevel* level = CPLevel::GetInstance())
        level->RemoveEnemyObject(object);
}

// The level answers the pass's many neighbour questions through its enemy grid, built as the
// pass starts and forgotten when it ends (also on an early return).
class CPIndexedPass {
public:
    explicit CPIndexedPass(CPLevel* level) : m_level(level)
    {
        if (m_level)
            m_level->IndexEnemies();
    }
    ~CPIndexedPass()
    {
        if (m_level)
            m_level->ForgetEnemies();
    }
    CPIndexedPass(const CPIndexedPass&) = delete;
    CPIndexedPass& operator=(const CPIndexedPass&) = delete;

private:
    CPLevel* m_level;
};

// Shifts Rand()/kRandMax down by a half: a draw of a quarter of kRandMax gives -0.25.
float RandomHalf() { return static_cast<float>(Rand()) / kRandMax - 0.5f; }

} // namespace

AI_EntityList::~AI_EntityList()
{
    m_entities.clear();
}

void AI_EntityList::AddEntity(CPPtr<AI_Entity> entity)
{
    if (entity)
        m_entities.push_back(entity);
}

void AI_EntityList::UpdateAll(float dt)
{
    // A snapshot of the pass: each entity is held while it is handled, and what a tick adds
    // waits for the next pass.
    const std::vector<CPPtr<AI_Entity>> pass = m_entities;
    // Declared after the snapshot and destroyed when UpdateAll returns, so the grid covers every
    // tick of this pass.
    const CPIndexedPass indexed(CPLevel::GetInstance());
    for (const CPPtr<AI_Entity>& entity : pass) {
        if (!entity->IsMarkedForRemoval()) {
            entity->Tick(dt);
            continue;
        }
        RemoveFromLevel(entity->GetGameObject());
        // Erases from the live list, not the snapshot, so the loop is unaffected. std::remove
        // drops every copy of this pointer, so a duplicate entry goes too.
        m_entities.erase(std::remove(m_entities.begin(), m_entities.end(), entity), m_entities.end());
    }
}

void AI_EntityList::Clear()
{
    CPPhysics* physics = CPPhysics::GetInstance();
    // Copied because each iteration erases from m_entities.
    const std::vector<CPPtr<AI_Entity>> all = m_entities;
    for (const CPPtr<AI_Entity>& entity : all) {
        const CPPtr<CPGameObject>& object = entity->GetGameObject();
        if (object) {
            if (CPPhysicData* data = CPPhysicData::For(object.Get())) {
                data->SetApply(false);
                data->Disable();
            }
            if (physics)
                physics->RemoveObject(object);
            object->SetCollision(false);
            object->SetDrawable(kDrawableGroup, object->GetDrawable());
            RemoveFromLevel(object);
        }
        m_entities.erase(std::remove(m_entities.begin(), m_entities.end(), entity), m_entities.end());
    }
    // Runs once the list is empty; it stops every counted type's group sound and clears the
    // counts.
    if (AI_Task* task = AI_Task::GetInstance())
        task->ResetCounts();
}

void AI_EntityList::DamageAll(float amount)
{
    const std::vector<CPPtr<AI_Entity>> all = m_entities;
    for (const CPPtr<AI_Entity>& entity : all) {
        Vec3 direction;
        direction.x = RandomHalf();
        direction.y = RandomHalf();
        direction.z = RandomHalf();
        // Uses the entity's own position when it has no game object.
        const Vec3 at = entity->GetGameObject() ? entity->GetGameObject()->GetPosition() : entity->GetPosition();
        entity->OnDamage(at, direction, amount, false, false, false);
    }
}

void AI_EntityList::DumpInfo() const
{
    for (const CPPtr<AI_Entity>& entity : m_entities)
        entity->DumpInfo();
}
