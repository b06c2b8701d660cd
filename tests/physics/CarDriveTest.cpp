// The demo jeep driven on a flat ground quad by the real physics task, in frames of 1/60 s of
// game time: it settles, rests, accelerates, brakes, reverses, coasts and turns circles as a
// player expects. Each criterion is one assertion; the figures are printed for docs/physics.md.
#include "PhysicsFixture.h"

#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "physics/PCar.h"
#include "physics/PCarParticles.h"
#include "support/RecordingDevice.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// One frame of game time; `Frame` puts it in `g_frameDelta` before each physics pass, and `Run`
// and `RunUntil` count time in whole frames of it.
const float kFrame = 1.0f / 60.0f;
const float kPi = 3.14159265f;

// Used by `Frame` to count any frame whose controller force or torque, position or speed went NaN
// or infinite; every test expects that count to stay at zero.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class CarDriveTest : public PhysicsFixture {
protected:
    // The order matters: the game folder must be current before the loader reads jeep.rdf, and the
    // old folder is kept so `TearDown` can go back to it.
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        previousDir = cwd;
        ASSERT_EQ(chdir(KORSAVIA_GAME_DIR), 0) << "the build's game folder holds jeep.rdf";
        device = InstallRecordingDevice();
        materials = new CPMaterialManager;
        loader = new CPRenderObjectLoader;
        // The lambda captures `this`, so `TearDown` clears the sink first. Particles of type
        // "trace" count as marks; every other type counts as dust.
        SetCarParticleSink([this](const SPCarParticle& p) { ++(p.type == "trace" ? marks : dust); });

        // The level's ground quad (1000 x 1000), then the car as the level builds it.
        physics->AddStaticMesh(MakeQuadMesh(Vec3(), 1000.0f));
        // The ground quad is added before `Init`, and the jeep only after it.
        physics->Init();
        loader->Load(jeep, "jeep.rdf", 20);
        ASSERT_TRUE(jeep);
        // The jeep starts 2.5 above the ground so it falls onto its wheels. Settling is that fall
        // ending with four wheels down.
        jeep->SetPosition(Vec3(0, 0, 2.5f));
        jeep->SetRotation(D3DXQUATERNION(0, 0, 0, 1));
        jeep->UpdateMatrices();
        physics->AddObject(jeep);
        // The rigid body must exist before `CreateCar` builds the car on it. After this,
        // `CPCar::Of` finds the car.
        physics->CreateBodyFor(jeep, true);
        physics->CreateCar(jeep);
        car = CPCar::Of(jeep);
        ASSERT_NE(car, nullptr);
        CPPhysicsBody* body = Data(jeep)->GetRigidBody();
        body->AddSensor()->SetLineSensor(Vec3(), Vec3(0, -10, 0));   // the level's forward sensor
        body->UpdateBoundingInfo();
        Data(jeep)->SetControllerRequest(true);
    }
    void TearDown() override
    {
        // Teardown runs roughly in the reverse order of setup. The sink and the jeep are dropped
        // before the fixture's physics goes away, then the loader and the materials, then the
        // released objects, then the recording device, and last the working folder is restored.
        SetCarParticleSink(nullptr);
        car = nullptr;
        jeep.Reset();
        PhysicsFixture::TearDown();
        delete loader;
        delete materials;
        IPMMObject::DeleteReleasedObjects();
        UninstallRecordingDevice(device);
        if (!previousDir.empty()) {
            EXPECT_EQ(chdir(previousDir.c_str()), 0);
        }
    }

    // One frame: the physics task, then the checks that hold in every frame.
    void Frame()
    {
        // The frame length is set for every pass, before `Execute` reads it.
        g_frameDelta = kFrame;
        physics->Execute();
        time += kFrame;
        const CPPhysicsController* controller = car->GetController();
        const D3DXQUATERNION& q = jeep->GetRotation();
        // A missing controller counts as a fault, just like a non-finite value.
        if (!controller || !Finite(controller->GetControllerForce()) || !Finite(controller->GetControllerTorque()) ||
            !std::isfinite(car->GetSpeed()) || !Finite(jeep->GetPosition()) || !std::isfinite(q.x) ||
            !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
            ++notFinite;
    }
    // Frames for that many game seconds.
    void Run(float seconds)
    {
        // The frame count is rounded, not truncated, so 2 s gives exactly 120 frames even when
        // seconds/kFrame comes out just under 120. Zero or negative seconds run no frames.
        for (long n = seconds > 0.0f ? std::lround(seconds / kFrame) : 0; n > 0; --n)
            Frame();
    }
    // Frames until the condition holds or the limit (game s) passes; answers the time taken.
    template <class Condition> float RunUntil(float limit, Condition done)
    {
        const float start = time;
        // The condition is tested before each frame, so one that already holds costs no time. The
        // 1e-4 slack lets the last frame run despite rounding in the summed float time: a limit of
        // 2 allows 120 frames. If the condition never holds, 1e9 is returned, so any `EXPECT_LE`
        // on the result fails.
        while (time - start < limit + 1e-4f) {
            if (done())
                return time - start;
            Frame();
        }
        return done() ? time - start : 1e9f;
    }
    int WheelsOnGround() const
    {
        int n = 0;
        for (int i = 0; i < CPCar::kWheels; ++i)
            n += car->IsAirborne(i) ? 0 : 1;
        return n;
    }
    Vec3 Axis(int row) const
    {
        const D3DXMATRIX& m = jeep->GetWorldMatrix();
        // Reads row `row` of the world matrix as a vector, with rows laid out four floats apart
        // from `_11`. Row 1 is the body's y axis and row 2 its up axis.
        const float* r = &m._11 + 4 * row;
        return Vec3(r[0], r[1], r[2]).normalize();
    }
    // The car faces along its body's -y. That is why the coasting test starts at y = 300 and runs
    // toward -y.
    Vec3 Forward() const { return -Axis(1); }
    float Heading() const { return std::atan2(Forward().y, Forward().x); }
    // The angle between the body's up axis and world z, in degrees. The clamp keeps rounding from
    // pushing `acos` outside [-1, 1].
    float Tilt() const { return std::acos(std::min(1.0f, std::max(-1.0f, Axis(2).z))) * 180.0f / kPi; }
    Vec3 Velocity() const { return Data(jeep)->GetRigidBody()->GetVelocity(); }
    void Settle() { Run(2.0f); }
    void Drive(float throttle, float steering) { CPCar::SetControl(jeep, throttle, steering); }

    std::string          previousDir;
    CPRecordingDevice*   device = nullptr;
    CPMaterialManager*   materials = nullptr;
    CPRenderObjectLoader* loader = nullptr;
    CPPtr<CPGameObject>  jeep;
    CPCar*               car = nullptr;
    float                time = 0.0f;
    int                  notFinite = 0;
    int                  marks = 0;
    int                  dust = 0;
};

TEST_F(CarDriveTest, SettlesAndRests)
{
    const float settle = RunUntil(2.0f, [&] { return WheelsOnGround() == 4 && car->GetSpeed() < 0.05f; });
    // Tops the wait up to a full 2 s, so the rest window always starts at the same time. A failed
    // settle (1e9) adds nothing.
    if (settle < 2.0f)
        Run(2.0f - settle);
    std::printf("DRIVE settle: %.3f s, height %.4f, wheels %d, speed %.4f\n", settle, jeep->GetPosition().z,
                WheelsOnGround(), car->GetSpeed());
    EXPECT_LE(settle, 2.0f);
    EXPECT_EQ(WheelsOnGround(), 4);

    // Marks and dust raised while landing are discarded, so only the 300 frames (5 s) at rest are
    // counted.
    marks = dust = 0;
    const Vec3 start = jeep->GetPosition();
    float low = start.z, high = start.z, drift = 0, fastest = 0;
    for (int n = 0; n < 300; ++n) {
        Frame();
        const Vec3 p = jeep->GetPosition();
        low = std::min(low, p.z);
        high = std::max(high, p.z);
        drift = std::max(drift, std::hypot(p.x - start.x, p.y - start.y));
        fastest = std::max(fastest, car->GetSpeed());
    }
    std::printf("DRIVE rest: height range %.5f, drift %.5f, speed %.5f, marks %d, dust %d\n", high - low, drift,
                fastest, marks, dust);
    EXPECT_LT(high - low, 0.005f);
    EXPECT_LT(drift, 0.05f);
    EXPECT_LT(fastest, 0.02f);
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(dust, 0);
    EXPECT_EQ(notFinite, 0);
}

TEST_F(CarDriveTest, FullThrottleBrakeReverseAndCoast)
{
    Settle();
    const Vec3 start = jeep->GetPosition();
    Drive(1.0f, 0.0f);
    float offLine = 0;
    // The car drives along y, so drift in x measures how far it strays off its line. It is only
    // sampled within the first 100 units from the start.
    const float to15 = RunUntil(10.0f, [&] {
        const Vec3 p = jeep->GetPosition();
        if (std::hypot(p.x - start.x, p.y - start.y) <= 100.0f)
            offLine = std::max(offLine, std::fabs(p.x - start.x));
        return car->GetSpeed() >= 15.0f;
    });
    float top = 0;
    // Eight more seconds, 480 frames, at full throttle to find the top speed.
    for (int n = 0; n < int(8.0f / kFrame); ++n) {
        Frame();
        const Vec3 p = jeep->GetPosition();
        if (std::hypot(p.x - start.x, p.y - start.y) <= 100.0f)
            offLine = std::max(offLine, std::fabs(p.x - start.x));
        top = std::max(top, car->GetSpeed());
    }
    std::printf("DRIVE throttle 1: speed 15 after %.3f s, top %.3f, off the line %.4f over 100\n", to15, top, offLine);
    EXPECT_LE(to15, 3.0f);
    EXPECT_GE(top, 20.0f);
    EXPECT_LE(top, 30.0f);
    EXPECT_LT(offLine, 1.0f);

    Drive(-1.0f, 0.0f);
    // Full reverse throttle while still moving forward acts as the brake. The time is taken until
    // speed falls below 1.
    const float stop = RunUntil(10.0f, [&] { return car->GetSpeed() < 1.0f; });
    float reverse = 0;
    for (int n = 0; n < int(10.0f / kFrame); ++n) {
        Frame();
        reverse = std::max(reverse, car->GetSpeed());
    }
    // A negative component along forward shows the car is really moving backwards, whatever sign
    // the speed reading has.
    const float backwards = Velocity().dot(Forward());
    std::printf("DRIVE throttle -1: below 1 after %.3f s, reverse %.3f (along forward %.3f)\n", stop, reverse, backwards);
    EXPECT_LE(stop, 4.0f);
    EXPECT_LT(backwards, -1.0f);
    EXPECT_LE(reverse, 15.0f);
    EXPECT_EQ(notFinite, 0);
}

TEST_F(CarDriveTest, CoastsToAStop)
{
    Settle();
    Drive(1.0f, 0.0f);
    Run(10.0f);
    const float top = car->GetSpeed();
    Drive(0.0f, 0.0f);
    const float coast = RunUntil(15.0f, [&] { return car->GetSpeed() < 0.5f; });
    std::printf("DRIVE throttle 0 from %.3f: below 0.5 after %.3f s\n", top, coast);
    EXPECT_LE(coast, 10.0f);
    EXPECT_EQ(notFinite, 0);
}

// The farthest the parked car's centre moves on the ground in 5 s after one shove at a point of
// its body (body frame), from rest with no throttle.
TEST_F(CarDriveTest, AParkedCarHoldsUnderAShove)
{
    // Impulses as the game deals them to the jeep (mass 12): a plasma bolt (150 along its flight),
    // the heaviest creature blow (3 x push 12), each along the car's length and across it, at the
    // height the shots and blows meet the body.
    const struct { const char* what; Vec3 impulse; float within; } shoves[] = {
        {"plasma along", Vec3(0.0f, 150.0f, 0.0f), 1.5f},
        {"plasma across", Vec3(150.0f, 0.0f, 0.0f), 1.5f},
        {"blow along", Vec3(0.0f, -36.0f, 0.0f), 0.3f},
        {"blow across", Vec3(-36.0f, 0.0f, 0.0f), 0.3f},
    };
    Settle();
    CPPhysicsBody* body = Data(jeep)->GetRigidBody();
    // Each shove starts from where the previous one left the car, and `moved` is measured from
    // that new start.
    for (const auto& shove : shoves) {
        const Vec3 start = jeep->GetPosition();
        // The impulse is applied 0.5 above the car's position.
        body->ApplyImpulse(shove.impulse, start + Vec3(0.0f, 0.0f, 0.5f));
        float moved = 0;
        for (int n = 0; n < int(5.0f / kFrame); ++n) {
            Frame();
            const Vec3 p = jeep->GetPosition();
            moved = std::max(moved, std::hypot(p.x - start.x, p.y - start.y));
        }
        std::printf("DRIVE parked, %s: moved %.3f, speed after 5 s %.4f\n", shove.what, moved, car->GetSpeed());
        EXPECT_LE(moved, shove.within) << shove.what;
        EXPECT_LT(car->GetSpeed(), 0.05f) << shove.what << ": at rest again";
    }
    EXPECT_EQ(notFinite, 0);
}

// Releasing the throttle at top speed, the car rolls about as far in 15 s as a car without any
// hold: the hold waits until the car is nearly still.
TEST_F(CarDriveTest, CoastsFromTopSpeedAsFarAsWithoutAHold)
{
    struct SPCoast { float atSpeed = 0; float total = 0; float still = 0; };
    // Each run resets the position and stops the body. It then settles, drives 10 s at full
    // throttle, and coasts 15 s with the throttle released. The changed `holdGrip` stays in the
    // car's constants after the run.
    auto coast = [&](float holdGrip) {
        SPCarConstants constants = car->GetConstants();
        constants.holdGrip = holdGrip;
        car->SetConstants(constants);
        CPPhysicsBody* body = Data(jeep)->GetRigidBody();
        body->SetPos(Vec3(0.0f, 300.0f, jeep->GetPosition().z));   // room to run toward -y
        body->SetVelocity(Vec3());
        Settle();
        Drive(1.0f, 0.0f);
        Run(10.0f);
        Drive(0.0f, 0.0f);
        SPCoast result;
        result.still = 1e9f;
        Vec3 last = jeep->GetPosition();
        for (int n = 0; n < int(15.0f / kFrame); ++n) {
            Frame();
            const Vec3 p = jeep->GetPosition();
            const float step = std::hypot(p.x - last.x, p.y - last.y);
            result.total += step;
            // Only distance covered above speed 5 is counted here. A hold acting too early would
            // shorten it, which is why the two runs must agree within 1%.
            result.atSpeed += car->GetSpeed() > 5.0f ? step : 0.0f;
            // The first time speed drops below 0.05. It stays 1e9 if the car never stops.
            if (car->GetSpeed() < 0.05f)
                result.still = std::min(result.still, float(n + 1) * kFrame);
            last = p;
        }
        return result;
    };
    // A grip of 0 gives the baseline with no hold; the second run uses the default constants'
    // grip.
    const SPCoast rolling = coast(0.0f);
    const SPCoast held = coast(SPCarConstants().holdGrip);
    std::printf("DRIVE coast 15 s from top speed: without a hold %.2f (%.2f above speed 5), still after %.2f s; "
                "with it %.2f (%.2f), still after %.2f s\n", rolling.total, rolling.atSpeed, rolling.still, held.total,
                held.atSpeed, held.still);
    EXPECT_NEAR(held.atSpeed, rolling.atSpeed, 0.01f * rolling.atSpeed);
    EXPECT_GE(held.total, 0.97f * rolling.total);
    EXPECT_LE(held.still, 15.0f) << "comes to rest";
    EXPECT_EQ(notFinite, 0);
}

class CarCircleTest : public CarDriveTest, public ::testing::WithParamInterface<float> {};

TEST_P(CarCircleTest, FullThrottleFullSteeringTurnsTightCircles)
{
    Settle();
    Drive(1.0f, GetParam());
    // Counters are snapshot here so only this run counts. Contact is each wheel's share of physics
    // steps spent touching the ground, and the lowest wheel is kept.
    const uint64_t steps0 = car->GetSteps();
    uint64_t contact0[4];
    for (int i = 0; i < 4; ++i)
        contact0[i] = car->GetContactSteps(i);
    float turned = 0, heading = Heading(), tilt = 0;
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (int n = 0; n < int(10.0f / kFrame); ++n) {
        Frame();
        float dh = Heading() - heading;
        // Wraps the change into [-pi, pi], so crossing the atan2 seam is not counted as a full
        // turn. For example, going from 3.1 to -3.1 gives -6.2; round(-0.987) is -1, so the change
        // becomes about 0.083.
        dh -= 2 * kPi * std::round(dh / (2 * kPi));
        turned += dh;
        heading = Heading();
        tilt = std::max(tilt, Tilt());
        // The extents are sampled only in the last 5 s, once the circle has formed. The radius is
        // half the larger of the two extents.
        if (n >= int(5.0f / kFrame)) {
            const Vec3 p = jeep->GetPosition();
            lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
            lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
        }
    }
    const float radius = std::max(hi[0] - lo[0], hi[1] - lo[1]) / 2;
    float contact = 1;
    for (int i = 0; i < 4; ++i)
        contact = std::min(contact, float(car->GetContactSteps(i) - contact0[i]) / float(car->GetSteps() - steps0));
    std::printf("DRIVE circle steering %.1f: turned %.2f rad, radius %.3f, tilt %.2f deg, contact %.4f, speed %.3f\n",
                GetParam(), turned, radius, tilt, contact, car->GetSpeed());
    // At least one full turn in either direction, since the sign follows the steering.
    EXPECT_GE(std::fabs(turned), 2 * kPi);
    EXPECT_LT(radius, 40.0f);
    EXPECT_LT(tilt, 20.0f);
    EXPECT_GE(contact, 0.95f);
    EXPECT_EQ(notFinite, 0);
}

// Left and right steering, each at 0.6.
INSTANTIATE_TEST_SUITE_P(Steering, CarCircleTest, ::testing::Values(0.6f, -0.6f));

}   // namespace
