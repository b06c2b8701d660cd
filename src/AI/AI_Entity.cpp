#include "AI/AI_Entity.h"

#include "Render/PRenderObjectLoader.h"
#include "base/PLog.h"
#include "core/PRandom.h"
#include "game/data/PGameData.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "platform/physics/PPhysicsBody.h"
#include "world/PLevel.h"

#include <algorithm>

namespace {

constexpr float kSmokeTimeStep = 0.05f;          // one puff of the enemy's smoke every 0.05 s

} // namespace

AI_Entity::AI_Entity(const std::string& type, const Vec3& position, const Vec3& referenceDirection)
    : m_position(position), m_previousPosition(position), m_typeName(type)
{
    Vec3 direction = referenceDirection;
    direction.z = 0.0f;
    m_referenceDirection = direction.normalize();
}

AI_Entity::~AI_Entity()
{
    if (m_object && m_object->GetAIEntity() == this)
        m_object->SetAIEntity(nullptr);
}

CPPtr<SimpleVehicle> AI_Entity::BuildVehicle(float speed, const Vec3& position, const Vec3& forward)
{
    CPPtr<SimpleVehicle> vehicle(new SimpleVehicle);   // reset: the library's defaults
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
    m_values.reserved = false;
    m_pursuitVariant = 0.0f;
    if (type.canMelee)
        m_pursuitVariant = Rand() % 2 == 0 ? 1.0f : 0.0f;
    m_vehicle = BuildVehicle(type.speed, m_position, m_referenceDirection);
    if (type.sounds)
        CopySoundMap(*type.sounds, m_sounds);
}

void AI_Entity::SetGameObject(CPPtr<CPGameObject> object)
{
    if (m_object && m_object != object && m_object->GetAIEntity() == this)
        m_object->SetAIEntity(nullptr);
    m_object = object;
    if (!object)
        return;
    object->SetAIEntity(this);

    if (CPPhysicData* data = CPPhysicData::For(object.Get())) {
        data->SetControllerRequest(true);
        if (CPPhysicsBody* body = data->GetRigidBody())
            body->SetAngularMomentum(Vec3::zero);
        data->SetupBody();
    }

    if (m_vehicle) {
        const Vec3& half = object->GetBounds().GetHalfSize();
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
    entity->m_life = m_life * (gameData ? gameData->GetCoefficients().enemyLife : 1.0f);
    entity->m_maxLife = entity->m_life;
    entity->m_values = m_values;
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
    entity->SetGameObject(object);
    CopySoundMap(m_sounds, entity->m_sounds);
    return entity;
}

void AI_Entity::DumpInfo() const
{
    const Vec3 at = m_object ? m_object->GetPosition() : m_position;
    GetLog().Printf(0, "AI_Entity %s: life %.1f of %.1f at (%.2f, %.2f, %.2f)%s%s", m_typeName.c_str(), m_life,
                    m_maxLife, at.x, at.y, at.z, m_finished ? ", dead" : "", m_remove ? ", leaving" : "");
}
