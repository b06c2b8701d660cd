// The shipped jeep driven by its own script from the keyboard on the shipped level 1, every task
// at the program's priority: the input task (12), the car's script (200, woken with the car),
// the physics (400) and the level (500). The throttle of a key pressed in one frame reaches the
// wheels in the next frame's physics: the car's script hands it to the car before the physics,
// but the car hands it on to its vehicle in the level's update, after them. The script lets go
// of the throttle while the car's speed over the ground, as the engine gives it, is at the top
// speed of the fitted engine.
#include "JeepKeysFixture.h"

#include "core/PFrameOrder.h"
#include "support/ProbeTask.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kAfterPhysics = frame_order::kPhysics + 1;
constexpr int kBeforeTheCar = frame_order::kWokenObjects - 1;   // just before the car's script

class JeepThrottleTest : public JeepKeysFixture {
protected:
    void BeforeTheLevelStarts() override
    {
        // What the wheels drove with in each pass: the vehicle's throttle right after the physics.
        probe = new CPProbeTask("wheels", nullptr, kAfterPhysics);
        probe->onExecute = [this] {
            const CPCar* vehicle = level ? CPCar::Of(level->GetPlayer().Get()) : nullptr;
            wheels.push_back(vehicle ? vehicle->GetThrottle() : 0.0f);
            scripted.push_back(level ? level->GetPlayer()->GetThrottle() : 0.0f);
        };
        ASSERT_TRUE(kernel->AddTask(CPPtr<IPTask>(probe.Get())));
        // The speed the car's script reads in each pass.
        speedProbe = new CPProbeTask("speed", nullptr, kBeforeTheCar);
        speedProbe->onExecute = [this] {
            const CPPlayer* car = level ? level->GetPlayer().Get() : nullptr;
            speeds.push_back(car ? car->GetGroundSpeed() : 0.0);
        };
        ASSERT_TRUE(kernel->AddTask(CPPtr<IPTask>(speedProbe.Get())));
    }
    void TearDown() override
    {
        JeepKeysFixture::TearDown();
        probe.Reset();
        speedProbe.Reset();
        IPMMObject::DeleteReleasedObjects();
    }

    // Presses the key for the next pass and answers the passes until the wheels drove with a
    // throttle (0: the pass of the press itself); -1 when they never did within frames.
    int PassesUntilTheWheelsDrive(int code, int frames)
    {
        keyboard.SetKey(code, true);
        wheels.clear();
        Passes(frames);
        for (int i = 0; i < int(wheels.size()); ++i)
            if (wheels[size_t(i)] != 0.0f)
                return i;
        return -1;
    }

    CPPtr<CPProbeTask>               probe;
    CPPtr<CPProbeTask>               speedProbe;
    std::vector<double>              speeds;
    std::vector<float>               wheels;
    std::vector<float>               scripted;   // the car's throttle as the script left it, same passes
};

} // namespace

TEST_F(JeepThrottleTest, AKeyPressedReachesTheWheelsInTheNextFramesPhysics)
{
    for (float throttle : wheels)
        ASSERT_EQ(throttle, 0.0f) << "nothing drove before the key";
    const int latency = PassesUntilTheWheelsDrive(kKeyW, 4);
    RecordProperty("ThrottleLatencyFrames", latency);
    EXPECT_EQ(latency, 1);
    ASSERT_GT(level->GetPlayer()->GetThrottle(), 0.0f) << "the script's throttle for the forward key";
    // The script's throttle changes as the car gets going: the wheels drive with the one it
    // left in the pass before.
    ASSERT_GE(scripted.size(), 2u);
    EXPECT_EQ(wheels.back(), scripted[scripted.size() - 2]) << "a cool engine drives with all of it";
}

TEST_F(JeepThrottleTest, TheScriptLetsGoOfTheThrottleAtTheTopSpeedOverTheGround)
{
    const float topSpeed = gameData->FindByNameC("engine1")->carParameter1;
    CPPlayer* car = level->GetPlayer().Get();
    keyboard.SetKey(kKeyW, true);
    int cut = 0;
    Vec3 before = car->GetPosition();
    for (int pass = 0; pass < 160; ++pass) {
        speeds.clear();
        Pass();
        ASSERT_EQ(speeds.size(), 1u);
        const Vec3 after = car->GetPosition();
        const double dx = double(after.x) - double(before.x), dy = double(after.y) - double(before.y);
        EXPECT_EQ(car->GetGroundSpeed(), std::sqrt(dx * dx + dy * dy) / double(kFrame)) << pass;
        before = after;
        const bool atTop = speeds[0] >= double(topSpeed);
        EXPECT_EQ(car->GetThrottle() == 0.0f, atTop) << pass << ": " << speeds[0];
        cut += atTop ? 1 : 0;
    }
    EXPECT_GT(cut, 0) << "the car reached its top speed";
}
