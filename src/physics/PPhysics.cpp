/*
 * Runs the level's physics simulation. Init builds a world with fixed pools, gravity, the terrain
 * material, the ramming callback and the terrain meshes queued by AddStaticMesh. Each Execute
 * accumulates scaled frame time, advances the world in fixed steps, frees parked bodies whose
 * countdown ran out, and copies moved rigid bodies back into registered nodes. CreateBodyFor and
 * BuildBody fill a node's CPPhysicData through AttachBody; RemoveBody parks a body and queues it
 * for a delayed free. All handles are tied to the world serial, so Clear invalidates them at once.
 */
#include "physics/PPhysics.h"

#include "Render/objects/PRenderObject.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "physics/PPlayerCar.h"
#include "scene/PGameObject.h"

#include <cmath>

namespace {

const float kGravityZ = -25.8f;
const float kRamDamageSpeed = 15.0f;             // above it the damage grows with the speed
const float kRamWeakSpeed = 5.0f;                // above it a fixed weak hit
const float kRamWeakDamage = 6.0f;
// A squared speed below this counts as zero, which skips the square root for a car at rest.
const float kMinSpeedSquared = 0.000001f;

// The array is indexed by Pool, so its order must match the enum.
const char* const kPoolNames[CPPhysics::kPoolCount] = {
    "rigid bodies", "animated bodies", "rigid particles", "geometries", "controllers",
};

CPGameObject* ObjectOf(const CPPhysicsBody* body)
{
    // The user data is the object handle set by CreateBodyFor. A dead handle, or one that is not a
    // game object, gives null.
    return body ? dynamic_cast<CPGameObject*>(IPMMObject::FromHandle(body->GetUserData())) : nullptr;
}

// Row vector by the matrix: x' = x m11 + y m21 + z m31 + m41, and so on.
Vec3 Place(const SPVertex& v, const D3DXMATRIX& m)
{
    return Vec3(v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
                v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43);
}

// A shape's frame in its body: turned by the conjugate of its quaternion, moved to its centre.
D3DXMATRIX ShapeFrame(const SPShapeRecord& shape)
{
    // Negating x, y and z gives the conjugate. Normalising afterwards keeps the matrix a pure
    // rotation even when the record is slightly off unit length.
    D3DXQUATERNION q(-shape.rotation[0], -shape.rotation[1], -shape.rotation[2], shape.rotation[3]);
    D3DXQuaternionNormalize(&q, &q);
    D3DXMATRIX frame;
    D3DXMatrixRotationQuaternion(&frame, &q);
    frame._41 = shape.position[0];
    frame._42 = shape.position[1];
    frame._43 = shape.position[2];
    return frame;
}

}   // namespace

SPPhysicsSizes CPPhysics::LevelSizes()
{
    SPPhysicsSizes s;
    // These pool limits are the same for every level. When a pool is exhausted, the matching
    // Create or Add call returns null, and callers report it through ReportPoolUsedUp.
    s.rigidBodiesCount = 500;
    s.animatedBodiesCount = 1000;
    s.rigidParticleCount = 500;
    s.controllersCount = 50;
    s.overlappedPairsCount = 2500;
    s.geometriesCount = 5000;
    s.constraintsCount = 150;
    s.constraintSetsCount = 150;
    s.constraintBufferSize = 10;
    s.sensorsCount = 100;
    s.terrainNodesStartCount = 200;
    s.terrainNodesGrowByCount = -1;
    return s;
}

CPPhysics::CPPhysics() = default;

CPPhysics::~CPPhysics()
{
    Clear();
}

bool CPPhysics::IsTimerStopped()
{
    const CPGlobalTimer* timer = CPGlobalTimer::GetInstance();
    return timer && timer->IsStopped();
}

bool CPPhysics::Init(const CPAabb* levelBox, int count1, int count2, int count3)
{
    // Clearing a live world empties the terrain queue: the meshes queued for this world are
    // kept aside meanwhile.
    std::vector<CPPtr<CPRenderObject>> queued = std::move(m_staticMeshes);
    Clear();
    m_staticMeshes = std::move(queued);
    m_world = std::make_unique<CPPhysicsWorld>(LevelSizes(), Vec3(0.0f, 0.0f, kGravityZ));
    m_world->SetMaterial(kTerrainMaterial, 1.0f, 1.0f);
    // The lambda captures this; the destructor's Clear destroys the world before the task goes
    // away.
    m_world->SetCollisionCallback([this](const SPPhysicsContact& contact) { OnCollision(contact); });
    m_world->SetCollisionResponse(kBodyCollisionId, kBodyCollisionId, CPPhysicsWorld::kResponseImpulseCallback);
    // Pool reports are per world, so each new level may log each exhausted pool once again.
    for (bool& reported : m_poolReported)
        reported = false;
    // This consumes the queue, so meshes added after Init wait for the next Init.
    BuildTerrainMesh();
    return true;
}

void CPPhysics::AddStaticMesh(const CPPtr<CPRenderObject>& mesh)
{
    if (mesh)
        m_staticMeshes.push_back(mesh);
}

void CPPhysics::BuildTerrainMesh()
{
    // Counting first lets the combined vertex array be reserved once.
    size_t vertexTotal = 0;
    for (const auto& mesh : m_staticMeshes)
        vertexTotal += mesh->GetSourceVertices().size();
    std::vector<Vec3> vertices;
    std::vector<SPTerrainTriangle> triangles;
    vertices.reserve(vertexTotal);
    for (size_t m = 0; m < m_staticMeshes.size(); ++m) {
        const CPRenderObject& mesh = *m_staticMeshes[m];
        const D3DXMATRIX& world = mesh.GetWorldMatrix();
        // All meshes share one vertex array, so each mesh's indices are offset by the number of
        // vertices before it. Example: meshes with 10 and 6 vertices get bases 0 and 10, so index
        // 3 of the second mesh becomes 13.
        const int32_t base = int32_t(vertices.size());
        const std::vector<SPVertex>& source = mesh.GetSourceVertices();
        for (const SPVertex& v : source)
            vertices.push_back(Place(v, world));
        const std::vector<uint16_t>& indices = mesh.GetIndices();
        // Only whole triangles are read. Example: 8 indices give triangles at t = 0 and t = 3, and
        // the last two indices are ignored.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            SPTerrainTriangle triangle;
            triangle.materialId = kTerrainMaterial;
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                // Each index is checked against its own mesh's vertex count, not the combined
                // array, so a bad index cannot reach a neighbouring mesh's vertices.
                inside = inside && indices[t + size_t(i)] < source.size();
                triangle.indices[i] = base + int32_t(indices[t + size_t(i)]);
            }
            if (!inside) {
                GetLog().Printf(EPLogLevel::Error, EPLogTag::Physics, "PHYSICS: terrain mesh %d, triangle %d names a vertex past its %d; dropped",
                                int(m), int(t / 3), int(source.size()));
                continue;
            }
            triangles.push_back(triangle);
        }
    }
    // An empty queue passes zero counts, which gives an empty terrain.
    m_world->SetTerrainMesh(vertices.data(), int(vertices.size()), triangles.data(), int(triangles.size()));
    m_staticMeshes.clear();
}

void CPPhysics::Clear()
{
    m_staticMeshes.clear();
    if (!m_world)
        return;
    m_delayedFree.clear();                       // the world frees its bodies itself
    m_world.reset();                             // every handle outside now reads as none
    // Registered handles belong to the old level, so they go with the world.
    m_registered.clear();
}

void CPPhysics::Stop()
{
    Clear();
    IPTask::Stop();
}

bool CPPhysics::RanOutOfMemory() const
{
    return m_world && m_world->IsDamaged();
}

void CPPhysics::Execute()
{
    // While the timer is stopped, time does not accumulate either, so resuming does not replay the
    // pause in steps.
    if (IsTimerStopped() || RanOutOfMemory())
        return;
    // Example: a 1/60 s frame adds 0.025 s, which is 3.75 steps of 1/150 s. Three steps run, and
    // 0.005 s carries over to the next frame.
    m_accumulator += kTimeScale * g_frameDelta;
    // The negated comparison also returns when the accumulator is NaN.
    if (!(m_accumulator > 0.0f))
        return;
    while (m_accumulator >= kStep) {
        if (m_world)
            m_world->Advance(kStep);
        m_accumulator -= kStep;
    }
    if (RanOutOfMemory())
        return;                                  // the level ends (CPLevel::Update)
    FreeDueBodies();
    SyncObjects();
}

void CPPhysics::FreeDueBodies()
{
    for (auto it = m_delayedFree.begin(); it != m_delayedFree.end();) {
        // The decrement comes first. A body queued with countdown 4 reaches -1 on its fifth call,
        // so it is freed in the fifth processed frame.
        if (--it->countdown < 0) {
            // Without a world the entry is just dropped, since the world has already taken its
            // bodies with it.
            if (m_world)
                m_world->FreeBody(it->body);
            it = m_delayedFree.erase(it);
        } else {
            ++it;
        }
    }
}

bool CPPhysics::IsRegistered(const CPGameObject* object) const
{
    return object && m_registered.count(object->GetHandle()) != 0;
}

namespace {

bool SamePose(const CPGameObject& object, const Vec3& position, const D3DXQUATERNION& orientation)
{
    const Vec3& p = object.GetPosition();
    const D3DXQUATERNION& q = object.GetRotation();
    // Exact comparison works because the node's pose was copied from these same body values. Any
    // change, however small, counts as movement.
    return p.x == position.x && p.y == position.y && p.z == position.z && q.x == orientation.x &&
           q.y == orientation.y && q.z == orientation.z && q.w == orientation.w;
}

// True when the node or any node below it waits for UpdateMatrices.
bool SubtreeStale(const CPGameObject& object)
{
    // The walk is recursive and stops at the first dirty node it finds.
    if (object.IsDirty())
        return true;
    for (const CPPtr<CPGameObject>& child : object.GetChildren())
        if (SubtreeStale(*child))
            return true;
    return false;
}

} // namespace

void CPPhysics::SyncObjects()
{
    for (auto it = m_registered.begin(); it != m_registered.end();) {
        // Only game objects are registered (AddObject) and handles are never reused: a live
        // handle is the same game object.
        CPGameObject* object = static_cast<CPGameObject*>(IPMMObject::FromHandle(*it));
        if (!object) {
            it = m_registered.erase(it);         // destroyed while registered
            continue;
        }
        // The iterator advances before the body checks, so the erase above is the loop's only
        // removal.
        ++it;
        CPPhysicData* data = CPPhysicData::Of(object);
        // Only rigid bodies drive their nodes; animated bodies and objects without data are
        // skipped.
        CPPhysicsBody* body = data ? data->GetRigidBody() : nullptr;
        if (!body)
            continue;
        const Vec3 position = body->GetPos();
        const D3DXQUATERNION orientation = body->GetRotationQ();
        // A body that did not move (asleep, resting, or stepped zero times) leaves its node as
        // it is: rebuilding would give the same matrices, boxes and bounds. A node changed by
        // someone else since (its pose, or a stale node below it) is rebuilt as always.
        if (SamePose(*object, position, orientation) && !SubtreeStale(*object))
            continue;
        object->SetPosition(position);
        object->SetRotation(orientation);
        object->UpdateMatrices();
    }
}

void CPPhysics::ReportPoolUsedUp(Pool pool)
{
    if (m_poolReported[pool] || RanOutOfMemory())
        return;
    m_poolReported[pool] = true;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Physics, "PHYSICS: no more %s in this level; objects go without a body", kPoolNames[pool]);
}

void CPPhysics::CreateBodyFor(CPGameObject* object, bool active)
{
    CPPhysicData* data = CPPhysicData::For(object);
    if (!data)
        return;
    BuildBody(data, object->GetPosition(), object->GetRotation(), active);
    // The rigid body is preferred when both could be read. Its user data links contacts back to
    // this object for OnCollision.
    if (CPPhysicsBody* body = data->GetRigidBody() ? data->GetRigidBody() : data->GetAnimatedBody())
        body->SetUserData(object->GetHandle());
}

bool CPPhysics::BuildShapes(CPPhysicData* data, CPPhysicsBody* body, bool animated,
                            std::vector<CPPhysicsGeometry*>& geometries)
{
    for (const SPShapeRecord& shape : data->GetDesc().shapes) {
        CPPhysicsGeometry* geometry = nullptr;
        // Kinds 0 (box) and 1 (cylinder) get a geometry. Any other kind pushes null, which keeps
        // one entry per shape record, so GetGeometry's index matches the record's.
        if (shape.kind == 0 || shape.kind == 1) {
            geometry = body->AddGeometry();
            if (!geometry) {
                ReportPoolUsedUp(kPoolGeometries);
                // The geometries already added stay on the body; BuildBody frees the body as a
                // whole.
                return false;
            }
            if (shape.kind == 0) {
                // The record's sizes go in the order size[0], size[2], size[1].
                geometry->SetBoxSize(shape.size[0], shape.size[2], shape.size[1]);
                if (animated)
                    geometry->SetMaterialIndex(kTerrainMaterial);
            } else {
                geometry->SetCylinder(shape.diameter, shape.size[1]);
            }
            geometry->SetTransform(ShapeFrame(shape));
        }
        geometries.push_back(geometry);
    }
    return true;
}

void CPPhysics::BuildBody(CPPhysicData* data, const Vec3& position, const D3DXQUATERNION& orientation, bool active)
{
    // HasBody makes a second build a no-op. A body from a cleared world does not count, so a new
    // world builds it again.
    if (BuildsBlocked() || !data || !m_world || data->HasBody())
        return;
    // Only negative mass means animated; mass 0 still builds a rigid body or particle.
    const bool animated = data->GetDesc().mass < 0.0f;
    CPPhysicsBody* body = animated              ? m_world->CreateAnimatedBody()
                          : data->IsParticle() ? m_world->CreateRigidParticle()
                                                : m_world->CreateRigidBody();
    if (!body) {
        ReportPoolUsedUp(animated ? kPoolAnimated : data->IsParticle() ? kPoolParticles : kPoolRigid);
        return;
    }
    std::vector<CPPhysicsGeometry*> geometries;
    if (!BuildShapes(data, body, animated, geometries)) {
        m_world->FreeBody(body);                 // not in play yet: freed at once
        return;
    }
    // Animated bodies are placed here. Rigid bodies get their pose, mass and damping later, from
    // CPPhysicData::SetupBody, as Enable does after CreateBodyFor.
    if (animated) {
        body->UpdateBoundingInfo();
        body->SetPos(position);
        D3DXQUATERNION q;
        body->SetRotation(*D3DXQuaternionNormalize(&q, &orientation));
    } else {
        // The rigid body joins the collision pair that Init gave the impulse callback, so its
        // contacts reach OnCollision.
        body->SetCollisionID(kBodyCollisionId);
        body->UpdateBoundingInfo();
        data->SetActive(active);
    }
    // The handles are tagged with this world's serial, so they read as null once the world is
    // cleared.
    data->AttachBody(body, m_world->GetSerial(), std::move(geometries));
}

void CPPhysics::RemoveBody(CPPhysicData* data)
{
    if (!data)
        return;
    // Each call moves to the next depth so parked bodies do not overlap before they are freed.
    // Example: the depths run -1000, -1500 and on to -100000, and the call after that uses -1000
    // again.
    const Vec3 park(0.0f, 0.0f, m_parkDepth);
    if (CPPhysicsBody* rigid = data->GetRigidBody()) {
        if (CPPhysicsController* controller = data->GetController())
            rigid->RemoveController(controller); // a later body gets its own
        m_delayedFree.push_back({rigid, kFreeCountdown});
        rigid->SetPos(park);
        // Rigid bodies are also deactivated; animated ones are only moved.
        rigid->SetActive(false);
        data->ForgetBody();
    } else if (CPPhysicsBody* animated = data->GetAnimatedBody()) {
        m_delayedFree.push_back({animated, kFreeCountdown});
        animated->SetPos(park);
        data->ForgetBody();
    }
    m_parkDepth -= kParkSpacing;
    if (m_parkDepth < kDeepestPark)
        m_parkDepth = kFirstParkDepth;
}

void CPPhysics::AddObject(CPGameObject* object)
{
    CPPhysicData* data = CPPhysicData::For(object);
    // For may still create the data while builds are blocked; only the registration is skipped.
    if (BuildsBlocked() || !data)
        return;
    // The set is keyed by handle, so registering an object twice keeps one entry.
    m_registered.insert(object->GetHandle());
    data->SetActive(true);
}

void CPPhysics::RemoveObject(CPGameObject* object)
{
    CPPhysicData* data = CPPhysicData::Of(object);
    if (!data)
        return;
    // Only the active flags change. The body stays in the world until RemoveBody.
    m_registered.erase(object->GetHandle());
    data->SetActive(false);
    CPPhysicsBody* body = data->GetRigidBody() ? data->GetRigidBody() : data->GetAnimatedBody();
    if (body && body->IsActive())
        body->SetActive(false);
}

void CPPhysics::OnCollision(const SPPhysicsContact& contact)
{
    const CPPtr<CPGameObject> car = GetPlayerCar();
    if (!car)
        return;
    CPPtr<CPGameObject> a = ObjectOf(contact.bodyA);
    CPPtr<CPGameObject> b = ObjectOf(contact.bodyB);
    // Contacts without the player's car on either side are ignored, and so are contacts whose
    // other body maps to no game object.
    CPPtr<CPGameObject> other = a == car ? b : b == car ? a : CPPtr<CPGameObject>();
    if (!other)
        return;
    if (CPPhysicData* otherData = CPPhysicData::Of(other.Get()))
        otherData->SetControllerRequest(false);

    // The speed the car came in with: the report follows the solver, which has already slowed
    // the car against what it rams, so the velocity at the start of the step counts.
    float speed = 0.0f;
    const CPPhysicData* carData = CPPhysicData::Of(car.Get());
    if (carData && carData->GetRigidBody()) {
        const Vec3 v = a == car ? contact.velocityA : contact.velocityB;
        if (v.lengthSquared() >= kMinSpeedSquared)
            speed = v.length();
    }
    const Vec3 hit = other->GetPosition();
    // The direction points from the rammed object to the car.
    const Vec3 direction = car->GetPosition() - hit;
    // Example: a speed of 30 deals 2, and 16 deals about 1.07. A speed of 10 deals 6 with the last
    // argument 1, and 5 or less deals nothing.
    if (speed > kRamDamageSpeed)
        other->Damage(&hit, &direction, speed * (1.0f / kRamDamageSpeed), 0, false, 0);
    else if (speed > kRamWeakSpeed)
        other->Damage(&hit, &direction, kRamWeakDamage, 0, false, 1);
}

void CPPhysics::CreateCar(CPGameObject* object)
{
    if (!object)
        return;
    // The earlier car is held so its wheel sensors can be taken over before it is detached.
    CPPtr<CPCar> earlier(CPCar::Of(object));
    CPPtr<CPCar> car(new CPCar(object));
    if (earlier) {
        car->TakeSensorsFrom(*earlier);
        earlier->Detach();
    }
    // The vehicle is cleared first, so each failure below leaves the node with no car.
    object->SetVehicle(CPPtr<IPCar>());
    const CPPhysicData* data = CPPhysicData::For(object);
    if (!data || !data->GetRigidBody()) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Physics, "CAR: '%s' has no rigid body; no car", object->GetName().c_str());
        return;
    }
    object->SetVehicle(CPPtr<IPCar>(car.Get()));
    // If wheel setup fails, the vehicle is cleared again and the new car is dropped.
    if (!car->SetupWheels())
        object->SetVehicle(CPPtr<IPCar>());
}
