// PPhysics.h - the physics task of a level: owns the simulation, builds and frees the bodies of
// scene nodes, steps the world in fixed steps and copies the bodies back into their nodes.
//
// Created at start-up and held by the shell; the level start adds it to the kernel (priority
// 400) and the level loader calls Init once the terrain meshes are queued. Each frame it adds
// 1.5 x the frame delta to its time and advances the world in steps of 1/150 s while at least
// one step's time is left (no cap), frees the bodies whose countdown ran out, and copies the pose
// of every registered object's rigid body into the object. While the global timer is stopped,
// Execute, AddObject and BuildBody do nothing.
//
// Removed bodies are parked far below the world (500 units apart, from -1000 down to -100000
// and round again), taken out of the simulation and freed in the fifth processed frame.
//
// Ramming: when the player's car (PPlayerCar.h) starts touching a rigid body, the other object
// is damaged by the car's speed: above 15, speed / 15; above 5, 6 with the weak-hit flag.
//
// Objects are registered by handle, so one destroyed while registered, or left without a rigid
// body, is skipped. Clearing the world leaves every physic data without a body.
//
// Memory that runs out inside the world (a step, a body built by a shot, an enemy or the active
// area, a script's call) throws nothing out of it: the world is damaged (PPhysicsWorld.h), and
// from then on Execute does nothing and RanOutOfMemory answers true until Clear; the level
// ends on it (CPLevel::Update) and a load that meets it ends as out of memory (CPLevel::InitLevel).
#pragma once
#include "core/IPTask.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "platform/physics/PPhysicsWorld.h"
#include "platform/steer/Vec3.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <vector>

class CPAabb;
class CPGameObject;
class CPPhysicData;
class CPRenderObject;

class CPPhysics : public IPTask, public CPSingleton<CPPhysics> {
public:
    static constexpr float kStep = 1.0f / 150.0f;     // one simulation step (s)
    static constexpr float kTimeScale = 1.5f;         // simulated seconds per game second
    static constexpr float kFirstParkDepth = -1000.0f;
    static constexpr float kParkSpacing = 500.0f;
    static constexpr float kDeepestPark = -100000.0f;
    static constexpr int   kFreeCountdown = 4;        // freed when it falls below 0
    static constexpr int   kTerrainMaterial = 2;
    static constexpr int   kBodyCollisionId = 1;

    enum Pool { kPoolRigid, kPoolAnimated, kPoolParticles, kPoolGeometries, kPoolControllers, kPoolCount };

    CPPhysics();
    ~CPPhysics() override;                       // clears the world

    static SPPhysicsSizes LevelSizes();          // the pools of a level's world

    void Execute() override;                     // one frame
    void Stop() override;                        // clears the world, then stops
    int  GetTaskType() const override { return kTaskTypeLevel; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPPhysics"; }

    // A new world with the level's pools, gravity (0, 0, -25.8), the terrain material, the
    // ramming callback between rigid bodies and the queued terrain meshes as its terrain. A
    // live world is cleared first (the meshes queued for the new one are kept). The level's box
    // and the three counts are not used.
    bool Init(const CPAabb* levelBox = nullptr, int count1 = 500, int count2 = 500, int count3 = 500);
    // Queues one terrain mesh for the next Init (its node's world matrix places it).
    void AddStaticMesh(const CPPtr<CPRenderObject>& mesh);
    // Empties the terrain queue; with a world, destroys it (every body; a damaged one is given
    // back whole, PPhysicsWorld.h) and empties the registered objects and the delayed frees.
    // Park depth and time are kept.
    void Clear();

    // The body of the object's physic data at the object's pose, its user data the object.
    void CreateBodyFor(CPGameObject* object, bool active);
    void CreateBodyFor(const CPPtr<CPGameObject>& object, bool active) { CreateBodyFor(object.Get(), active); }
    // Builds the data's body (animated for mass < 0, else rigid or particle); nothing when the
    // data already has one, without a world or while the timer is stopped. An exhausted pool
    // leaves the data without a body (one log line per pool and level).
    void BuildBody(CPPhysicData* data, const Vec3& position, const D3DXQUATERNION& orientation, bool active);
    // While set, BuildBody and AddObject work also when the timer is stopped: a level loaded
    // from a paused game still gets its car's body and controller (the loader sets it).
    void SetBuildWhilePaused(bool build) { m_buildWhilePaused = build; }
    bool IsBuildingWhilePaused() const { return m_buildWhilePaused; }
    // Parks the data's body, takes it out of play and queues it for freeing.
    void RemoveBody(CPPhysicData* data);
    void RemoveBody(const CPPtr<CPPhysicData>& data) { RemoveBody(data.Get()); }
    // Registers the object for copying back (sets its data active); nothing without data or
    // while the timer is stopped.
    void AddObject(CPGameObject* object);
    void AddObject(const CPPtr<CPGameObject>& object) { AddObject(object.Get()); }
    // Unregisters it, clears its data's active flag and takes its body out of the simulation.
    void RemoveObject(CPGameObject* object);
    void RemoveObject(const CPPtr<CPGameObject>& object) { RemoveObject(object.Get()); }

    // Makes the object a car (PCar.h): a new car replaces the node's earlier one (taking over
    // its wheel sensors) and sets up its wheels. Without a rigid body or a wheel dummy: one
    // log line and the node keeps no car.
    void CreateCar(CPGameObject* object);
    void CreateCar(const CPPtr<CPGameObject>& object) { CreateCar(object.Get()); }

    // The collision callback: ramming damage from the player's car.
    void OnCollision(const SPPhysicsContact& contact);

    CPPhysicsWorld* GetWorld() const { return m_world.get(); }
    // Memory ran out inside the world: it does nothing more until Clear.
    bool RanOutOfMemory() const;
    bool IsCurrentWorld(uint64_t serial) const { return m_world && m_world->GetSerial() == serial; }
    float GetParkDepth() const { return m_parkDepth; }
    float GetTimeAccumulator() const { return m_accumulator; }
    size_t CountRegistered() const { return m_registered.size(); }
    bool IsRegistered(const CPGameObject* object) const;
    size_t CountWaitingFree() const { return m_delayedFree.size(); }
    // One log line per pool and level (none once memory ran out: that is no pool's limit).
    void ReportPoolUsedUp(Pool pool);

private:
    struct SPDelayedFree {
        CPPhysicsBody* body;
        int            countdown;
    };

    static bool IsTimerStopped();
    bool BuildsBlocked() const { return IsTimerStopped() && !m_buildWhilePaused; }
    void BuildTerrainMesh();
    void SyncObjects();
    void FreeDueBodies();
    bool BuildShapes(CPPhysicData* data, CPPhysicsBody* body, bool animated,
                     std::vector<CPPhysicsGeometry*>& geometries);

    float                           m_parkDepth = kFirstParkDepth;
    std::deque<SPDelayedFree>       m_delayedFree;
    std::vector<CPPtr<CPRenderObject>> m_staticMeshes;
    std::set<uint64_t>              m_registered;     // object handles
    std::unique_ptr<CPPhysicsWorld> m_world;
    float                           m_accumulator = 0.0f;
    bool                            m_poolReported[kPoolCount] = {};
    bool                            m_buildWhilePaused = false;
};
