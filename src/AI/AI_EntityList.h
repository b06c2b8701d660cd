// AI_EntityList.h - the live enemies, in the order they were added.
//
// One instance, owned by the AI task. UpdateAll ticks every entity present when the pass
// starts exactly once and drops those whose remove flag is set; removing one skips or repeats
// no other. Clear (the level stops) takes every enemy out of the physics world and the level
// and empties the list; it also stops every type's group sound and zeroes the live counts, so
// no group sound loops on into the menu and the next level counts from zero.
#pragma once
#include "AI/AI_Entity.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"

#include <vector>

class AI_EntityList : public CPSingleton<AI_EntityList> {
public:
    AI_EntityList() = default;
    virtual ~AI_EntityList();                    // releases every entity

    void AddEntity(CPPtr<AI_Entity> entity);     // appends
    // One pass with dt seconds: ticks each entity present at the start whose remove flag is
    // clear; an entity whose flag is set leaves the level's enemy list and this list instead.
    void UpdateAll(float dt);
    // Every enemy out of physics, undrawn, unpickable, out of the level and out of the list; the
    // AI task's group sounds stopped and live counts zeroed.
    void Clear();
    // Hits every enemy with amount from a random direction (each component r - 0.5, r drawn for
    // x, y, z on the project generator) at its node's position.
    void DamageAll(float amount);
    void DumpInfo() const;                       // each entity's line, in list order

    int  GetCount() const { return static_cast<int>(m_entities.size()); } // dead ones included
    const std::vector<CPPtr<AI_Entity>>& GetEntities() const { return m_entities; }

private:
    std::vector<CPPtr<AI_Entity>> m_entities;
};
