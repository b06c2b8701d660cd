// PCar.h - a car: a scene node with a rigid body carried by four line-sensed wheels, and the
// vehicle model that drives it in every simulation step.
//
// SetupWheels hangs one downward line sensor under each wheel dummy ("fr", "lf", "rr", "lr":
// wheels 0 to 3, 0 and 1 steer), from (dummy x, dummy y, 0.2) in the body frame, 1.5 long, and
// registers the car as the body's controller (every step). In each step the model reads the
// body through IPPhysicsBodyView: springs and dampers under the wheels, sideways grip, the
// drive under the throttle and the hold of a parked car; it lays tyre marks and raises dust
// (PCarParticles.h), turns and lifts the visual wheels, and stores the body's speed. Sensors
// after the car's four (the level adds a forward one) are not wheels and change nothing.
//
// The model's numbers live in one table (SPCarConstants); docs/physics.md gives the reason for
// each default.
//
// Ownership: the node holds the car (its vehicle link); the car knows the node by its handle
// (not counted) and its body and controller by handles of the world. A car that is replaced or
// ends takes its controller off the body.
#pragma once
#include "platform/physics/PPhysicsBodyView.h"
#include "scene/IPCar.h"
#include "scene/PGameObject.h"

#include <cstdint>

struct SPCarConstants {
    float sensorHeight = 0.2f;       // start of a wheel sensor above its dummy (body frame)
    float sensorLength = 1.5f;       // straight down
    float restOffset = 0.5f;         // compression = depth - this
    float frontSpring = 280.0f;      // per unit of depth
    float rearSpring = 320.0f;
    float damper = 100.0f;           // per unit of speed along the ground normal
    float damperTorque = 0.2f;       // share of the damper force that turns the body
    float frontGrip = 960.0f;        // constant, against the slide
    float rearGrip = 400.0f;         // per unit of sideways speed
    float minSlideSquared = 0.000001f;
    float drive = 25.0f;             // per wheel at drive factor 1
    float steerBoost = 0.5f;         // drive x (1 + this x |steering|)
    float driveTorque = 0.1f;
    float forwardFade = 30.0f;       // drive factor fades to 0 at this speed along -y
    float backwardFade = 15.0f;      // and at this speed along +y
    float minDrive = 0.1f;           // the factor's floor below full throttle
    float markSpacing = 0.3f;
    float dustRandom = 0.1f;         // random part of a dust timer's growth per step
    float dustThreshold = 15.0f;     // x the dust interval
    float minDustInterval = 0.2f;
    float dustMinSpeed = 0.5f;       // dust at throttle 0 only between these speeds
    float dustMaxSpeed = 10.0f;
    float bodyDamping = 0.0022f;     // the car body's damping per step (other bodies keep theirs)
    // The hold of a parked car (its brake): a car without throttle that has come below
    // parkSpeed is parked until the throttle is given again; its wheels then grip along their
    // rolling axis too, with a constant force against the roll (cut to the one that stops it).
    // A car coasting from speed rolls freely until it is that slow. 0 holds nothing.
    float holdGrip = 1920.0f;        // per wheel in contact
    float parkSpeed = 0.5f;          // speed below which a car without throttle is parked
};

class CPCar : public IPCar, public IPPhysicsControllerCallback {
public:
    static constexpr int kWheels = 4;
    static const char* const kWheelNames[kWheels];   // "fr", "lf", "rr", "lr"

    // The model's first values, which docs/physics.md lists beside the tuned defaults; the
    // model's hand-worked tests use them.
    static SPCarConstants StartingConstants();

    explicit CPCar(CPGameObject* node);
    ~CPCar() override;

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPCar"; }

    // The node's car, or null.
    static CPCar* Of(const CPGameObject* node);
    static CPCar* Of(const CPPtr<CPGameObject>& node) { return Of(node.Get()); }
    // Stores throttle and steering in the node's car; nothing for a node without one.
    static void SetControl(CPGameObject* node, float throttle, float steering);
    static void SetControl(const CPPtr<CPGameObject>& node, float throttle, float steering)
    {
        SetControl(node.Get(), throttle, steering);
    }

    // Sensors under the four dummies, the controller, then the body's setup. false (one log
    // line, nothing added) when a dummy or the rigid body is missing or a pool is used up.
    bool SetupWheels();
    // Takes the car's controller off its body (the car no longer drives it).
    void Detach();

    // The engine's step and the model on any body view.
    void RigidBodyControllerCallback(CPPhysicsController* controller, float timeStep) override;
    void Simulate(IPPhysicsBodyView& body, float timeStep);

    void SetConstants(const SPCarConstants& constants) { m_constants = constants; }
    const SPCarConstants& GetConstants() const { return m_constants; }

    // The car's node while it exists (the car keeps its handle, so a car outliving its node
    // touches nothing of it).
    CPGameObject* GetNode() const;
    float GetThrottle() const { return m_throttle; }
    float GetSteering() const { return m_steering; }
    float GetSpeed() const { return m_speed; }
    // Without throttle since it came below the park speed: the wheels hold it.
    bool  IsParked() const { return m_parked; }
    const Vec3& GetSteeringDirection() const { return m_steeringDirection; }
    const Vec3& GetMark(int wheel) const { return m_marks[wheel]; }
    bool  IsAirborne(int wheel) const { return m_airborne[wheel]; }
    float GetSpin(int wheel) const { return m_spin[wheel]; }
    float GetDustTimer(int wheel) const { return m_dustTimers[wheel]; }
    const Vec3& GetSensorStart(int wheel) const { return m_sensorStarts[wheel]; }
    float GetCompression(int wheel) const { return m_compression[wheel]; }
    int   GetFirstSensor() const { return m_firstSensor; }
    // Steps the model ran, and per wheel the steps it had ground contact in.
    uint64_t GetSteps() const { return m_steps; }
    uint64_t GetContactSteps(int wheel) const { return m_contactSteps[wheel]; }
    CPPhysicsController* GetController() const;
    // For a replacing car: its wheels take over the sensors of the earlier car's body.
    void TakeSensorsFrom(const CPCar& earlier);

private:
    uint64_t             m_nodeHandle;
    float                m_dustTimers[kWheels] = {};
    Vec3                 m_marks[kWheels];
    bool                 m_airborne[kWheels] = {true, true, true, true};
    float                m_spin[kWheels] = {};
    Vec3                 m_sensorStarts[kWheels];
    float                m_throttle = 0.0f;
    float                m_steering = 0.0f;
    Vec3                 m_steeringDirection;
    float                m_compression[kWheels] = {};
    float                m_speed = 0.0f;
    bool                 m_parked = false;
    SPCarConstants       m_constants;
    CPPhysicsController* m_controller = nullptr;  // on the body of m_bodySerial
    uint64_t             m_bodySerial = 0;
    int                  m_firstSensor = 0;       // the body's sensor of wheel 0
    int                  m_reuseSensor = -1;      // >= 0: take over the sensors from there
    uint64_t             m_steps = 0;
    uint64_t             m_contactSteps[kWheels] = {};
};
