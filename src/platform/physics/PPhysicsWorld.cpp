/*
 * Wraps a Bullet dynamics world so that bodies, terrain, sensors and controllers map onto it. The
 * constructor builds the Bullet objects through the ledger and installs a global contact hook that
 * smooths terrain edges and sets each new point's friction and restitution from the material
 * table. A table dispatcher reads the collision-response table to decide which body pairs are
 * tested and which are pushed apart. Advance runs sensors, controllers, damping, the Bullet step
 * and contact reporting inside one ledger Run. Changes asked for during the step are queued by
 * body serial and replayed once the step ends.
 */
#include "platform/physics/PPhysicsWorld.h"

#include "platform/physics/PBulletObjects.h"

#include <algorithm>
#include <cassert>
#include <cmath>

// Pre-incremented in the constructor, so the first world gets serial 1 and 0 is never a world's.
uint64_t CPPhysicsWorld::s_nextSerial = 0;

namespace {

const float kDefaultFriction = 0.5f;
const float kDefaultRestitution = 0.2f;
// Shared by every world and only ever incremented, so a body serial is never reused; a queued
// operation for a freed body therefore finds nothing in FindBody.
uint64_t    g_nextBodySerial = 0;

// The user index tag tells a body's Bullet object from the terrain's; anything else, or a null
// object, gives null.
CPPhysicsBody* BodyOf(const btCollisionObject* object)
{
    return object && object->getUserIndex() == kBulletTagBody
               ? static_cast<CPPhysicsBody*>(object->getUserPointer())
               : nullptr;
}

bool IsTerrain(const btCollisionObjectWrapper* wrap)
{
    return wrap->getCollisionObject()->getUserIndex() == kBulletTagTerrain;
}

// The material of one side of a new contact: a terrain triangle's, or the geometry's (the
// compound's child shape carries it).
int MaterialOf(const SPBulletWorld& bullet, const btCollisionObjectWrapper* wrap, int index)
{
    // For a terrain triangle the index is its position among the kept triangles, which is also its
    // position in materials. An index past the table falls back to material 0: with 10 entries,
    // index 12 gives 0.
    if (IsTerrain(wrap)) {
        const SPBulletTerrain* terrain = bullet.terrain.get();
        return terrain && index >= 0 && size_t(index) < terrain->materials.size() ? terrain->materials[size_t(index)] : 0;
    }
    // Bullet's shapes start with user index -1, so a child shape that was never given a material
    // reads as material 0.
    const int material = wrap->getCollisionShape()->getUserIndex();
    return material >= 0 ? material : 0;
}

const CPPhysicsWorld* WorldOf(const btCollisionObjectWrapper* wrap)
{
    // ReplaceTerrain stores the world itself as the terrain object's user pointer; a body leads to
    // the world through its own GetWorld.
    const btCollisionObject* object = wrap->getCollisionObject();
    if (object->getUserIndex() == kBulletTagTerrain)
        return static_cast<const CPPhysicsWorld*>(object->getUserPointer());
    if (const CPPhysicsBody* body = BodyOf(object))
        return body->GetWorld();
    return nullptr;
}

// Every new contact point: smooth the terrain's inner edges, then the pair's material products.
bool OnContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                    const btCollisionObjectWrapper* wrap1, int part1, int index1)
{
    // Bullet's contact hook is one global for all worlds, so the world is found from whichever
    // side can name it. With neither side known, the point keeps Bullet's own combined values.
    const CPPhysicsWorld* world = WorldOf(wrap0);
    if (!world)
        world = WorldOf(wrap1);
    if (!world)
        return false;
    // Edge smoothing needs the terrain side passed first, with its own part and triangle index,
    // and uses the edge info built in ReplaceTerrain.
    if (IsTerrain(wrap0))
        btAdjustInternalEdgeContacts(point, wrap0, wrap1, part0, index0);
    else if (IsTerrain(wrap1))
        btAdjustInternalEdgeContacts(point, wrap1, wrap0, part1, index1);
    const int m0 = MaterialOf(world->Bullet(), wrap0, index0);
    const int m1 = MaterialOf(world->Bullet(), wrap1, index1);
    // With both sides on the default material, friction is 0.5 x 0.5 = 0.25 and restitution is 0.2
    // x 0.2 = 0.04.
    point.m_combinedFriction = world->GetFriction(m0) * world->GetFriction(m1);
    point.m_combinedRestitution = world->GetRestitution(m0) * world->GetRestitution(m1);
    return true;
}

// The nearest hit of a ray that passes its own body.
struct SPSensorRay : public btCollisionWorld::ClosestRayResultCallback {
    // Skips only the sensor's own rigid object; every other filter is left to the base callback.
    SPSensorRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), m_self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return proxy->m_clientObject != m_self && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* m_self;
};

}   // namespace

// Any pair with a side that is not a body, such as the terrain, answers kResponseImpulse. Body
// pairs read the table by their collision ids.
int CPTableDispatcher::Response(const btCollisionObject* a, const btCollisionObject* b) const
{
    const CPPhysicsBody* bodyA = BodyOf(a);
    const CPPhysicsBody* bodyB = BodyOf(b);
    if (!bodyA || !bodyB)
        return CPPhysicsWorld::kResponseImpulse;     // the terrain meets everything
    return m_world->GetCollisionResponse(bodyA->GetCollisionID(), bodyB->GetCollisionID());
}

bool CPTableDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b)
{
    // A pair set to kResponseIgnore never reaches the narrow phase, so it makes no contact points
    // and cannot be reported either.
    return btCollisionDispatcher::needsCollision(a, b) && Response(a, b) != CPPhysicsWorld::kResponseIgnore;
}

bool CPTableDispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b)
{
    // Bit 0 decides the push. A callback-only pair (2) still builds contact points, which
    // ReportNewContacts reads, but the solver leaves both bodies alone.
    return btCollisionDispatcher::needsResponse(a, b) && (Response(a, b) & CPPhysicsWorld::kResponseImpulse) != 0;
}

CPPhysicsWorld::CPPhysicsWorld(const SPPhysicsSizes& sizes, const Vec3& gravity)
    : m_serial(++s_nextSerial), m_sizes(sizes), m_gravity(gravity), m_bullet(std::make_unique<SPBulletWorld>())
{
    // Every material entry starts at the same defaults, 0.5 friction and 0.2 restitution.
    std::fill(std::begin(m_friction), std::end(m_friction), kDefaultFriction);
    std::fill(std::begin(m_restitution), std::end(m_restitution), kDefaultRestitution);
    // Every id pair starts as a pushing, unreported contact.
    for (auto& row : m_response)
        std::fill(std::begin(row), std::end(row), uint8_t(kResponseImpulse));

    SPBulletWorld& b = *m_bullet;
    // Each Bullet object is made through the ledger, so its blocks are counted there and given
    // back when the world ends.
    b.config = m_memory.Make<btDefaultCollisionConfiguration>();
    // Several contact points per touching pair from the first step on (not one per step), so
    // that a body landing on another lands as it should: while a pair has fewer than three
    // points, three more runs with the smaller shape slightly turned.
    b.config->setConvexConvexMultipointIterations(3, 3);
    // The dispatcher keeps this world so that Response can read the collision table.
    b.dispatcher = m_memory.Make<CPTableDispatcher>(b.config.get(), this);
    // Except a box against a terrain triangle, the commonest pair by far (every body on the
    // ground, every step): one run a step. The pair's manifold keeps the points of the steps
    // before, so a box on the ground has its corners within a few steps; the extra runs cost
    // about a quarter of the physics for points that, once it rests, come out the same.
    b.boxTerrainDepth = m_memory.Make<btGjkEpaPenetrationDepthSolver>();
    b.boxTerrain = m_memory.Make<btConvexConvexAlgorithm::CreateFunc>(b.boxTerrainDepth.get());
    b.boxTerrain->m_numPerturbationIterations = 0;
    b.boxTerrain->m_minimumPointsPerturbationThreshold = 0;
    // Overrides only the box-against-triangle pair; every other shape pair keeps the multipoint
    // settings above.
    b.dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, b.boxTerrain.get());
    b.broadphase = m_memory.Make<btDbvtBroadphase>();
    b.solver = m_memory.Make<btSequentialImpulseConstraintSolver>();
    b.world = m_memory.Make<btDiscreteDynamicsWorld>(b.dispatcher.get(), b.broadphase.get(), b.solver.get(),
                                                     b.config.get());
    // Sets the world's gravity for bodies added later; SetGravity also updates the bodies already
    // in the world.
    b.world->setGravity(ToBt(gravity));
    // Only moving bodies get their bounds refreshed each step: the terrain never moves, a
    // sleeping body does not move, and a body that is placed refreshes its own (Placed).
    b.world->setForceUpdateAllAabbs(false);
    // Bullet calls this hook only for objects flagged CF_CUSTOM_MATERIAL_CALLBACK, as the terrain
    // is in ReplaceTerrain.
    gContactAddedCallback = OnContactAdded;
}

CPPhysicsWorld::~CPPhysicsWorld()
{
    // Damaged, every step of this is left to the ledger, which goes last.
    m_deferred.clear();
    // Bodies leave first, while the Bullet world they are removed from still exists.
    m_bodies.clear();                            // each leaves the Bullet world
    // A null mesh makes ReplaceTerrain remove the old terrain and stop there.
    SetTerrainMesh(nullptr, 0, nullptr, 0);
    m_bullet->world.reset();
}

void CPPhysicsWorld::SetGravity(const Vec3& gravity)
{
    m_gravity = gravity;
    m_bullet->world->setGravity(ToBt(gravity));
    // Bullet copies the world's gravity into a rigid body when it is added, so each movable body
    // already present needs its own copy updated.
    for (const auto& body : m_bodies)
        if (body->CanMove())
            body->Bullet().rigid->setGravity(ToBt(gravity));
}

bool CPPhysicsWorld::SetMaterial(int index, float friction, float restitution)
{
    if (index < 0 || index >= kMaterialCount)
        return false;
    m_friction[index] = friction;
    m_restitution[index] = restitution;
    return true;
}

float CPPhysicsWorld::GetFriction(int index) const
{
    // An index outside 0..255 reads entry 0, in step with MaterialOf's fallback.
    return m_friction[index >= 0 && index < kMaterialCount ? index : 0];
}

float CPPhysicsWorld::GetRestitution(int index) const
{
    return m_restitution[index >= 0 && index < kMaterialCount ? index : 0];
}

void CPPhysicsWorld::SetCollisionResponse(int id1, int id2, int response)
{
    if (id1 < 0 || id2 < 0 || id1 >= kCollisionIdCount || id2 >= kCollisionIdCount)
        return;
    // The response is clamped into 0..3, so 7 becomes 3 and -1 becomes 0. Both cells are written,
    // which keeps the table symmetric.
    const uint8_t value = uint8_t(std::clamp(response, 0, int(kResponseImpulseCallback)));
    m_response[id1][id2] = value;
    m_response[id2][id1] = value;
}

int CPPhysicsWorld::GetCollisionResponse(int id1, int id2) const
{
    // Ids outside the table answer the same default as a pair involving the terrain.
    if (id1 < 0 || id2 < 0 || id1 >= kCollisionIdCount || id2 >= kCollisionIdCount)
        return kResponseImpulse;
    return m_response[id1][id2];
}

int CPPhysicsWorld::SetTerrainMesh(const Vec3* vertices, int vertexCount, const SPTerrainTriangle* triangles,
                                   int triangleCount)
{
    int kept = 0;
    // If memory runs out inside the Run, kept stays 0 and there is no terrain.
    m_memory.Run([&] { kept = ReplaceTerrain(vertices, vertexCount, triangles, triangleCount); });
    return kept;
}

int CPPhysicsWorld::ReplaceTerrain(const Vec3* vertices, int vertexCount, const SPTerrainTriangle* triangles,
                                   int triangleCount)
{
    SPBulletWorld& b = *m_bullet;
    // The old terrain always goes first, even when the new input is rejected, so a null mesh
    // simply clears the terrain.
    if (b.terrain) {
        if (b.world)
            b.world->removeCollisionObject(b.terrain->object.get());
        b.terrain.reset();
    }
    if (!vertices || !triangles || vertexCount <= 0 || triangleCount <= 0)
        return 0;

    auto terrain = std::make_unique<SPBulletTerrain>();
    // Vertices are flattened to x, y, z floats in the world's own copy, so the caller's array may
    // go away after the call.
    terrain->vertices.reserve(size_t(vertexCount) * 3);
    for (int i = 0; i < vertexCount; ++i) {
        terrain->vertices.push_back(vertices[i].x);
        terrain->vertices.push_back(vertices[i].y);
        terrain->vertices.push_back(vertices[i].z);
    }
    for (int i = 0; i < triangleCount; ++i) {
        const SPTerrainTriangle& t = triangles[i];
        // A triangle is kept only if all three indices lie in 0..vertexCount-1; with 4 vertices,
        // {0, 1, 4} is dropped. materials grows with indices, so the two stay parallel.
        const bool inside = std::all_of(std::begin(t.indices), std::end(t.indices),
                                        [vertexCount](int32_t index) { return index >= 0 && index < vertexCount; });
        if (!inside)
            continue;
        terrain->indices.insert(terrain->indices.end(), std::begin(t.indices), std::end(t.indices));
        terrain->materials.push_back(t.materialId);
    }
    const int kept = int(terrain->materials.size());
    // When every triangle is dropped there is no terrain at all, not an empty mesh.
    if (kept == 0)
        return 0;

    // The mesh points into the terrain's own vectors, which are not touched again; moving the
    // unique_ptr later does not move their storage.
    terrain->mesh = m_memory.Make<btTriangleIndexVertexArray>(kept, terrain->indices.data(), 3 * int(sizeof(int32_t)),
                                                              vertexCount, terrain->vertices.data(),
                                                              3 * int(sizeof(float)));
    terrain->shape = m_memory.Make<btBvhTriangleMeshShape>(terrain->mesh.get(), true);
    terrain->edges = m_memory.Make<btTriangleInfoMap>();
    // Fills the edge info that btAdjustInternalEdgeContacts reads in OnContactAdded.
    btGenerateInternalEdgeInfo(terrain->shape.get(), terrain->edges.get());
    terrain->object = m_memory.Make<btCollisionObject>();
    terrain->object->setCollisionShape(terrain->shape.get());
    terrain->object->setUserPointer(this);
    terrain->object->setUserIndex(kBulletTagTerrain);
    // The custom material flag is what makes Bullet call OnContactAdded for terrain contacts.
    terrain->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                       btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Placed in the static group and tested against every group except static.
    b.world->addCollisionObject(terrain->object.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    b.terrain = std::move(terrain);
    return kept;
}

int CPPhysicsWorld::GetTerrainTriangleCount() const
{
    // Counts the kept triangles, not the ones passed in.
    return m_bullet->terrain ? int(m_bullet->terrain->materials.size()) : 0;
}

void CPPhysicsWorld::Advance(float timeStep)
{
    assert(!m_inStep && "a step inside a step");
    // Release builds skip the assert and simply return; the negated test also turns away a NaN
    // step.
    if (!(timeStep > 0.0f) || m_inStep)
        return;
    m_memory.Run([&] {
        m_inStep = true;
        NoteStepStartVelocities();
        CastSensors();
        RunControllers(timeStep);
        ApplyDamping();
        // With zero substeps Bullet runs one step of exactly timeStep, with no fixed substep and
        // no interpolation.
        m_bullet->world->stepSimulation(timeStep, 0, timeStep);
        ReportNewContacts();
        // Cleared before RunDeferred, so anything the replayed operations ask for is done at once
        // instead of being queued again.
        m_inStep = false;
        ++m_steps;
        RunDeferred();
    });
    m_inStep = false;                            // also when the step ran out of memory
}

void CPPhysicsWorld::NoteStepStartVelocities()
{
    for (const auto& body : m_bodies)
        body->NoteStepStartVelocity();
}

void CPPhysicsWorld::CastSensors()
{
    btCollisionWorld& world = *m_bullet->world;
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        CPPhysicsBody& body = *m_bodies[i];
        // Inactive bodies are skipped, so their sensors keep the result of the last cast.
        if (!body.IsActive() || body.GetSensorCount() == 0)
            continue;
        const btTransform& frame = body.Bullet().rigid->getWorldTransform();
        for (int s = 0; s < body.GetSensorCount(); ++s) {
            CPPhysicsSensor& sensor = *body.GetSensor(s);
            const float length = sensor.GetLineVector().length();
            // A zero line vector is cleared each step rather than cast.
            if (!(length > 0.0f)) {
                sensor.SetDetection(0.0f, Vec3(), Vec3());
                continue;
            }
            // Both ends go through the body's current Bullet transform, so the ray follows the
            // pose from the end of the previous step.
            const btVector3 from = frame * ToBt(sensor.GetLinePos());
            const btVector3 to = frame * ToBt(sensor.GetLinePos() + sensor.GetLineVector());
            SPSensorRay ray(from, to, body.Bullet().rigid.get());
            world.rayTest(from, to, ray);
            // With a length of 2 and a hit fraction of 0.25, the depth is 2 x 0.75 = 1.5.
            if (ray.hasHit())
                sensor.SetDetection(length * (1.0f - ray.m_closestHitFraction), FromBt(ray.m_hitPointWorld),
                                    FromBt(ray.m_hitNormalWorld.normalized()));
            else
                sensor.SetDetection(0.0f, Vec3(), Vec3());
        }
    }
}

// Callbacks run only for active bodies, and only for controllers whose TakeTurn says they are due.
void CPPhysicsWorld::RunControllers(float timeStep)
{
    // Indices, not iterators: a callback may add bodies or controllers.
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        CPPhysicsBody* body = m_bodies[i].get();
        if (!body->IsActive())
            continue;
        for (int c = 0; c < body->GetControllerCount(); ++c) {
            CPPhysicsController* controller = body->GetController(c);
            if (controller->TakeTurn() && controller->GetCallback())
                controller->GetCallback()->RigidBodyControllerCallback(controller, timeStep);
        }
    }
    // Forces are summed over every controller of the body, whether or not it took a turn this
    // step.
    for (const auto& body : m_bodies) {
        if (!body->IsSimulated() || !body->CanMove() || body->GetControllerCount() == 0)
            continue;
        Vec3 force, torque;
        for (int c = 0; c < body->GetControllerCount(); ++c) {
            force += body->GetController(c)->GetControllerForce();
            torque += body->GetController(c)->GetControllerTorque();
        }
        // Nothing is applied to a body whose summed force and torque are both zero, so a resting
        // body is not woken.
        if (force == Vec3() && torque == Vec3())
            continue;
        btRigidBody& rigid = *body->Bullet().rigid;
        // Waking the body first matters because Bullet does not integrate forces on a sleeping
        // body. The applied force lasts only for this step.
        rigid.activate(true);
        rigid.applyCentralForce(ToBt(force));
        rigid.applyTorque(ToBt(torque));
    }
}

// Damping scales the velocity once per step regardless of timeStep: with 0.1 damping, three steps
// leave 0.9^3 = 0.729 of the speed.
void CPPhysicsWorld::ApplyDamping()
{
    for (const auto& body : m_bodies) {
        if (!body->IsSimulated() || !body->CanMove())
            continue;
        btRigidBody& rigid = *body->Bullet().rigid;
        if (body->GetLinearDamping() != 0.0f)
            rigid.setLinearVelocity(rigid.getLinearVelocity() * (1.0f - body->GetLinearDamping()));
        if (body->GetAngularDamping() != 0.0f)
            rigid.setAngularVelocity(rigid.getAngularVelocity() * (1.0f - body->GetAngularDamping()));
    }
}

void CPPhysicsWorld::ReportNewContacts()
{
    btDispatcher& dispatcher = *m_bullet->dispatcher;
    std::set<PairKey> touching;
    std::vector<SPPhysicsContact> fresh;
    // Only body pairs whose response has the callback bit are considered; terrain manifolds are
    // skipped.
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0)
            continue;
        CPPhysicsBody* a = BodyOf(manifold->getBody0());
        CPPhysicsBody* b = BodyOf(manifold->getBody1());
        if (!a || !b || !(GetCollisionResponse(a->GetCollisionID(), b->GetCollisionID()) & kResponseCallback))
            continue;
        // Serials are ordered so the key is the same whichever body Bullet lists first. A pair
        // found in a second manifold is counted only once.
        const PairKey key = std::minmax(a->GetSerial(), b->GetSerial());
        if (!touching.insert(key).second)
            continue;
        // A pair is fresh only if it was not touching after the last step. One that stops touching
        // drops out, so a later touch is reported again.
        if (!m_touching.count(key))
            fresh.push_back({a, b, a->GetStepStartVelocity(), b->GetStepStartVelocity()});
    }
    // The set is updated even with no callback installed, so a callback set later is not told of
    // touches already in progress.
    m_touching.swap(touching);
    if (!m_callback)
        return;
    for (const SPPhysicsContact& contact : fresh)
        m_callback(contact);
}

bool CPPhysicsWorld::Defer(const SPDeferred& operation)
{
    // Outside a step the caller is told false and carries out the change itself.
    if (!m_inStep)
        return false;
    m_memory.Run([&] { m_deferred.push_back(operation); });
    return true;
}

bool CPPhysicsWorld::DeferSetPos(CPPhysicsBody* body, const Vec3& position)
{
    return Defer({SPDeferred::kPos, body->GetSerial(), position, D3DXQUATERNION(), false});
}

bool CPPhysicsWorld::DeferSetRotation(CPPhysicsBody* body, const D3DXQUATERNION& orientation)
{
    return Defer({SPDeferred::kRotation, body->GetSerial(), Vec3(), orientation, false});
}

bool CPPhysicsWorld::DeferSetActive(CPPhysicsBody* body, bool active)
{
    return Defer({SPDeferred::kActive, body->GetSerial(), Vec3(), D3DXQUATERNION(), active});
}

void CPPhysicsWorld::RunDeferred()
{
    std::vector<SPDeferred> operations;
    operations.swap(m_deferred);
    for (const SPDeferred& op : operations) {
        // Looked up by serial, because an earlier operation in the list may have freed the body
        // that a pointer would still name.
        CPPhysicsBody* body = FindBody(op.serial);
        if (!body)
            continue;                            // freed by an earlier operation
        switch (op.op) {
        case SPDeferred::kPos: body->SetPosNow(op.position); break;
        case SPDeferred::kRotation: body->SetRotationNow(op.orientation); break;
        case SPDeferred::kActive: body->SetActiveNow(op.active); break;
        case SPDeferred::kFree: FreeNow(body); break;
        }
    }
}

void CPPhysicsWorld::ForgetContacts(const CPPhysicsBody* body)
{
    const uint64_t serial = body->GetSerial();
    // Drops every pair with this body, so that touching again after it rejoins the simulation is
    // reported as new.
    for (auto it = m_touching.begin(); it != m_touching.end();)
        it = it->first == serial || it->second == serial ? m_touching.erase(it) : std::next(it);
}

CPPhysicsBody* CPPhysicsWorld::CreateRigidBody()
{
    return CreateBody(CPPhysicsBody::kRigid, m_sizes.rigidBodiesCount);
}

CPPhysicsBody* CPPhysicsWorld::CreateRigidParticle()
{
    return CreateBody(CPPhysicsBody::kParticle, m_sizes.rigidParticleCount);
}

CPPhysicsBody* CPPhysicsWorld::CreateAnimatedBody()
{
    return CreateBody(CPPhysicsBody::kAnimated, m_sizes.animatedBodiesCount);
}

CPPhysicsBody* CPPhysicsWorld::CreateBody(CPPhysicsBody::Kind kind, int limit)
{
    // The pool is checked before anything is made. m_bodyCounts is indexed by the body's kind.
    if (m_bodyCounts[kind] >= limit)
        return nullptr;
    CPPhysicsBody* body = nullptr;
    // If memory runs out in the Run, the count is left as it was and null is returned.
    m_memory.Run([&] {
        auto made = std::make_unique<CPPhysicsBody>(this, kind, ++g_nextBodySerial);
        m_bodies.push_back(std::move(made));
        body = m_bodies.back().get();
        ++m_bodyCounts[kind];
    });
    return body;
}

void CPPhysicsWorld::FreeBody(CPPhysicsBody* body)
{
    if (!body)
        return;
    // Inside a step the free is queued by serial; otherwise it happens now.
    if (!Defer({SPDeferred::kFree, body->GetSerial(), Vec3(), D3DXQUATERNION(), false}))
        FreeNow(body);
}

void CPPhysicsWorld::FreeNow(CPPhysicsBody* body)
{
    // A pointer that is not one of this world's bodies is ignored.
    auto it = std::find_if(m_bodies.begin(), m_bodies.end(), [body](const auto& b) { return b.get() == body; });
    if (it == m_bodies.end())
        return;
    // The body's geometries, sensors and controllers go back to their pools before Detach and the
    // erase destroy it.
    --m_bodyCounts[body->GetKind()];
    m_geometryCount -= body->GetGeometryCount();
    m_sensorCount -= body->GetSensorCount();
    m_controllerCount -= body->GetControllerCount();
    body->Detach();
    m_bodies.erase(it);
}

CPPhysicsBody* CPPhysicsWorld::FindBody(uint64_t serial) const
{
    for (const auto& body : m_bodies)
        if (body->GetSerial() == serial)
            return body.get();
    return nullptr;
}

bool CPPhysicsWorld::TakeGeometry()
{
    // Only the count is kept here; the caller makes the object once this answers true.
    if (m_geometryCount >= m_sizes.geometriesCount)
        return false;
    ++m_geometryCount;
    return true;
}

bool CPPhysicsWorld::TakeSensor()
{
    if (m_sensorCount >= m_sizes.sensorsCount)
        return false;
    ++m_sensorCount;
    return true;
}

bool CPPhysicsWorld::TakeController()
{
    if (m_controllerCount >= m_sizes.controllersCount)
        return false;
    ++m_controllerCount;
    return true;
}
