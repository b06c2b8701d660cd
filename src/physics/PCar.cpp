/*
 * Runs a four-wheeled car on a rigid body. SetupWheels finds the wheel dummies, takes over or adds
 * four line sensors on the node's body and registers the car as the body's controller. The engine
 * then calls RigidBodyControllerCallback every step, which wraps the controller in a body view and
 * runs Simulate. Simulate adds up spring, damper, grip and drive forces per wheel, lays tyre
 * marks, raises dust, spins and places the visual wheels, and writes the total force and torque to
 * the body. The car reaches its node only through a handle, and its controller only while the
 * body's serial still matches.
 */
#include "physics/PCar.h"

#include "base/PLog.h"
#include "core/PRandom.h"
#include "physics/PCarParticles.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"

#include <cmath>

namespace {

// The drawn wheels' turn about their yaw axis: one float below a quarter turn (radians::kHalfPi),
// the value the wheels have always been drawn with; the pictures of a steering car depend on it.
constexpr float kWheelQuarterTurn = 1.5707963f;

// R . v: the body-frame vector in world axes (rows 0-2 of the transform are the body axes).
Vec3 ToWorld(const D3DXMATRIX& m, const Vec3& v)
{
    // Only the upper 3 x 3 part is applied, so the transform's translation plays no part.
    return Vec3(v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
                v.x * m._13 + v.y * m._23 + v.z * m._33);
}

// A sideways force that would turn the slide round within the step is cut to the one that
// stops it; the wheel carries a quarter of the body.
Vec3 LimitGrip(const Vec3& grip, const Vec3& slide, float mass, float timeStep)
{
    if (mass <= 0.0f || timeStep <= 0.0f)
        return grip;
    // With mass 1000, slide 0.2 and step 0.01 the stopping force is 5000, so a grip of 8000 is
    // scaled down to 5000 and keeps its direction.
    const float stopping = 0.25f * mass * slide.length() / timeStep;
    const float length = grip.length();
    return length > stopping && length > 0.0f ? grip * (stopping / length) : grip;
}

// A constant force against a slide; none for a slide too slow to have a direction.
Vec3 Against(const Vec3& slide, float force, float minSlideSquared)
{
    const float length = slide.length();
    // The second test also rejects a NaN length. A slide of (3, 4, 0) against force 960 gives
    // (-576, -768, 0).
    if (slide.lengthSquared() < minSlideSquared || !(length > 0.0f))
        return Vec3();
    return slide * (-force / length);
}

}   // namespace

// The order matters: wheels 0 and 1 steer and use frontSpring, and the names are looked up on the
// node in SetupWheels and again in every step.
const char* const CPCar::kWheelNames[kWheels] = {"fr", "lf", "rr", "lr"};

SPCarConstants CPCar::StartingConstants()
{
    SPCarConstants c;
    c.frontSpring = 280.0f;
    c.rearSpring = 320.0f;
    c.damper = 280.3f;
    // Only these fields differ from the header's defaults (for example damper 280.3 against 100
    // and holdGrip 0, which holds nothing); every other field keeps its default.
    c.frontGrip = 4.0f * 240.0f;
    c.rearGrip = 4.0f * 100.0f;
    c.drive = 3.5f;
    c.bodyDamping = 0.01f;
    c.holdGrip = 0.0f;
    return c;
}

CPCar::CPCar(CPGameObject* node) : m_nodeHandle(node ? node->GetHandle() : 0) {}

CPGameObject* CPCar::GetNode() const
{
    // The cast gives null when the object found is not a CPGameObject.
    return dynamic_cast<CPGameObject*>(IPMMObject::FromHandle(m_nodeHandle));
}

CPCar::~CPCar() { Detach(); }

CPCar* CPCar::Of(const CPGameObject* node)
{
    return node ? dynamic_cast<CPCar*>(node->GetVehicle().Get()) : nullptr;
}

void CPCar::SetControl(CPGameObject* node, float throttle, float steering)
{
    if (CPCar* car = Of(node)) {
        // The values are not clamped. A throttle of exactly 1 forces the full drive factor in
        // Simulate, and any nonzero throttle unparks the car.
        car->m_throttle = throttle;
        car->m_steering = steering;
    }
}

CPPhysicsController* CPCar::GetController() const
{
    const CPGameObject* node = GetNode();
    const CPPhysicData* data = CPPhysicData::Of(node);
    const CPPhysicsBody* body = data ? data->GetRigidBody() : nullptr;
    // When the node's rigid body has been replaced, its serial differs, so the stored pointer is
    // not handed out.
    return body && m_controller && body->GetSerial() == m_bodySerial ? m_controller : nullptr;
}

void CPCar::Detach()
{
    // Only a controller still on the current body is removed; any other pointer is simply
    // forgotten.
    if (CPPhysicsController* controller = GetController())
        controller->GetRigidBody()->RemoveController(controller);
    m_controller = nullptr;
    m_bodySerial = 0;
}

void CPCar::TakeSensorsFrom(const CPCar& earlier)
{
    // Only a car whose controller is still live passes on its first sensor index, and SetupWheels
    // checks that range again.
    if (earlier.GetController())
        m_reuseSensor = earlier.m_firstSensor;
}

bool CPCar::SetupWheels()
{
    CPGameObject* node = GetNode();
    CPPhysicData* data = node ? CPPhysicData::For(node) : nullptr;
    CPPhysicsBody* body = data ? data->GetRigidBody() : nullptr;
    if (!body) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Physics, "CAR: '%s' has no rigid body; no car", node ? node->GetName().c_str() : "");
        return false;
    }
    CPPtr<CPGameObject> dummies[kWheels];
    for (int i = 0; i < kWheels; ++i) {
        dummies[i] = node->GetChild(kWheelNames[i]);
        if (!dummies[i]) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Physics, "CAR: '%s' has no wheel '%s'; no car", node->GetName().c_str(), kWheelNames[i]);
            return false;
        }
    }
    // Four sensors from the reuse index must exist. With reuse index 2 and five sensors, 2 + 4 >
    // 5, so four new sensors are added from index 5.
    const bool reuse = m_reuseSensor >= 0 && m_reuseSensor + kWheels <= body->GetSensorCount();
    m_firstSensor = reuse ? m_reuseSensor : body->GetSensorCount();
    for (int i = 0; i < kWheels; ++i) {
        CPPhysicsSensor* sensor = reuse ? body->GetSensor(m_firstSensor + i) : body->AddSensor();
        if (!sensor) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Physics, "CAR: no more sensors for '%s'; no car", node->GetName().c_str());
            return false;
        }
        const Vec3& at = dummies[i]->GetPosition();
        // Each sensor starts at its dummy's x and y but at a fixed height, and a wheel's first
        // mark starts under its dummy.
        m_sensorStarts[i] = Vec3(at.x, at.y, m_constants.sensorHeight);
        sensor->SetLineSensor(m_sensorStarts[i], Vec3(0.0f, 0.0f, -m_constants.sensorLength));
        m_marks[i] = Vec3(at.x, at.y, 0.0f);
    }
    m_controller = body->AddController(this, 0);
    if (!m_controller) {
        if (CPPhysics* physics = CPPhysics::GetInstance())
            physics->ReportPoolUsedUp(CPPhysics::kPoolControllers);
        return false;
    }
    m_bodySerial = body->GetSerial();
    data->SetupBody();
    // The damping is set after SetupBody, so the car's value is the one the body keeps.
    body->SetLinearDamping(m_constants.bodyDamping);
    body->SetAngularDamping(m_constants.bodyDamping);
    return true;
}

void CPCar::RigidBodyControllerCallback(CPPhysicsController* controller, float timeStep)
{
    if (!controller || !controller->GetRigidBody())
        return;
    CPControllerBodyView view(*controller);
    Simulate(view, timeStep);
}

void CPCar::Simulate(IPPhysicsBodyView& body, float dt)
{
    const SPCarConstants& c = m_constants;
    const D3DXMATRIX R = body.GetTransform();
    const Vec3 O = body.GetPos();
    const Vec3 yAxis(R._21, R._22, R._23);
    const float mass = body.GetMass();
    const float speed = body.GetVelocity().length();
    // A zero throttle parks the car only once its speed is below parkSpeed; between that and a
    // nonzero throttle the parked state stays as it was.
    if (m_throttle != 0.0f)
        m_parked = false;
    else if (speed < c.parkSpeed)
        m_parked = true;

    // 1. Steering direction (flattened, not renormalised).
    m_steeringDirection = ToWorld(R, Vec3(std::sin(m_steering), std::cos(m_steering), 0.0f));
    // z is dropped without renormalising, so on a tilted body the direction is shorter than 1.
    // Steering 0 gives the body's y axis.
    m_steeringDirection.z = 0.0f;

    Vec3 F, T;
    float K = 0.0f;
    bool contact[kWheels] = {};
    Vec3 contactPoint[kWheels];

    // 2. Per wheel.
    const int sensors = body.GetSensorCount();
    for (int i = 0; i < kWheels; ++i) {
        const int index = m_firstSensor + i;
        // A body with fewer sensors than the car needs stops the wheel loop, and the remaining
        // wheels add nothing.
        if (index >= sensors)
            break;
        const SPSensorReading s = body.GetSensor(index);
        const float depth = s.depth;
        if (!(depth > 0.0f)) {
            m_airborne[i] = true;
            continue;
        }
        const Vec3 C = s.contactPoint;
        contact[i] = true;
        contactPoint[i] = C;

        // Tyre marks.
        const Vec3 P(C.x, C.y, 0.0f);
        // A mark is laid every markSpacing along the path to the contact. At 0.3 spacing and 0.7
        // distance two marks are laid, and the last mark stays 0.1 behind the contact.
        if (!m_airborne[i]) {
            const Vec3 v = P - m_marks[i];
            const float length = v.length();
            const Vec3 u = v.normalize();
            for (float at = c.markSpacing; at <= length; at += c.markSpacing) {
                m_marks[i] += u * c.markSpacing;
                SPCarParticle mark;
                mark.type = "trace";
                mark.position = m_marks[i];
                mark.startSize = 0.2f;
                mark.lifetime = 2.0f;
                mark.fade = 1;
                AddCarParticle(mark);
            }
        } else {
            // A wheel that has just landed starts its marks at the contact, with no trail across
            // the gap.
            m_marks[i] = P;
        }
        m_airborne[i] = false;
        m_compression[i] = depth - c.restOffset;

        // Spring.
        const float k = i < 2 ? c.frontSpring : c.rearSpring;
        const Vec3 L = ToWorld(R, s.lineUnit);
        const Vec3 S = ToWorld(R, s.linePos);
        // The force runs against the sensor line and grows with depth; a front wheel at depth 0.6
        // gives 168.
        const Vec3 Fs = L * (-k * depth);
        F += Fs;
        T += S.cross(Fs);

        // Damper.
        const Vec3 n = s.normal;
        // Only the damperTorque share of the damper force turns the body.
        const Vec3 Fd = L * (c.damper * n.dot(body.GetVelocityAtPoint(S)));
        F += Fd;
        T += S.cross(Fd * c.damperTorque);

        // Grip.
        const Vec3 Cr = C - O;
        const Vec3 w = body.GetVelocityAtPoint(Cr);
        const Vec3 wt = w - n * n.dot(w);
        const Vec3 a = i < 2 ? m_steeringDirection : yAxis;
        // wt is the contact velocity without its part along the ground normal, and lat is the part
        // of wt across the wheel's rolling direction.
        const Vec3 lat = wt - a * a.dot(wt);
        Vec3 G = LimitGrip(i < 2 ? Against(lat, c.frontGrip, c.minSlideSquared) : lat * -c.rearGrip, lat, mass, dt);
        if (m_parked) {
            const Vec3 roll = a * a.dot(wt);
            G += LimitGrip(Against(roll, c.holdGrip, c.minSlideSquared), roll, mass, dt);
        }
        F += G;
        // Only the z part of the grip torque is kept, so grip turns the car about the vertical
        // only.
        T.z += Cr.cross(G).z;

        // Drive.
        const float fwd = w.dot(yAxis);
        float f;
        // Along -y at 15 with forwardFade 30 the factor is 0.5. Past the fade it becomes -1, and
        // the floor below then raises it to minDrive unless the throttle is full.
        if (fwd < 0.0f)
            f = std::fabs(fwd) <= c.forwardFade ? (c.forwardFade - std::fabs(fwd)) / c.forwardFade : -1.0f;
        else
            f = fwd <= c.backwardFade ? (c.backwardFade - fwd) / c.backwardFade : -1.0f;
        if (m_throttle == 1.0f)
            f = 1.0f;
        else if (f < c.minDrive)
            f = c.minDrive;
        K += f;
        // With factor 1, throttle 1, drive 25 and steering 0.4 the force is 25 x 1.2 = 30, while
        // the torque uses the force without the boost.
        const Vec3 D = Vec3(-yAxis.x, -yAxis.y, 0.0f) * (f * m_throttle * c.drive);
        F += D * (1.0f + c.steerBoost * std::fabs(m_steering));
        T += Cr.cross(D * -c.driveTorque);
    }

    ++m_steps;
    for (int i = 0; i < kWheels; ++i)
        m_contactSteps[i] += contact[i] ? 1 : 0;

    // 3.-4. Dust timers and interval.
    for (float& timer : m_dustTimers)
        timer += float(Rand()) / float(kRandMax) * c.dustRandom + dt;
    // With throttle, four full factors give -0.5, which the floor raises to 0.2, so the threshold
    // is 3; without throttle the threshold is 15.
    float q = m_throttle != 0.0f ? (1.0f - 0.5f * K) * 0.5f : 1.0f;

    // 5. Speed.
    m_speed = speed;

    // 6. Dust.
    if ((m_speed > c.dustMinSpeed && m_speed < c.dustMaxSpeed) || m_throttle != 0.0f) {
        if (q < c.minDustInterval)
            q = c.minDustInterval;
        const float threshold = c.dustThreshold * q;
        for (int i = 0; i < kWheels; ++i) {
            // A timer past the threshold resets even without contact, but dust rises only from a
            // wheel in contact.
            if (!(m_dustTimers[i] > threshold))
                continue;
            m_dustTimers[i] = 0.0f;
            if (contact[i]) {
                SPCarParticle dust;
                dust.type = "pil";
                dust.position = contactPoint[i];
                dust.velocity = Vec3(0.0f, 0.0f, 1.5f);
                dust.startSize = 0.5f;
                dust.sizeGrowth = 2.0f;
                dust.lifetime = 1.5f;
                dust.fade = 1;
                AddCarParticle(dust);
            }
        }
    }

    // 7. Wheel spin.
    for (int i = 0; i < kWheels; ++i) {
        if (contact[i])
            m_spin[i] += (m_throttle < 0.0f ? 1.0f : -1.0f) * m_speed * dt / 3.0f;
        else
            m_spin[i] -= dt * m_throttle;
    }

    // 8. Visual wheels.
    if (CPGameObject* node = GetNode()) {
        // The quarter turns of opposite sign face the left and right wheels outwards, so the spin
        // and steering are mirrored between the two sides.
        const float angles[kWheels][3] = {
            {-kWheelQuarterTurn, -m_steering, m_spin[0]},
            {kWheelQuarterTurn, m_steering, -m_spin[1]},
            {-kWheelQuarterTurn, 0.0f, m_spin[2]},
            {kWheelQuarterTurn, 0.0f, -m_spin[3]},
        };
        for (int i = 0; i < kWheels; ++i) {
            CPPtr<CPGameObject> wheel = node->GetChild(kWheelNames[i]);
            if (!wheel)
                continue;
            D3DXQUATERNION q;
            D3DXQuaternionRotationYawPitchRoll(&q, angles[i][0], angles[i][1], angles[i][2]);
            wheel->SetRotation(q);
            // Each visual wheel sits at its sensor's x and y and rises with its compression.
            wheel->SetPosition(Vec3(m_sensorStarts[i].x, m_sensorStarts[i].y, m_compression[i]));
        }
    }

    // 9. Output.
    body.SetForce(F);
    body.SetTorque(T);
}
