// Making a car of a node: the wheel sensors and their order, the controller, replacing a car,
// and the nodes that cannot be cars.
#include "PhysicsFixture.h"

#include "physics/PCar.h"
#include "support/LogCapture.h"

namespace {

class CarSetupTest : public PhysicsFixture {
protected:
    // A box body with wheel dummies at the given positions (fr, lf, rr, lr); a null name skips.
    CPPtr<CPGameObject> MakeCarNode(const char* skip = nullptr)
    {
        CPPtr<CPGameObject> node = MakeNode(Vec3(0, 0, 3), 12.0f, Vec3(2, 4, 0.7f), "car");
        const Vec3 at[4] = {Vec3(0.8f, 1.2f, -0.3f), Vec3(-0.8f, 1.2f, -0.3f), Vec3(0.8f, -1.2f, -0.3f),
                            Vec3(-0.8f, -1.2f, -0.3f)};
        for (int i = 0; i < 4; ++i) {
            if (skip && std::string(skip) == CPCar::kWheelNames[i])
                continue;
            CPPtr<CPGameObject> wheel = new CPGameObject(CPCar::kWheelNames[i]);
            wheel->SetPosition(at[i]);
            node->AddChild(wheel);
        }
        return node;
    }

    CPLogCapture log;
};

TEST_F(CarSetupTest, SensorsUnderTheDummiesInWheelOrderAndAControllerEveryStep)
{
    InitWithGround();
    CPPtr<CPGameObject> node = MakeCarNode();
    physics->AddObject(node);
    physics->CreateBodyFor(node, true);
    physics->CreateCar(node);
    CPCar* car = CPCar::Of(node);
    ASSERT_NE(car, nullptr);
    CPPhysicsBody* body = Data(node)->GetRigidBody();
    ASSERT_EQ(body->GetSensorCount(), 4);
    const Vec3 starts[4] = {Vec3(0.8f, 1.2f, 0.2f), Vec3(-0.8f, 1.2f, 0.2f), Vec3(0.8f, -1.2f, 0.2f),
                            Vec3(-0.8f, -1.2f, 0.2f)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(body->GetSensor(i)->GetLinePos(), starts[i]) << i;
        EXPECT_EQ(body->GetSensor(i)->GetLineVector(), Vec3(0, 0, -1.5f)) << i;
        EXPECT_EQ(car->GetSensorStart(i), starts[i]) << i;
        EXPECT_EQ(car->GetMark(i), Vec3(starts[i].x, starts[i].y, 0)) << i;
        EXPECT_TRUE(car->IsAirborne(i)) << i;
    }
    ASSERT_EQ(body->GetControllerCount(), 1);
    EXPECT_EQ(body->GetController(0)->GetPeriod(), 0);
    EXPECT_EQ(car->GetController(), body->GetController(0));
    EXPECT_FLOAT_EQ(body->GetMass(), 12.0f);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), car->GetConstants().bodyDamping);

    CPCar::SetControl(node, 1.0f, -0.6f);
    EXPECT_FLOAT_EQ(car->GetThrottle(), 1.0f);
    EXPECT_FLOAT_EQ(car->GetSteering(), -0.6f);

    // The controller runs in every step.
    StepFrames(3);
    EXPECT_EQ(car->GetSteps(), 3u);
}

TEST_F(CarSetupTest, ANewCarReplacesTheEarlierOne)
{
    InitWithGround();
    CPPtr<CPGameObject> node = MakeCarNode();
    physics->AddObject(node);
    physics->CreateBodyFor(node, true);
    physics->CreateCar(node);
    CPPtr<CPCar> first(CPCar::Of(node));
    CPPhysicsBody* body = Data(node)->GetRigidBody();
    body->AddSensor()->SetLineSensor(Vec3(), Vec3(0, -10, 0));  // the level's forward sensor

    physics->CreateCar(node);
    CPCar* second = CPCar::Of(node);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.Get());
    EXPECT_EQ(first->GetController(), nullptr);  // the earlier car drives nothing more
    EXPECT_EQ(body->GetControllerCount(), 1);
    EXPECT_EQ(body->GetSensorCount(), 5);         // the wheels' sensors are taken over
    EXPECT_EQ(second->GetFirstSensor(), 0);
    StepFrames(2);
    EXPECT_EQ(second->GetSteps(), 2u);
    EXPECT_EQ(first->GetSteps(), 0u);
}

TEST_F(CarSetupTest, NodesThatCannotBeCars)
{
    InitWithGround();
    // A wheel dummy missing: one log line, no car, nothing added to the body.
    CPPtr<CPGameObject> noWheel = MakeCarNode("rr");
    physics->CreateBodyFor(noWheel, true);
    physics->CreateCar(noWheel);
    EXPECT_TRUE(log.Contains("CAR: 'car' has no wheel 'rr'; no car"));
    EXPECT_EQ(CPCar::Of(noWheel), nullptr);
    EXPECT_EQ(Data(noWheel)->GetRigidBody()->GetSensorCount(), 0);
    EXPECT_EQ(Data(noWheel)->GetRigidBody()->GetControllerCount(), 0);

    // No rigid body (built while the timer was stopped): one log line, no car.
    timer->Stop();
    CPPtr<CPGameObject> noBody = MakeCarNode();
    physics->CreateBodyFor(noBody, true);
    physics->CreateCar(noBody);
    EXPECT_EQ(CPCar::Of(noBody), nullptr);
    EXPECT_TRUE(log.Contains("CAR: 'car' has no rigid body; no car"));

    // Control of a node without a car does nothing.
    CPCar::SetControl(noBody, 1.0f, 0.5f);
    CPCar::SetControl(CPPtr<CPGameObject>(), 1.0f, 0.5f);
    physics->CreateCar(CPPtr<CPGameObject>());
}

}   // namespace
