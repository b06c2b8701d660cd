// Wander, pursuit, evasion and the lateral push around obstacles. The steering force handed to
// the vehicle is always flat: its vertical part is dropped.
#include "AI/AI_Entity.h"

#include "core/PRandom.h"
#include "world/PLevel.h"

namespace {

constexpr float kAvoidWeight = 2.0f;             // the avoidance counts twice

// An entity works every second frame, so the vehicle's step spans two frames' time: stepping it
// by one frame's delta would turn it at half its rate, and the body, moving every frame, would
// then circle a target it means to reach.
constexpr float kFramesPerTick = 2.0f;

float Random01() { return float(Rand()) / float(kRandMax); }

Vec3 Flat(const Vec3& steer, const Vec3& avoid)
{
    return Vec3(steer.x + kAvoidWeight * avoid.x, steer.y + kAvoidWeight * avoid.y, 0.0f);
}

} // namespace

Vec3 AI_Entity::AvoidObstacles(const SimpleVehicle& vehicle, float factor, float height,
                               const CPPtr<CPGameObject>& own)
{
    CPLevel* level = CPLevel::GetInstance();
    const float lookahead = vehicle.speed() * factor;
    if (!level || lookahead <= 0.0f)
        return Vec3::zero;                       // standing: nothing ahead to avoid
    const Vec3 origin(vehicle.position().x, vehicle.position().y, height);
    CPObjectList near;
    level->GetObjectsInRadius(&origin, lookahead, &near);
    const CPPtr<CPGameObject> player = PlayerObject();

    CPPtr<CPGameObject> nearest;
    float nearestT = lookahead;
    Vec3 normal;
    bool found = false;
    for (const CPPtr<CPGameObject>& object : near) {
        if (object == own || !object->HasCollision() || object->GetName() == "land" || object == player)
            continue;
        const Vec3 v = object->GetPosition() - origin;
        const float distance = v.length();
        if (!(distance < lookahead) || distance <= 0.0f)
            continue;
        SPLevelQuery query;
        query.ignored = player;
        query.start = origin;
        query.direction = v / distance;
        query.length = lookahead;
        if (!object->Pick(query) || !(query.length > 0.0f))
            continue;
        if (!found || query.length < nearestT) {
            found = true;
            nearest = object;
            nearestT = query.length;
            normal = Vec3(query.hitPlane.a, query.hitPlane.b, query.hitPlane.c).normalize();
        }
    }
    if (!found || nearestT >= lookahead)
        return Vec3::zero;

    Vec3 direction;
    const SimpleVehicle* proxy = PlayerProxy();
    const Vec3 toProxy = proxy ? proxy->position() - vehicle.position() : Vec3::zero;
    SPLevelQuery ray;
    ray.ignored = own;
    ray.start = vehicle.position();
    ray.direction = toProxy.normalize();
    ray.length = toProxy.length();
    if (ray.length > 0.0f && level->CrossRay(ray, true) && ray.hitOwner == nearest) {
        const Vec3 u = nearest->GetPosition() - vehicle.position();
        const Vec3 e = toProxy.normalize();
        direction = -(u - e * u.dot(e));
        direction = direction.normalize();
    } else {
        direction = (vehicle.position() - nearest->GetPosition()).normalize() + normal;
        direction.z = 0.0f;
        direction = direction.normalize();
    }
    return direction * (vehicle.maxForce() + vehicle.radius());
}

void AI_Entity::Wander(float dt)
{
    if (!m_vehicle)
        return;
    const Vec3 avoid = AvoidObstacles(*m_vehicle, kLookaheadFactor, m_values.height, m_object);
    // The library's random walk: side, then up, each by (2r - 1) x 12 dt within [-1, 1].
    const Vec3 w = m_vehicle->steerForWander(dt * kFramesPerTick, Random01);
    m_vehicle->applySteeringForce(Flat(w, avoid), dt * kFramesPerTick);
}

void AI_Entity::Pursue(float dt)
{
    const SimpleVehicle* proxy = PlayerProxy();
    if (!m_vehicle || !proxy)
        return;
    const Vec3 avoid = AvoidObstacles(*m_vehicle, kLookaheadFactor, m_values.height, m_object);
    // Prediction 0: the enemy seeks where the car is now. Standing on the car's position there
    // is nothing to seek.
    const Vec3 steer = m_vehicle->position().distance(proxy->position()) > 0.0f
                           ? m_vehicle->steerForPursuit(*proxy, 0.0f)
                           : Vec3::zero;
    m_vehicle->applySteeringForce(Flat(steer, avoid), dt * kFramesPerTick);
}

void AI_Entity::Evade(float dt)
{
    const SimpleVehicle* proxy = PlayerProxy();
    if (!m_vehicle || !proxy)
        return;
    const Vec3 avoid = AvoidObstacles(*m_vehicle, kLookaheadFactor, m_values.height, m_object);
    const float proxySpeed = proxy->speed();
    float t = proxySpeed != 0.0f ? (proxy->position() - m_vehicle->position()).length() / proxySpeed : 1.0f;
    if (t > 1.0f)
        t = 1.0f;
    const Vec3 steer = m_vehicle->steerForFlee(proxy->predictFuturePosition(t));
    m_vehicle->applySteeringForce(Flat(steer, avoid), dt * kFramesPerTick);
}
