/*
 * Owns the enemy types, one prototype per type, each type's group sound, the per-type live counts
 * and the entity list. Load reads the types from the data file and builds the prototypes. AddEnemy
 * spawns from a prototype, appends the result to the list and counts it. A type's group sound
 * starts when its count reaches two and stops when DecrementCount brings it to one or below, or
 * when ResetCounts runs. UpdatePlayerVehicle copies the car's position, size, flat heading and
 * speed into the SimpleVehicle.
 */
#include "AI/AI_Task.h"

#include "AI/AI_DataFiles.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Sound/NAudio.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "scene/PGameObject.h"

#include <algorithm>

namespace {

constexpr EPLogTag kTag = EPLogTag::AI;

// An empty sound name is skipped, as is a missing audio instance.
void PlayGroupSound(const std::string& name)
{
    if (CNAudio* audio = CNAudio::GetInstance(); audio && !name.empty())
        audio->PlaySoundByName(name, true);
}

void StopGroupSound(const std::string& name)
{
    if (CNAudio* audio = CNAudio::GetInstance(); audio && !name.empty())
        audio->StopSoundByName(name);
}

} // namespace

AI_Task::AI_Task() : m_entities(std::make_unique<AI_EntityList>()), m_player(new SimpleVehicle) {}

AI_Task::~AI_Task()
{
    m_entities.reset();
    m_prototypes.Clear();
    m_types.Clear();
    m_groupSounds.Clear();
    m_counts.Clear();
    m_player = nullptr;
}

void AI_Task::Execute()
{
    const CPGlobalTimer* timer = CPGlobalTimer::GetInstance();
    // While the global timer is stopped, no entity ticks.
    if (timer && timer->IsStopped())
        return;
    m_entities->UpdateAll(g_frameDelta);
}

void AI_Task::Load()
{
    // Loading again is a no-op until Unload clears the flag.
    if (m_loaded)
        return;
    // Built aside and taken whole at the end: memory running out half-way (the caller's
    // out-of-memory path catches it) leaves no type behind, so the next load builds them all.
    CPHashMap<SPAIType> types(m_types.BucketCount());
    CPHashMap<std::string> groupSounds(m_groupSounds.BucketCount());
    CPHashMap<CPPtr<AI_Entity>> prototypes(m_prototypes.BucketCount());
    AI_ReadTypes(kAIDataFile, types, groupSounds);
    for (const auto& [name, type] : types)
        prototypes.Set(name, BuildPrototype(name, type));
    m_types.Swap(types);
    m_groupSounds.Swap(groupSounds);
    m_prototypes.Swap(prototypes);
    m_loaded = true;
}

void AI_Task::Unload()
{
    m_prototypes.Clear();
    m_types.Clear();
    m_groupSounds.Clear();
    m_loaded = false;
}

CPPtr<AI_Entity> AI_Task::BuildPrototype(const std::string& name, const SPAIType& type)
{
    CPPtr<CPGameObject> model;
    if (CPRenderObjectLoader* loader = CPRenderObjectLoader::GetInstance())
        loader->Load(model, name + ".rdf", kModelLayer);
    if (!model) {
        GetLog().Printf(EPLogLevel::Warning, kTag, "%s: the model of enemy type \"%s\" could not be built; it stands empty",
                        GetLogTagName(kTag), name.c_str());
        // The fallback object carries the type's name, so the prototype still exists and AddEnemy
        // can spawn this type.
        model = new CPGameObject(name);
    }
    CPPtr<AI_Entity> prototype(new AI_Entity(name, Vec3(0.0f, 0.0f, type.height + kPrototypeLift), type.referenceDirection));
    prototype->ApplyType(type);
    prototype->SetGameObject(model);
    return prototype;
}

void AI_Task::UpdatePlayerVehicle(CPPtr<CPGameObject> car, Vec3* heading, float speed)
{
    if (!car || !heading)
        return;
    m_player->setPosition(car->GetPosition());
    const Vec3& half = car->GetBounds().GetHalfSize();
    // The radius is the largest half extent: half sizes (1, 2, 0.5) give 2.
    m_player->setRadius(std::max(half.x, std::max(half.y, half.z)));
    // The vertical part is dropped before normalizing so the heading lies flat. The caller's
    // vector is changed in place.
    heading->z = 0.0f;
    *heading = heading->normalize();
    // Reversing: speed -3 with heading (1, 0) becomes speed 3 with heading (-1, 0), so the
    // vehicle's speed is never negative.
    if (speed < 0.0f) {
        speed = -speed;
        *heading = -*heading;
    }
    m_player->setForward(Vec3(heading->x, heading->y, 0.0f));
    m_player->setSpeed(speed);
    m_player->setMaxSpeed(speed);
}

CPPtr<AI_Entity> AI_Task::AddEnemy(const std::string& type, float x, float y)
{
    const CPPtr<AI_Entity>* prototype = m_prototypes.Find(type);
    if (!prototype || !*prototype) {
        GetLog().Printf(EPLogLevel::Warning, kTag, "%s: AddEnemy: there is no enemy type \"%s\"; nothing is added", GetLogTagName(kTag), type.c_str());
        return CPPtr<AI_Entity>();
    }
    CPPtr<AI_Entity> entity = (*prototype)->Spawn(x, y);
    m_entities->AddEntity(entity);

    int32_t* count = m_counts.Find(type);
    // The first enemy of a type sets the count to 1. Only the second starts the group sound; later
    // ones do not replay it.
    if (!count) {
        m_counts.Set(type, 1);
    } else if (++*count == 2) {
        if (const std::string* sound = m_groupSounds.Find(type))
            PlayGroupSound(*sound);
    }
    return entity;
}

void AI_Task::DecrementCount(const std::string& type)
{
    // operator[] creates an unknown type at 0, so its first decrement gives -1 and still stops
    // that type's sound.
    int32_t& count = m_counts[type];
    if (--count <= 1)
        if (const std::string* sound = m_groupSounds.Find(type))
            StopGroupSound(*sound);
}

void AI_Task::ResetCounts()
{
    // Stops the sound of every counted type, including those at 1 whose sound never started.
    for (const auto& pair : m_counts)
        if (const std::string* sound = m_groupSounds.Find(pair.first))
            StopGroupSound(*sound);
    m_counts.Clear();
}

int32_t AI_Task::GetLiveCount(const std::string& type) const
{
    const int32_t* count = m_counts.Find(type);
    // A type never added reads as 0.
    return count ? *count : 0;
}
