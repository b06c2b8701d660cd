// PPhysicsController.h - a per-step controller on a body of the physics world.
//
// A controller of period p calls its callback in the first step after it was added and then in
// every (p + 1)-th step; the force and torque it last set act on its body in every step, called
// or not. Both are world vectors; the force acts at the centre of mass. Controllers run only
// while their body is active, and only for rigid bodies do force and torque move anything.
//
// The world owns the controller; it goes with its body (CPPhysicsBody::RemoveController, or the
// body's end). The callback object is not owned and must outlive the controller or remove it.
#pragma once
#include "platform/steer/Vec3.h"

class CPPhysicsBody;
class CPPhysicsController;

class IPPhysicsControllerCallback {
public:
    // Called from inside CPPhysicsWorld::Advance with the controller and the step length (s).
    virtual void RigidBodyControllerCallback(CPPhysicsController* controller, float timeStep) = 0;

protected:
    ~IPPhysicsControllerCallback() = default;
};

class CPPhysicsController {
public:
    CPPhysicsController(CPPhysicsBody* body, IPPhysicsControllerCallback* callback, int period)
        : m_body(body), m_callback(callback), m_period(period < 0 ? 0 : period) {}

    CPPhysicsBody* GetRigidBody() const { return m_body; }
    int  GetPeriod() const { return m_period; }

    void SetControllerForce(const Vec3& force) { m_force = force; }     // world, at the centre
    void SetControllerTorque(const Vec3& torque) { m_torque = torque; } // world
    const Vec3& GetControllerForce() const { return m_force; }
    const Vec3& GetControllerTorque() const { return m_torque; }

    // The world's step: true when the callback is due in this step (counts the steps).
    bool TakeTurn()
    {
        const bool due = m_wait == 0;
        m_wait = due ? m_period : m_wait - 1;
        return due;
    }
    IPPhysicsControllerCallback* GetCallback() const { return m_callback; }

private:
    CPPhysicsBody*               m_body;         // the body it drives; not owned
    IPPhysicsControllerCallback* m_callback;     // not owned
    int                          m_period;       // steps skipped between two calls
    int                          m_wait = 0;     // steps until the next call
    Vec3                         m_force;
    Vec3                         m_torque;
};
