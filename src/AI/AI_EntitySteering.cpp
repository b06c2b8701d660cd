// Wander, pursuit, evasion and the lateral push around obstacles. The steering force handed to
// the vehicle is always flat: its vertical part is dropped.
#include "AI/AI_Entity.h"

#include "core/PRandom.h"
#include "world/level/PLevel.h"
#include "world/level/PObjectVisitor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kAvoidWeight = 2.0f;             // the avoidance counts twice

// An entity works every second frame, so the vehicle's step spans two frames' time: stepping it
// by one frame's delta would turn it at half its rate, and the body, moving every frame, would
// then circle a target it means to reach.
constexpr float kFramesPerTick = 2.0f;

// A pick's hit lies on a box, so never nearer than the box; rounding in the box test is a few
// parts in ten million of the coordinates, and objects are left unpicked only beyond far more.
constexpr float kReachMargin = 0.01f;
constexpr float kReachMarginPerUnit = 1e-4f;

float Random01() { return float(Rand()) / float(kRandMax); }

Vec3 Flat(const Vec3& steer, const Vec3& avoid)
{
    return Vec3(steer.x + kAvoidWeight * avoid.x, steer.y + kAvoidWeight * avoid.y, 0.0f);
}

// The obstacle test's segment: from origin, as far as lookahead, never hitting the car.
struct SPLookahead {
    Vec3                       origin;
    float                      lookahead;
    const CPPtr<CPGameObject>& player;
};

// An object within the lookahead: the direction to its centre, the nearest its boxes come to
// the origin, and its place in the level's answer.
struct SPAhead {
    CPGameObject* object;                        // held by the level
    Vec3          direction;
    float         reach;
    size_t        place;
};

// The nearest hit so far.
struct SPObstacleHit {
    CPGameObject* object = nullptr;
    float         t = 0.0f;
    Vec3          normal;
    size_t        place = 0;
};

// The nearest any box of the node's subtree comes to the point: no pick from there hits the
// node sooner. Every node with boxes counts with its own bounds, which hold its boxes as last
// placed (a parent's merged bounds can lag behind a child turned since).
float NearestReach(const CPGameObject& node, const Vec3& from)
{
    float reach = node.GetCollisionBoxes().empty() ? HUGE_VALF : std::sqrt(node.GetCollisionBounds().DistanceSquared(from));
    for (const CPPtr<CPGameObject>& child : node.GetChildren())
        reach = std::min(reach, NearestReach(*child, from));
    return reach;
}

// Keeps, of what the level hands over, the objects the test may pick: pickable, not "land", the
// car or own, their centres within the lookahead but not at the origin; each with its place in
// the level's order.
class CPObjectsAhead final : public IPObjectVisitor {
public:
    CPObjectsAhead(const SPLookahead& look, const CPGameObject* own, std::vector<SPAhead>& ahead)
        : m_look(look), m_own(own), m_ahead(ahead)
    {
    }

    void Visit(CPGameObject& object) override
    {
        ++m_place;
        if (&object == m_own || &object == m_look.player.Get() || !object.HasCollision())
            return;
        const Vec3 v = object.GetPosition() - m_look.origin;
        const float distance = v.length();
        if (!(distance < m_look.lookahead) || distance <= 0.0f || object.GetName() == "land")
            return;
        m_ahead.push_back(SPAhead{&object, v / distance, NearestReach(object, m_look.origin), m_place});
    }

private:
    const SPLookahead&    m_look;
    const CPGameObject*   m_own;
    std::vector<SPAhead>& m_ahead;
    size_t                m_place = 0;
};

// Picks the object along its direction; a hit beyond the origin that is nearer than the best
// so far (or as near and earlier in the answer) becomes the best. True when it did.
bool PickAhead(const SPAhead& object, const SPLookahead& look, SPObstacleHit& best, bool haveBest)
{
    SPLevelQuery query;
    query.ignored = look.player;
    query.start = look.origin;
    query.direction = object.direction;
    query.length = look.lookahead;
    if (!object.object->Pick(query) || !(query.length > 0.0f))
        return false;
    if (haveBest && !(query.length < best.t || (query.length == best.t && object.place < best.place)))
        return false;
    best.object = object.object;
    best.t = query.length;
    best.normal = Vec3(query.hitPlane.a, query.hitPlane.b, query.hitPlane.c).normalize();
    best.place = object.place;
    return true;
}

// The nearest hit among the objects ahead, ties to the earlier one: what picking them all in
// order finds. In a crowd most of them cannot win: the one whose boxes come nearest is picked
// first, and an object whose boxes all lie beyond the best hit so far (by more than rounding)
// is not picked at all.
bool FindNearest(const std::vector<SPAhead>& ahead, const SPLookahead& look, SPObstacleHit& best)
{
    if (ahead.empty())
        return false;
    const auto first = std::min_element(ahead.begin(), ahead.end(),
                                        [](const SPAhead& a, const SPAhead& b) { return a.reach < b.reach; });
    bool found = PickAhead(*first, look, best, false);
    const float margin = kReachMargin + kReachMarginPerUnit * (std::fabs(look.origin.x) + std::fabs(look.origin.y) +
                                                               std::fabs(look.origin.z) + look.lookahead);
    for (auto object = ahead.begin(); object != ahead.end(); ++object) {
        if (object == first || (found && object->reach - margin > best.t))
            continue;
        if (PickAhead(*object, look, best, found))
            found = true;
    }
    return found;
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
    const CPPtr<CPGameObject> player = PlayerObject();
    const SPLookahead look{origin, lookahead, player};
    static thread_local std::vector<SPAhead> ahead;   // kept between calls: no allocation per call
    ahead.clear();
    CPObjectsAhead gather(look, own.Get(), ahead);
    level->VisitObjectsInRadius(origin, lookahead, gather);
    SPObstacleHit hit;
    if (!FindNearest(ahead, look, hit) || hit.t >= lookahead)
        return Vec3::zero;
    const CPPtr<CPGameObject> nearest(hit.object);
    const Vec3& normal = hit.normal;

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
