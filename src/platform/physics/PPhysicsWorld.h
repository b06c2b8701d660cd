// PPhysicsWorld.h - the rigid-body simulation of one level, with fixed pools, on Bullet.
//
// The world is made with a size table. Bodies, geometries, sensors and controllers are counted
// against it: past a limit, creation answers null and nothing is made. The other entries
// (overlapped pairs, constraints, terrain nodes) are kept for the record; the simulation grows
// its own tables for them.
//
// Materials: 256 entries of friction and restitution; entry 0 is 0.5 and 0.2, every other
// starts the same. Two touching geometries (or a geometry and a terrain triangle) take the
// product of their materials' friction and the product of their restitution.
//
// Collision table: ids 0..31 per pair, a response of kResponseIgnore (no contact),
// kResponseImpulse (the default), kResponseCallback (reported, no push) or
// kResponseImpulseCallback. The terrain meets every body with an impulse and reports nothing.
// The collision callback is told of a reported pair once, in the step in which the two start
// touching; a lasting touch reports nothing more.
//
// Terrain: one static triangle mesh; the world keeps its own copy of the vertices and
// triangles. A triangle with an index outside the vertices is dropped.
//
// Memory: the simulation takes its memory from the engine's operator new. Memory that runs out
// inside a call ends that call where it stands and leaves the world damaged (PBulletLedger.h);
// no std::bad_alloc leaves the call (a step, a new body, a geometry, sensor or controller, a
// shape, a pose, the terrain), since the frames and scripts that change a world are not written
// for one. What the call would have made is not made (null, no terrain), and from then on every
// call leaves the simulation alone (no step, no new body or terrain, nothing placed or taken
// out); the world's end gives back every block of it without taking its half-made state apart.
// The owner asks IsDamaged and drops a damaged world. Only the world's own making throws.
//
// One Advance is one step: every body's velocity is noted (CPPhysicsBody::GetStepStartVelocity),
// the sensors are cast (bodies in creation order, each body's sensors
// in the order added), the due controllers run and every controller's force and torque is
// applied, damping is taken off, the solver steps, and the collision callbacks fire. Pose
// changes, activity changes and frees asked for inside a callback are carried out after that,
// in order (CPPhysicsBody).
//
// Single thread. Bullet is seen only by the files of this folder.
#pragma once
#include "platform/physics/PBulletLedger.h"
#include "platform/physics/PPhysicsBody.h"
#include "platform/steer/Vec3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

struct SPBulletWorld;

// The pools of a world, in the order of the engine's size table.
struct SPPhysicsSizes {
    int rigidBodiesCount = 0;
    int animatedBodiesCount = 0;
    int rigidParticleCount = 0;
    int controllersCount = 0;
    int overlappedPairsCount = 0;              // not enforced
    int geometriesCount = 0;
    int constraintsCount = 0;                  // no constraints are offered
    int constraintSetsCount = 0;
    int constraintBufferSize = 0;
    int sensorsCount = 0;
    int terrainNodesStartCount = 0;            // not enforced
    int terrainNodesGrowByCount = 0;
};

// One terrain triangle: three indices into the vertex array, a material index and a flag
// (0: an ordinary triangle; kept for the record).
struct SPTerrainTriangle {
    int32_t indices[3] = {-1, -1, -1};
    int32_t materialId = 0;
    int32_t flag = 0;
};

// What the collision callback is told: the two bodies that started touching, and their
// velocities at the start of the step in which they met (before the solver pushed them apart;
// the bodies themselves already read the velocities after it).
struct SPPhysicsContact {
    CPPhysicsBody* bodyA = nullptr;
    CPPhysicsBody* bodyB = nullptr;
    Vec3           velocityA;
    Vec3           velocityB;
};

class CPPhysicsWorld {
public:
    enum : int {
        kResponseIgnore = 0, kResponseImpulse = 1, kResponseCallback = 2, kResponseImpulseCallback = 3,
    };
    static constexpr int kMaterialCount = 256;
    static constexpr int kCollisionIdCount = 32;

    using CollisionCallback = std::function<void(const SPPhysicsContact&)>;

    CPPhysicsWorld(const SPPhysicsSizes& sizes, const Vec3& gravity);
    ~CPPhysicsWorld();                           // frees every body, geometry, sensor, controller
    CPPhysicsWorld(const CPPhysicsWorld&) = delete;
    CPPhysicsWorld& operator=(const CPPhysicsWorld&) = delete;

    uint64_t GetSerial() const { return m_serial; }    // unique per world in the process
    // True once memory ran out inside one of its calls: the simulation is left alone for good.
    // (The physics ledger's fault injection, CPBulletLedger::FailAfter, makes it so in tests.)
    bool IsDamaged() const { return m_memory.IsDamaged(); }
    // The blocks the simulations of every world hold now.
    static size_t CountMemoryBlocks() { return CPBulletLedger::CountBlocks(); }
    const SPPhysicsSizes& GetSizes() const { return m_sizes; }

    void SetGravity(const Vec3& gravity);
    const Vec3& GetGravity() const { return m_gravity; }
    // false for an index outside 0..255 (nothing changes).
    bool SetMaterial(int index, float friction, float restitution);
    float GetFriction(int index) const;          // entry 0's for an index outside the table
    float GetRestitution(int index) const;
    // Symmetric; ids outside 0..31 change nothing.
    void SetCollisionResponse(int id1, int id2, int response);
    int  GetCollisionResponse(int id1, int id2) const;
    void SetCollisionCallback(CollisionCallback callback) { m_callback = std::move(callback); }

    // Replaces the terrain with a copy of the mesh; answers the triangles kept (0: no terrain).
    int SetTerrainMesh(const Vec3* vertices, int vertexCount, const SPTerrainTriangle* triangles,
                       int triangleCount);
    int GetTerrainTriangleCount() const;

    // One step of timeStep seconds (nothing for 0 or less). Not from inside a callback.
    void Advance(float timeStep);
    bool IsInStep() const { return m_inStep; }
    uint64_t GetStepCount() const { return m_steps; }

    // New bodies, active, in the simulation once they have a geometry; null past the pool.
    CPPhysicsBody* CreateRigidBody();
    CPPhysicsBody* CreateRigidParticle();
    CPPhysicsBody* CreateAnimatedBody();
    // Frees the body with its geometries, sensors and controllers (after the step when asked
    // inside a callback). Nothing for null.
    void FreeBody(CPPhysicsBody* body);

    // What is in use of each pool.
    int CountBodies(CPPhysicsBody::Kind kind) const { return m_bodyCounts[kind]; }
    int CountGeometries() const { return m_geometryCount; }
    int CountSensors() const { return m_sensorCount; }
    int CountControllers() const { return m_controllerCount; }
    int CountLiveBodies() const { return int(m_bodies.size()); }

    // --- For the bodies ---
    SPBulletWorld& Bullet() const { return *m_bullet; }
    CPBulletLedger& Memory() { return m_memory; }     // every call into the simulation runs in a Call
    bool TakeGeometry();                         // false past the pool
    bool TakeSensor();
    bool TakeController();
    void GiveBackController() { --m_controllerCount; }
    // Inside a step: queues the operation for after it and answers true.
    bool DeferSetPos(CPPhysicsBody* body, const Vec3& position);
    bool DeferSetRotation(CPPhysicsBody* body, const D3DXQUATERNION& orientation);
    bool DeferSetActive(CPPhysicsBody* body, bool active);
    void ForgetContacts(const CPPhysicsBody* body); // the body left the simulation

private:
    struct SPDeferred {
        enum Op { kPos, kRotation, kActive, kFree } op;
        uint64_t       serial;
        Vec3           position;
        D3DXQUATERNION orientation;
        bool           active;
    };
    using PairKey = std::pair<uint64_t, uint64_t>;

    CPPhysicsBody* CreateBody(CPPhysicsBody::Kind kind, int limit);
    int ReplaceTerrain(const Vec3* vertices, int vertexCount, const SPTerrainTriangle* triangles, int triangleCount);
    void FreeNow(CPPhysicsBody* body);
    CPPhysicsBody* FindBody(uint64_t serial) const;
    void NoteStepStartVelocities();
    void CastSensors();
    void RunControllers(float timeStep);
    void ApplyDamping();
    void ReportNewContacts();
    void RunDeferred();
    bool Defer(const SPDeferred& operation);

    static uint64_t                             s_nextSerial;
    CPBulletLedger                              m_memory;         // first in, last out
    uint64_t                                    m_serial;
    SPPhysicsSizes                              m_sizes;
    Vec3                                        m_gravity;
    std::unique_ptr<SPBulletWorld>              m_bullet;
    std::vector<std::unique_ptr<CPPhysicsBody>> m_bodies;         // in creation order
    float    m_friction[kMaterialCount];
    float    m_restitution[kMaterialCount];
    uint8_t  m_response[kCollisionIdCount][kCollisionIdCount];
    CollisionCallback                           m_callback;
    std::set<PairKey>                           m_touching;       // reported pairs in contact
    std::vector<SPDeferred>                     m_deferred;
    int      m_bodyCounts[3] = {0, 0, 0};
    int      m_geometryCount = 0;
    int      m_sensorCount = 0;
    int      m_controllerCount = 0;
    bool     m_inStep = false;
    uint64_t m_steps = 0;
};
