// PPhysicsBody.h - one body of the physics world: a rigid body, a rigid particle (a rigid body
// that never rotates) or an animated (kinematic) body that the game places.
//
// Conventions (docs/physics.md): Z is up; positions are the centre of mass in world units;
// orientations are quaternions (x, y, z, w) with the scene's meaning, handed through unchanged;
// matrices are the scene's row-vector matrices (rows 0-2 the body's axes, row 3 its position).
// Angular quantities follow the same component rule as the scene's maths: a positive spin about
// +z turns +x towards +y.
//
// A new rigid body has mass 1, inertia (1, 1, 1), no damping, identity pose, collision id 0, is
// active and has no geometry. Mass exactly 0 makes a body that never moves. Damping is the
// fraction of the velocity (and the angular velocity) lost in each step. An animated body is
// only placed: it pushes rigid bodies out of its way but gives them no velocity of its own,
// and meets neither the terrain nor other animated or motionless bodies.
//
// A body is simulated while it is active and has at least one geometry. Inside a callback of
// the world's step (collision callback, controller callback), SetPos, SetRotation, SetActive and
// freeing take effect after the step, in the order they were asked; readings meanwhile give the
// state before. Velocities, momentum and impulses change at once.
//
// The world owns every body (CPPhysicsWorld::Create..., FreeBody); handles stay valid until the
// body is freed or the world destroyed.
//
// Memory that runs out in a call of the body damages its world and ends the call
// (PPhysicsWorld.h): what it would have added (a geometry, a sensor, a controller) is null, as
// past a pool.
#pragma once
#include "platform/math/PD3DXMatrix.h"
#include "platform/math/PD3DXQuaternion.h"
#include "platform/physics/PPhysicsController.h"
#include "platform/physics/PPhysicsGeometry.h"
#include "platform/physics/PPhysicsSensor.h"
#include "platform/steer/Vec3.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPPhysicsWorld;
struct SPBulletBody;

// Inertia tensors (the diagonal in the body's frame) for SetInertiaTensor.
// A solid box of full sizes x, y, z.
Vec3 BoxInertiaTensor(const Vec3& size, float mass);
// A solid cylinder of the diameter and the height along its y axis.
Vec3 CylinderInertiaTensor(float diameter, float height, float mass);

class CPPhysicsBody {
public:
    enum Kind : int { kRigid = 0, kParticle = 1, kAnimated = 2 };

    CPPhysicsBody(CPPhysicsWorld* world, Kind kind, uint64_t serial); // the world makes bodies
    ~CPPhysicsBody();
    CPPhysicsBody(const CPPhysicsBody&) = delete;
    CPPhysicsBody& operator=(const CPPhysicsBody&) = delete;

    Kind GetKind() const { return m_kind; }
    CPPhysicsWorld* GetWorld() const { return m_world; }
    bool IsAnimated() const { return m_kind == kAnimated; }
    uint64_t GetSerial() const { return m_serial; }  // unique in the process, never reused

    // --- Shape ---
    // A new box geometry at the body's centre; null when the world's geometry pool is used up.
    CPPhysicsGeometry* AddGeometry();
    int  GetGeometryCount() const { return int(m_geometries.size()); }
    CPPhysicsGeometry* GetGeometry(int index) const { return m_geometries[size_t(index)].get(); }
    // Rebuilds the collision shape from the geometries (and takes the body into the simulation
    // when it is active and has its first geometry).
    void UpdateBoundingInfo();

    // --- Sensors and controllers ---
    // A new sensor after the others; null when the world's sensor pool is used up.
    CPPhysicsSensor* AddSensor();
    int  GetSensorCount() const { return int(m_sensors.size()); }
    CPPhysicsSensor* GetSensor(int index) const { return m_sensors[size_t(index)].get(); }
    // A new controller; null when the world's controller pool is used up.
    CPPhysicsController* AddController(IPPhysicsControllerCallback* callback, int period);
    // Removes and frees the controller (nothing for one of another body or null).
    void RemoveController(CPPhysicsController* controller);
    int  GetControllerCount() const { return int(m_controllers.size()); }
    CPPhysicsController* GetController(int index) const { return m_controllers[size_t(index)].get(); }

    // --- Mass ---
    void  SetMass(float mass);                    // 0: never moves; ignored for animated bodies
    float GetMass() const { return m_mass; }
    void  SetInertiaTensor(const Vec3& diagonal); // body frame; a zero component never turns
    const Vec3& GetInertiaTensor() const { return m_inertia; }
    void  SetLinearDamping(float fractionPerStep) { m_linearDamping = fractionPerStep; }
    void  SetAngularDamping(float fractionPerStep) { m_angularDamping = fractionPerStep; }
    float GetLinearDamping() const { return m_linearDamping; }
    float GetAngularDamping() const { return m_angularDamping; }

    // --- Pose ---
    void SetPos(const Vec3& position);
    Vec3 GetPos() const;
    void SetRotation(const D3DXQUATERNION& orientation); // normalised on the way in
    D3DXQUATERNION GetRotationQ() const;
    D3DXMATRIX GetTransform() const;              // rows: x, y, z axes, position

    // --- Motion (rigid bodies; nothing for animated or motionless ones) ---
    void SetVelocity(const Vec3& velocity);
    Vec3 GetVelocity() const;
    // The velocity of the body's point at that offset (world axes) from its centre.
    Vec3 GetVelocityAtPoint(const Vec3& offset) const;
    void SetAngularMomentum(const Vec3& momentum); // world; nothing for a particle
    Vec3 GetAngularMomentum() const;
    Vec3 GetAngularVelocity() const;
    // The velocity at the start of the world's current (or last) step; zero before the first.
    const Vec3& GetStepStartVelocity() const { return m_stepStartVelocity; }
    // Pushes the body at a world point: changes velocity and spin at once.
    void ApplyImpulse(const Vec3& impulse, const Vec3& worldPoint);

    // --- Simulation membership and tags ---
    // An inactive body is out of the simulation: it neither moves, nor touches, nor is seen by
    // sensors, and its sensors and controllers rest.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    void SetUserData(uint64_t data) { m_userData = data; }
    uint64_t GetUserData() const { return m_userData; }
    void SetCollisionID(int id);                  // 0..31 (kept in range)
    int  GetCollisionID() const { return m_collisionId; }

    // --- For the world ---
    SPBulletBody& Bullet() const { return *m_bullet; }
    bool IsSimulated() const { return m_inWorld; }
    bool CanMove() const { return m_kind != kAnimated && m_mass != 0.0f; }
    // The step's own versions of the deferred operations.
    void SetPosNow(const Vec3& position);
    void SetRotationNow(const D3DXQUATERNION& orientation);
    void SetActiveNow(bool active);
    void NoteStepStartVelocity() { m_stepStartVelocity = GetVelocity(); }
    // Takes the body out of the simulation for good (before it is freed).
    void Detach();

private:
    void ApplyMassProps();                        // in a call of the world's ledger
    void ApplyMassPropsNow();
    void RebuildShape();                          // UpdateBoundingInfo's work
    void Enter();                                 // into the simulation when it should be in
    void Leave();                                 // out of it
    bool ShouldBeSimulated() const { return m_active && !m_geometries.empty() && m_shapeBuilt; }
    void Placed();                                // after a pose change

    CPPhysicsWorld*                                   m_world;
    Kind                                              m_kind;
    uint64_t                                          m_serial;
    std::unique_ptr<SPBulletBody>                     m_bullet;
    std::vector<std::unique_ptr<CPPhysicsGeometry>>   m_geometries;
    std::vector<std::unique_ptr<CPPhysicsSensor>>     m_sensors;
    std::vector<std::unique_ptr<CPPhysicsController>> m_controllers;
    float    m_mass = 1.0f;
    Vec3     m_inertia{1.0f, 1.0f, 1.0f};
    Vec3     m_stepStartVelocity;
    float    m_linearDamping = 0.0f;
    float    m_angularDamping = 0.0f;
    bool     m_active = true;
    bool     m_inWorld = false;                  // in the Bullet world now
    bool     m_shapeBuilt = false;               // UpdateBoundingInfo ran with geometries
    uint64_t m_userData = 0;
    int      m_collisionId = 0;
};
