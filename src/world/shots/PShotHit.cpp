// PShotHit.cpp - query by side, hit directions and the push of a hit body.
#include "world/shots/PShotHit.h"

#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "world/shots/PShotRandom.h"
#include "world/level/PLevel.h"

bool CPShotHit::Cross(CPLevel& level, SPLevelQuery& query, bool playerShot, bool withEnemies)
{
    query.hitPlane = D3DXPLANE();
    // withEnemies is read only on the enemy side. A player's shot ignores it.
    return playerShot ? level.CrossSegment(query) : level.CrossRay(query, withEnemies);
}

Vec3 CPShotHit::FaceNormal(const SPLevelQuery& query)
{
    const Vec3 normal(query.hitPlane.a, query.hitPlane.b, query.hitPlane.c);
    // A zero plane means the query reported no face, so the normal falls back to pointing back
    // along the travel direction.
    if (normal == Vec3::zero)
        return -query.direction.normalize();
    return normal.normalize();
}

Vec3 CPShotHit::DamageDirection(const SPLevelQuery& query)
{
    const Vec3 normal = FaceNormal(query);
    // For example, a normal (0.6, 0, 0.8) lays flat to (0.6, 0, 0) and normalises to (1, 0, 0).
    return Vec3(normal.x, normal.y, 0.0f).normalize();
}

bool CPShotHit::Push(CPGameObject* node, const Vec3& impulse, const Vec3& point)
{
    // Push looks up existing data with Of, where Enter and Throw use For.
    CPPhysicData* data = CPPhysicData::Of(node);
    CPPhysicsBody* body = data ? data->GetRigidBody() : nullptr;
    if (!body)
        return false;
    body->ApplyImpulse(impulse, point);
    return true;
}

namespace {
// The data's body built (when it has none) and the node registered with the physics world.
void Join(CPGameObject* node, CPPhysicData& data)
{
    // Enable comes before AddObject. Without a physics instance the data is still enabled and
    // Enter and Throw still answer true.
    data.Enable();
    if (CPPhysics* physics = CPPhysics::GetInstance())
        physics->AddObject(node);
}
}   // namespace

bool CPShotHit::Enter(CPGameObject* node)
{
    CPPhysicData* data = CPPhysicData::For(node);
    if (!data)
        return false;
    Join(node, *data);
    return true;
}

bool CPShotHit::Throw(CPGameObject* node, const Vec3& impulse, const Vec3& at)
{
    CPPhysicData* data = CPPhysicData::For(node);
    if (!data)
        return false;
    Join(node, *data);
    // Each axis gets its own draw, in x, y, z order, so the point lies in a box of half-size 0.1
    // around at. Push's answer is not checked, so Throw answers true even without a rigid body.
    const float ox = CPShotRandom::Uniform(-0.1f, 0.1f);
    const float oy = CPShotRandom::Uniform(-0.1f, 0.1f);
    const float oz = CPShotRandom::Uniform(-0.1f, 0.1f);
    Push(node, impulse, at + Vec3(ox, oy, oz));
    return true;
}

void CPShotHit::PutAway(CPGameObject* node)
{
    CPPhysicData* data = CPPhysicData::Of(node);
    // Without physic data nothing is disabled and nothing is removed from the physics world.
    if (!data)
        return;
    data->Disable();
    if (CPPhysics* physics = CPPhysics::GetInstance())
        physics->RemoveObject(node);
}
