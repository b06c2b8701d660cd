// The vehicle model on a scripted body (the starting constants): tyre marks, grip, the drive
// factors, the parked car's hold (tuned), dust, the sensors after the wheels, the visual wheels
// and the seeded dust timers.
#include "core/PRandom.h"
#include "physics/PCar.h"
#include "physics/PCarParticles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const float kDt = 1.0f / 150.0f;

// A body with identity axes at the origin, one velocity everywhere, scripted sensors.
class ScriptedBody : public IPPhysicsBodyView {
public:
    D3DXMATRIX GetTransform() const override
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }
    Vec3  GetPos() const override { return Vec3(); }
    Vec3  GetVelocity() const override { return velocity; }
    Vec3  GetVelocityAtPoint(const Vec3&) const override { return velocity; }
    float GetMass() const override { return mass; }
    int   GetSensorCount() const override { return int(sensors.size()); }
    SPSensorReading GetSensor(int index) const override { return sensors[size_t(index)]; }
    void  SetForce(const Vec3& f) override { force = f; }
    void  SetTorque(const Vec3& t) override { torque = t; }

    // Wheel i touches the ground (normal +z) at the point with the depth.
    void Touch(int i, const Vec3& point, float depth = 0.5f)
    {
        sensors[size_t(i)].depth = depth;
        sensors[size_t(i)].contactPoint = point;
        sensors[size_t(i)].normal = Vec3(0, 0, 1);
    }
    void Lift(int i) { sensors[size_t(i)].depth = 0.0f; }

    std::vector<SPSensorReading> sensors = std::vector<SPSensorReading>(4, Reading());
    Vec3  velocity;
    float mass = 1.0e9f;                         // the grip is never cut
    Vec3  force, torque;

private:
    static SPSensorReading Reading()
    {
        SPSensorReading r;
        r.lineUnit = Vec3(0, 0, -1);
        return r;
    }
};

class CarModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        node = new CPGameObject("car");
        for (const char* name : CPCar::kWheelNames) {
            CPPtr<CPGameObject> wheel = new CPGameObject(name);
            node->AddChild(wheel);
        }
        car = new CPCar(node.Get());
        car->SetConstants(CPCar::StartingConstants());
        node->SetVehicle(CPPtr<IPCar>(car.Get()));
        SetCarParticleSink([this](const SPCarParticle& p) { particles.push_back(p); });
        SeedRand(1);
    }
    void TearDown() override
    {
        SetCarParticleSink(nullptr);
        if (node)
            node->SetVehicle(CPPtr<IPCar>());
        IPMMObject::DeleteReleasedObjects();
    }
    int Count(const char* type) const
    {
        int n = 0;
        for (const SPCarParticle& p : particles)
            n += p.type == type ? 1 : 0;
        return n;
    }

    CPPtr<CPGameObject>        node;
    CPPtr<CPCar>               car;
    ScriptedBody               body;
    std::vector<SPCarParticle> particles;
};

TEST_F(CarModelTest, MarksEveryPointThreeCarryTheRestAndSkipTheLanding)
{
    body.Touch(0, Vec3(5, 5, 0.3f));             // the first contact is a landing
    car->Simulate(body, kDt);
    EXPECT_EQ(Count("trace"), 0);
    EXPECT_FALSE(car->IsAirborne(0));
    EXPECT_EQ(car->GetMark(0), Vec3(5, 5, 0));   // jumped to the landing point

    body.Touch(0, Vec3(6, 5, 0));                 // 1.0 along the ground: three marks, 0.1 left
    car->Simulate(body, kDt);
    ASSERT_EQ(Count("trace"), 3);
    EXPECT_NEAR(particles[0].position.x, 5.3f, 1e-5f);
    EXPECT_NEAR(particles[2].position.x, 5.9f, 1e-5f);
    EXPECT_FLOAT_EQ(particles[0].startSize, 0.2f);
    EXPECT_FLOAT_EQ(particles[0].lifetime, 2.0f);
    EXPECT_EQ(particles[0].fade, 1);
    EXPECT_EQ(particles[0].velocity, Vec3());

    body.Touch(0, Vec3(6.25f, 5, 0));             // 0.1 carried + 0.25: one more
    car->Simulate(body, kDt);
    ASSERT_EQ(Count("trace"), 4);
    EXPECT_NEAR(particles[3].position.x, 6.2f, 1e-5f);

    body.Lift(0);                                  // a jump
    car->Simulate(body, kDt);
    EXPECT_TRUE(car->IsAirborne(0));
    body.Touch(0, Vec3(20, 5, 0));
    car->Simulate(body, kDt);
    EXPECT_EQ(Count("trace"), 4);
    EXPECT_EQ(car->GetMark(0), Vec3(20, 5, 0));
    EXPECT_FLOAT_EQ(car->GetCompression(0), 0.0f); // depth 0.5 - 0.5
}

TEST_F(CarModelTest, GripAndDriveForces)
{
    // One wheel on the ground; the sideways force is F.x, the drive F.y (spring and damper act
    // along z only).
    const struct { int wheel; float vx, vy, throttle, mass, fx, fy; } cases[] = {
        {0, 0.0011f, 0, 0, 1e9f, -960.0f, 0},     // front: constant against any slide
        {0, 0.5f, 0, 0, 1e9f, -960.0f, 0},
        {1, -30.0f, 0, 0, 1e9f, 960.0f, 0},
        {0, 0.0009f, 0, 0, 1e9f, 0, 0},           // below the slide threshold: none
        {2, 2.0f, 0, 0, 1e9f, -800.0f, 0},        // rear: 400 per unit of slide
        {3, -0.5f, 0, 0, 1e9f, 200.0f, 0},
        {0, 0.01f, 0, 0, 12.0f, -4.5f, 0},        // cut to the force that stops the slide
        {0, 0, 20.0f, 1.0f, 1e9f, 0, -3.5f},      // throttle 1: factor 1 at every speed
        {0, 0, -45.0f, -1.0f, 1e9f, 0, 0.35f},    // throttle -1 at fwd -45: factor 0.1
        {0, 0, -15.0f, 0.4f, 1e9f, 0, -0.7f},     // throttle 0.4 at fwd -15: factor 0.5
        {2, 0, 7.5f, -1.0f, 1e9f, 0, 1.75f},      // backwards at 7.5: factor 0.5
    };
    for (const auto& c : cases) {
        SetUp();
        body = ScriptedBody();
        body.mass = c.mass;
        body.velocity = Vec3(c.vx, c.vy, 0);
        body.Touch(c.wheel, Vec3(0, 0, 0));
        CPCar::SetControl(node, c.throttle, 0.0f);
        car->Simulate(body, kDt);
        EXPECT_NEAR(body.force.x, c.fx, 1e-3f) << "wheel " << c.wheel << " vx " << c.vx << " vy " << c.vy;
        EXPECT_NEAR(body.force.y, c.fy, 1e-3f) << "wheel " << c.wheel << " vx " << c.vx << " vy " << c.vy;
        TearDown();
    }
}

// The tuned hold: a car without throttle is held along its roll only once it has come nearly
// to rest, and stays held when thrown, until the throttle is given. Rear wheel 2, rolling along
// the body's y, so F.y is the hold (and the drive).
TEST_F(CarModelTest, AParkedCarIsHeldAlongItsRollUntilTheThrottle)
{
    const SPCarConstants tuned;
    car->SetConstants(tuned);
    body.Touch(2, Vec3(0, 0, 0));
    const struct { float vy, throttle; bool parked; float fy; const char* what; } steps[] = {
        {3.0f, 0.0f, false, 0.0f, "coasting at 3: rolls freely"},
        {0.4f, 0.0f, true, -tuned.holdGrip, "below the park speed: held"},
        {-12.0f, 0.0f, true, tuned.holdGrip, "thrown at 12: still held, against the roll"},
        {0.0f, 1.0f, false, -tuned.drive, "the throttle releases it"},
        {12.0f, 0.0f, false, 0.0f, "released at 12: rolls freely"},
    };
    for (const auto& step : steps) {
        body.velocity = Vec3(0, step.vy, 0);
        CPCar::SetControl(node, step.throttle, 0.0f);
        car->Simulate(body, kDt);
        EXPECT_EQ(car->IsParked(), step.parked) << step.what;
        EXPECT_NEAR(body.force.y, step.fy, 1e-3f) << step.what;
        EXPECT_NEAR(body.force.x, 0.0f, 1e-3f) << step.what;
    }
}

// Steering adds to the drive by its size, whichever way the wheels turn: a car turning left
// pulls as hard as one turning right (the shipped jeep steers at 1.2 either way). Rear wheel 2
// at rest, so F.y is the drive alone.
TEST_F(CarModelTest, SteeringBoostsTheDriveEvenlyToBothSides)
{
    const SPCarConstants tuned;
    car->SetConstants(tuned);
    auto drive = [&](float steering) {
        body.Touch(2, Vec3(0, 0, 0));
        CPCar::SetControl(node, 1.0f, steering);
        car->Simulate(body, kDt);
        return body.force.y;
    };
    const float straight = drive(0.0f);
    ASSERT_LT(straight, 0.0f) << "full throttle pulls along -y";
    for (float steering : {0.6f, 1.2f}) {
        const float boosted = straight * (1.0f + tuned.steerBoost * steering);
        EXPECT_NEAR(drive(steering), boosted, 1e-3f) << "steering " << steering;
        EXPECT_NEAR(drive(-steering), boosted, 1e-3f) << "steering " << -steering;
    }
}

TEST_F(CarModelTest, DustOnlyWhenDrivingOrRolling)
{
    for (int i = 0; i < 4; ++i)
        body.Touch(i, Vec3(float(i), 0, 0));
    for (int step = 0; step < 3000; ++step)   // 20 s at rest, throttle 0
        car->Simulate(body, kDt);
    EXPECT_EQ(Count("pil"), 0);
    EXPECT_EQ(Count("trace"), 0);

    CPCar::SetControl(node, 1.0f, 0.0f);
    for (int step = 0; step < 3000; ++step)
        car->Simulate(body, kDt);
    ASSERT_GT(Count("pil"), 0);
    const SPCarParticle& dust = particles.front();
    EXPECT_EQ(dust.velocity, Vec3(0, 0, 1.5f));
    EXPECT_FLOAT_EQ(dust.startSize, 0.5f);
    EXPECT_FLOAT_EQ(dust.sizeGrowth, 2.0f);
    EXPECT_FLOAT_EQ(dust.lifetime, 1.5f);
}

TEST_F(CarModelTest, DustTimersDrawFromTheProjectGenerator)
{
    car->Simulate(body, kDt);
    SeedRand(1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(car->GetDustTimer(i), float(Rand()) / float(kRandMax) * 0.1f + kDt) << i;
}

TEST_F(CarModelTest, SensorsAfterTheWheelsChangeNothing)
{
    SPSensorReading forward;
    forward.lineUnit = Vec3(0, -1, 0);
    forward.depth = 4.0f;
    forward.contactPoint = Vec3(0, -6, 0);
    forward.normal = Vec3(0, 1, 0);
    body.sensors.push_back(forward);
    CPCar::SetControl(node, 1.0f, 0.3f);
    for (int step = 0; step < 5; ++step)
        car->Simulate(body, kDt);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(car->IsAirborne(i));
        EXPECT_EQ(car->GetMark(i), Vec3());
        EXPECT_FLOAT_EQ(car->GetSpin(i), -5 * kDt);   // airborne: spin -= dt x throttle
        EXPECT_EQ(car->GetContactSteps(i), 0u);
    }
    EXPECT_EQ(body.force, Vec3());
    EXPECT_EQ(body.torque, Vec3());
    EXPECT_TRUE(particles.empty() || Count("trace") == 0);
}

TEST_F(CarModelTest, VisualWheelsTurnAndLift)
{
    body.velocity = Vec3(0, -3, 0);
    for (int i = 0; i < 4; ++i)
        body.Touch(i, Vec3(0, 0, 0), 0.5f + 0.1f * float(i));
    CPCar::SetControl(node, 0.0f, 0.3f);
    car->Simulate(body, kDt);
    const float spin = -3.0f * kDt / 3.0f;       // throttle >= 0: backwards with the speed
    const float halfPi = 1.5707963f;
    const struct { float yaw, pitch, roll; } table[4] = {
        {-halfPi, -0.3f, spin}, {halfPi, 0.3f, -spin}, {-halfPi, 0, spin}, {halfPi, 0, -spin},
    };
    for (int i = 0; i < 4; ++i) {
        CPPtr<CPGameObject> wheel = node->GetChild(CPCar::kWheelNames[i]);
        D3DXQUATERNION expected;
        D3DXQuaternionRotationYawPitchRoll(&expected, table[i].yaw, table[i].pitch, table[i].roll);
        const D3DXQUATERNION& q = wheel->GetRotation();
        EXPECT_NEAR(q.x, expected.x, 1e-5f) << i;
        EXPECT_NEAR(q.y, expected.y, 1e-5f) << i;
        EXPECT_NEAR(q.z, expected.z, 1e-5f) << i;
        EXPECT_NEAR(q.w, expected.w, 1e-5f) << i;
        EXPECT_NEAR(wheel->GetPosition().z, 0.1f * float(i), 1e-6f) << i;
        EXPECT_FLOAT_EQ(car->GetSpin(i), spin) << i;
    }
    // The steering direction: the body's (sin s, cos s) flattened.
    EXPECT_NEAR(car->GetSteeringDirection().x, std::sin(0.3f), 1e-6f);
    EXPECT_NEAR(car->GetSteeringDirection().y, std::cos(0.3f), 1e-6f);
    EXPECT_FLOAT_EQ(car->GetSpeed(), 3.0f);
}

TEST_F(CarModelTest, ACarOutlivingItsNodeTouchesNothingOfIt)
{
    node->SetVehicle(CPPtr<IPCar>());
    node.Reset();
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(car->GetNode(), nullptr);
    body.Touch(0, Vec3(1, 1, 0));
    car->Simulate(body, kDt);                    // no visual wheels to pose
    EXPECT_FALSE(car->IsAirborne(0));
    EXPECT_EQ(car->GetController(), nullptr);
    car->Detach();
}

}   // namespace
