// PPhysicsBodyView.h - the narrow view of a rigid body that a per-step vehicle model works on:
// pose and velocities in, the readings of the body's line sensors in, one force and one torque
// out. The world's controllers offer it over a real body (CPControllerBodyView); tests script it.
#pragma once
#include "platform/math/PD3DXMatrix.h"
#include "platform/physics/PPhysicsBody.h"
#include "platform/physics/PPhysicsController.h"
#include "platform/steer/Vec3.h"

// One line sensor as the model reads it: start and unit line in the body's frame, the depth of
// its hit (0: nothing) with the contact point and ground normal in world coordinates.
struct SPSensorReading {
    Vec3  linePos;
    Vec3  lineUnit;
    float depth = 0.0f;
    Vec3  contactPoint;
    Vec3  normal;
};

class IPPhysicsBodyView {
public:
    virtual D3DXMATRIX GetTransform() const = 0;     // rows: x, y, z axes, position
    virtual Vec3  GetPos() const = 0;
    virtual Vec3  GetVelocity() const = 0;
    // The velocity of the body point at that offset (world axes) from the centre.
    virtual Vec3  GetVelocityAtPoint(const Vec3& offset) const = 0;
    virtual float GetMass() const = 0;
    virtual int   GetSensorCount() const = 0;        // in the order the sensors were added
    virtual SPSensorReading GetSensor(int index) const = 0;
    virtual void  SetForce(const Vec3& force) = 0;   // world, at the centre
    virtual void  SetTorque(const Vec3& torque) = 0; // world

protected:
    ~IPPhysicsBodyView() = default;
};

// The view over a controller's body: what the controller sets acts from this step on.
class CPControllerBodyView final : public IPPhysicsBodyView {
public:
    explicit CPControllerBodyView(CPPhysicsController& controller)
        : m_controller(controller), m_body(*controller.GetRigidBody()) {}

    D3DXMATRIX GetTransform() const override { return m_body.GetTransform(); }
    Vec3  GetPos() const override { return m_body.GetPos(); }
    Vec3  GetVelocity() const override { return m_body.GetVelocity(); }
    Vec3  GetVelocityAtPoint(const Vec3& offset) const override { return m_body.GetVelocityAtPoint(offset); }
    float GetMass() const override { return m_body.GetMass(); }
    int   GetSensorCount() const override { return m_body.GetSensorCount(); }
    SPSensorReading GetSensor(int index) const override
    {
        const CPPhysicsSensor& sensor = *m_body.GetSensor(index);
        SPSensorReading r;
        r.linePos = sensor.GetLinePos();
        r.lineUnit = sensor.GetLineUnitVector();
        r.depth = sensor.GetDetectDepth();
        r.contactPoint = sensor.GetDetectContactPoint();
        r.normal = sensor.GetDetectNormal();
        return r;
    }
    void SetForce(const Vec3& force) override { m_controller.SetControllerForce(force); }
    void SetTorque(const Vec3& torque) override { m_controller.SetControllerTorque(torque); }

private:
    CPPhysicsController& m_controller;
    CPPhysicsBody&       m_body;
};
