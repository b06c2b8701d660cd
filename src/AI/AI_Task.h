// AI_Task.h - the task that runs the enemies: their types and prototypes, the live list, the
// live count and group sound of every type, and the vehicle that stands for the player's car.
//
// Created at start-up; it joins the kernel only while a level runs (the level start adds it at
// priority 100). Each frame it ticks the live enemies, except while the global timer is stopped
// (the game is paused). Load reads "Data\ai.dat" with its attack files and builds one prototype
// per type on its first call that completes. A type's group sound loops from the moment its
// second live enemy is added until its live count falls back to one.
#pragma once
#include "AI/AI_Entity.h"
#include "AI/AI_EntityList.h"
#include "AI/SPAIType.h"
#include "AI/SimpleVehicle.h"
#include "core/IPTask.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"

#include <cstdint>
#include <memory>
#include <string>

class CPGameObject;

class AI_Task : public IPTask, public CPSingleton<AI_Task> {
public:
    static constexpr int32_t kModelLayer = 20;   // render layer of the enemy models
    static constexpr float kPrototypeLift = 0.3f; // a prototype stands this much above its height

    AI_Task();                                   // empty maps, a new entity list and player proxy
    ~AI_Task() override;

    void Execute() override;                     // one frame: UpdateAll, unless paused
    int  GetTaskType() const override { return kTaskTypeLevel; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "AI_Task"; }

    // Reads the types and builds the prototypes; only the first call that completes does
    // anything. Memory that runs out (std::bad_alloc, for the caller's out-of-memory path)
    // leaves the task as it was: no type, so the next call builds them all.
    void Load();
    // Forgets the types and prototypes, as before the first Load: a level load that ran out of
    // memory after it built them takes them away with it.
    void Unload();
    // The proxy takes the car's position, its largest half-extent as radius, the flat heading
    // (normalised in place; reversed with the speed when the car backs) and |speed| as stored
    // and maximum speed. A null car or heading changes nothing.
    void UpdatePlayerVehicle(CPPtr<CPGameObject> car, Vec3* heading, float speed);
    // A new live enemy of type standing at (x, y), counted; the type's group sound starts when
    // its count becomes 2. Null, logged, for a type without a prototype.
    CPPtr<AI_Entity> AddEnemy(const std::string& type, float x, float y);
    // One enemy of type died or vanished; at a count of 1 or less its group sound stops.
    void DecrementCount(const std::string& type);
    // Stops every counted type's group sound and forgets the counts (the level stops).
    void ResetCounts();

    AI_EntityList& GetEntityList() { return *m_entities; }
    const CPPtr<SimpleVehicle>& GetPlayerVehicle() const { return m_player; }
    const CPHashMap<SPAIType>& GetTypes() const { return m_types; }
    const CPHashMap<CPPtr<AI_Entity>>& GetPrototypes() const { return m_prototypes; }
    const CPHashMap<std::string>& GetGroupSounds() const { return m_groupSounds; }
    int32_t GetLiveCount(const std::string& type) const;   // 0 for a type never counted
    bool IsLoaded() const { return m_loaded; }

private:
    // A prototype of the type: its model ("<name>.rdf", an empty node when none can be built)
    // on the task's layer, standing kPrototypeLift above the type's height.
    static CPPtr<AI_Entity> BuildPrototype(const std::string& name, const SPAIType& type);

    std::unique_ptr<AI_EntityList> m_entities;
    CPPtr<SimpleVehicle>           m_player;      // stands for the player's car
    CPHashMap<SPAIType>            m_types{100};
    CPHashMap<CPPtr<AI_Entity>>    m_prototypes{100};
    CPHashMap<std::string>         m_groupSounds{100};
    CPHashMap<int32_t>             m_counts{100};
    bool                           m_loaded = false;
};
