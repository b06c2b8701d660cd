/*
 * Creates enemies and decides which state each one enters next. ApplyType fills a type's
 * prototype. Spawn clones the prototype into a live entity with scaled life, a fresh vehicle and a
 * cloned node that is registered with physics and the level, then binds the node through
 * SetGameObject. OnStateEnd runs when a state ends and after chained attack animations. It reads
 * Perceive (distance, line of sight, melee reach) and picks the next state from the transition
 * table.
 */
#include "AI/AI_Entity.h"

#include "AI/AI_Task.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "base/PLog.h"
#include "core/PRandom.h"
#include "gamedata/PGameData.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "platform/physics/PPhysicsBody.h"
#include "platform/physics/PPhysicsGeometry.h"
#include "platform/physics/PPhysicsWorld.h"
#include "world/level/PLevel.h"

#include <algorithm>

namespace {

constexpr float kSmokeTimeStep = 0.05f;          // one puff of the enemy's smoke every 0.05 s
// Example: a melee reach of 2.0 puts the player in reach at a distance of 1.2 or less, since
// 1.6667 x 1.2 = 2.0.
constexpr float kReachFactor = 2.0f * 0.8333333f; // in reach when this x distance <= reach
// Example: with a fire range of 20, pursuit starts firing only below 18, while an ongoing fire
// state keeps firing up to just under 20.
constexpr float kFireMargin = 2.0f;              // pursuit fires only this well inside the range
// The enemies' bodies slide: their motion is imposed, and a body dragged over the terrain's
// full grip (friction 1.0) at running speed tips over its feet. With this friction the grip
// stays below the half-width to height ratio of an upright body.
constexpr int   kEnemyMaterial = 3;
constexpr float kEnemyFriction = 0.2f;
constexpr float kEnemyRestitution = 0.0f;

} // namespace

AI_Entity::AI_Entity(const std::string& type, const Vec3& position, const Vec3& referenceDirection)
    : m_position(position), m_previousPosition(position), m_typeName(type)
{
    // Only the horizontal part is kept, so every heading angle is measured about the vertical.
    Vec3 direction = referenceDirection;
    direction.z = 0.0f;
    m_referenceDirection = direction.normalize();
    // Each id is registered with its duration in seconds; the order of the table does not matter
    // because AddState takes the id explicitly.
    const struct { int32_t id; float duration; } states[] = {
        {kWander, 1.0f}, {kPursuit, 0.25f}, {kEvasion, 0.25f}, {kFire, 3.0f}, {kMelee, 3.0f},
        {kDeath, 4.0f}, {kUnused5, 1.0f}, {kUnused6, 1.0f}, {kUnused7, 1.0f},
    };
    for (const auto& state : states)
        AddState(state.id, state.duration);
}

AI_Entity::~AI_Entity()
{
    // The link is cleared only while the node still points at this entity, so a node already
    // rebound elsewhere keeps its new owner.
    if (m_object && m_object->GetAIEntity() == this)
        m_object->SetAIEntity(nullptr);
}

CPPtr<SimpleVehicle> AI_Entity::BuildVehicle(float speed, const Vec3& position, const Vec3& forward)
{
    CPPtr<SimpleVehicle> vehicle(new SimpleVehicle);   // reset: the library's defaults
    // The vehicle starts at rest; maximum speed and maximum force share one value.
    vehicle->setSpeed(0.0f);
    vehicle->setMaxSpeed(speed);
    vehicle->setMaxForce(speed);
    vehicle->setPosition(position);
    vehicle->setForward(forward);
    return vehicle;
}

void AI_Entity::ApplyType(const SPAIType& type)
{
    m_life = type.life;
    m_maxLife = type.life;
    m_values = type;
    // The copy's reserved flag is cleared whatever the type carries.
    m_values.reserved = false;
    m_pursuitVariant = 0.0f;
    // Only melee-capable types draw a variant, 1.0 on an even draw; all other types keep 0.0.
    if (type.canMelee)
        m_pursuitVariant = Rand() % 2 == 0 ? 1.0f : 0.0f;
    m_vehicle = BuildVehicle(type.speed, m_position, m_referenceDirection);
    if (type.sounds)
        CopySoundMap(*type.sounds, m_sounds);
}

void AI_Entity::SetGameObject(CPPtr<CPGameObject> object)
{
    // The old node is released only if it differs from the new one and still points here, so
    // rebinding the same node keeps its link.
    if (m_object && m_object != object && m_object->GetAIEntity() == this)
        m_object->SetAIEntity(nullptr);
    m_object = object;
    if (!object)
        return;
    object->SetAIEntity(this);

    // The controller is requested and turning is stopped before SetupBody, so the body is set up
    // without leftover spin.
    if (CPPhysicData* data = CPPhysicData::For(object.Get())) {
        data->SetControllerRequest(true);
        if (CPPhysicsBody* body = data->GetRigidBody())
            body->SetAngularMomentum(Vec3::zero);
        data->SetupBody();
        CPPhysics* physics = CPPhysics::GetInstance();
        if (CPPhysicsWorld* world = physics ? physics->GetWorld() : nullptr; world && data->GetRigidBody()) {
            // The material is registered with the world first, then every shape's geometry takes
            // its index, and the bounding info is refreshed last.
            world->SetMaterial(kEnemyMaterial, kEnemyFriction, kEnemyRestitution);
            for (size_t i = 0; i < data->GetDesc().shapes.size(); ++i)
                if (CPPhysicsGeometry* geometry = data->GetGeometry(i))
                    geometry->SetMaterialIndex(kEnemyMaterial);
            data->GetRigidBody()->UpdateBoundingInfo();   // the shape takes the material
        }
    }

    if (m_vehicle) {
        const Vec3& half = object->GetBounds().GetHalfSize();
        // Example: half extents (0.5, 0.4, 1.0) give a radius of 1.0.
        m_vehicle->setRadius(std::max(half.x, std::max(half.y, half.z)));
    }

    CPPtr<CPGameObject> smoke;
    CPRenderObjectLoader::CreateParticleSystem(smoke, {"smoke"}, kSmokeTimeStep);
    m_smoke = smoke;
}

CPPtr<AI_Entity> AI_Entity::Spawn(float x, float y)
{
    CPPtr<AI_Entity> entity(new AI_Entity(m_typeName, m_position, m_referenceDirection));
    const CPGameData* gameData = CPGameData::GetInstance();
    // Life is scaled by the game's coefficient, or by 1.0 without game data. Example: a life of 40
    // with a coefficient of 1.5 gives 60, and the maximum life becomes 60 too.
    entity->m_life = m_life * (gameData ? gameData->GetCoefficients().enemyLife : 1.0f);
    entity->m_maxLife = entity->m_life;
    entity->m_values = m_values;
    // The vehicle starts at the prototype's position; UpdateState moves it to the node's position
    // on the first working tick.
    entity->m_vehicle = BuildVehicle(m_values.speed, m_position, m_referenceDirection);

    CPPtr<CPGameObject> object(new CPGameObject(m_typeName));
    if (m_object)
        object->CopyFrom(m_object);
    object->SetPosition(Vec3(x, y, m_values.height));
    object->UpdateMatrices();
    if (CPPhysics* physics = CPPhysics::GetInstance()) {
        physics->AddObject(object);
        physics->CreateBodyFor(object, true);
    }
    if (CPLevel* level = CPLevel::GetInstance())
        level->AddEnemyObject(object);
    // The node is bound only after its physics body exists, so SetGameObject's body setup and
    // material assignment find the body.
    entity->SetGameObject(object);
    CopySoundMap(m_sounds, entity->m_sounds);
    return entity;
}

CPPtr<CPGameObject> AI_Entity::PlayerObject()
{
    CPLevel* level = CPLevel::GetInstance();
    CPPtr<CPPlayer> player = level ? level->GetPlayer() : CPPtr<CPPlayer>();
    return CPPtr<CPGameObject>(player.Get());
}

SimpleVehicle* AI_Entity::PlayerProxy()
{
    AI_Task* task = AI_Task::GetInstance();
    return task ? task->GetPlayerVehicle().Get() : nullptr;
}

float AI_Entity::MeleeReach() const
{
    // The reach is the length of the first weapon point. Example: melee1 at 2.4 and melee2 at 1.8
    // with two melee attacks gives 1.8.
    float reach = m_values.melee1.firstPoint.length();
    if (m_values.meleeCount > 1)
        reach = std::min(reach, m_values.melee2.firstPoint.length());
    return reach;
}

SPAIPerception AI_Entity::Perceive() const
{
    SPAIPerception seen;
    const CPPtr<CPGameObject> player = PlayerObject();
    if (!m_object || !player)
        return seen;                             // nobody to see: distance 0, hidden, out of reach
    const Vec3 from = m_object->GetPosition();
    const Vec3 offset = player->GetPosition() - from;
    seen.distance = offset.length();
    // The sight ray is cast only for a positive distance, so a player at the same position counts
    // as hidden.
    if (CPLevel* level = CPLevel::GetInstance(); level && seen.distance > 0.0f) {
        SPLevelQuery query;
        query.ignored = m_object;
        query.start = from;
        query.direction = offset / seen.distance;
        query.length = seen.distance;
        // The player is visible only when it is the first thing the ray hits.
        seen.inSight = level->CrossRay(query, true) && query.hitOwner == player;
    }
    seen.inReach = m_values.canMelee && kReachFactor * seen.distance <= MeleeReach();
    return seen;
}

void AI_Entity::OnStateEnd()
{
    // A dead entity keeps its state; the death state is never left.
    if (m_life <= 0.0f)
        return;
    const int32_t current = GetCurrentStateId();
    // A negative id means no decision has been made yet, so the first decision always enters
    // pursuit.
    if (current < 0) {
        EnterState(kPursuit);
        return;
    }
    const SPAIPerception seen = Perceive();
    const float d = seen.distance;
    // Evasion applies only to types that cannot strike, and striking applies only to melee types.
    const bool evades = !m_values.canMelee && d < m_values.evadeRange;
    const bool strikes = m_values.canMelee && seen.inReach;
    int32_t next = current;
    switch (current) {
    case kWander:
    case kEvasion:
        // Leaving the despawn range marks the entity vanished, so Die reports it as invisible
        // rather than as killed.
        if (d > m_values.despawnRange) {
            next = kDeath;
            m_vanished = true;
        } else {
            next = kPursuit;
        }
        break;
    case kPursuit:
        if (d > m_values.despawnRange) {
            next = kDeath;
            m_vanished = true;
        } else if (evades) {
            next = kEvasion;
        } else if (strikes) {
            next = kMelee;
        } else if (m_values.canFire && d + kFireMargin < m_values.fireRange && seen.inSight) {
            next = kFire;
            // The timer is reset because pursuit reuses it for its stuck test.
            m_timer = 0.0f;
        } else {
            next = kPursuit;
        }
        break;
    case kFire:
    case kUnused5:
        if (evades)
            next = kEvasion;
        else if (strikes)
            next = kMelee;
        else if (d < m_values.fireRange && seen.inSight)
            next = kFire;
        else if (d == m_values.fireRange && seen.inSight)
            next = current;
        else
            next = kPursuit;
        break;
    case kMelee:
    case kUnused6:
        // Melee continues while the player stays in reach; otherwise the entity shoots if it can,
        // and pursues if not.
        next = seen.inReach ? kMelee : (m_values.canFire ? kFire : kPursuit);
        break;
    default:                                     // death and 7 are kept
        break;
    }
    // On any change the vehicle stops and the sound is re-armed, so the new state's sound plays
    // once.
    if (next != current) {
        if (m_vehicle)
            m_vehicle->setSpeed(0.0f);
        m_soundPlayed = false;
    }
    EnterState(next);
}

const char* AI_Entity::StateName(int32_t id)
{
    switch (id) {
    case kWander: return "wander";
    case kPursuit: return "pursuit";
    case kFire: return "fire";
    case kMelee: return "melee";
    case kDeath: return "death";
    case kEvasion: return "evasion";
    // The unused states and a negative id give an empty name.
    default: return "";
    }
}

void AI_Entity::DumpInfo() const
{
    // "dead" reports the finished flag, which Die sets.
    GetLog().Printf(EPLogLevel::Report, EPLogTag::AI, "name: %s\nposition: %f, %f, %f\nlife: %f\ndead: %s\nfalling: %s\n", m_typeName.c_str(),
                    m_position.x, m_position.y, m_position.z, m_life, m_finished ? "yes" : "no",
                    m_falling ? "yes" : "no");
    GetLog().Printf(EPLogLevel::Report, EPLogTag::AI, "state: %s\n", StateName(GetCurrentStateId()));
}
