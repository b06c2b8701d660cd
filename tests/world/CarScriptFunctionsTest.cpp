// The player's car's script functions, Jump and IsRigid, FindObject and StartAnimation, on the
// car the level loader builds.
#include "PlayerFixture.h"

#include "physics/PPhysicsScriptFunctions.h"
#include "scene/PSceneScriptFunctions.h"
#include "script/PObjectText.h"
#include "support/LuaTableState.h"
#include "world/player/PCarScriptFunctions.h"
#include "world/level/PLevel.h"

extern "C" {
#include <lua.h>
}

#include <cmath>
#include <memory>

namespace {

constexpr float kPi = 3.14159265f;

const char kWeapons[] =
    "mgun;n;1;1;0;0;6;8;80;10;0;t;1\n"
    "firethrower;n;1;1;0;0;3;10;100;12;0;t;1\n";

class CarScriptFunctionsTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        gameData->ReadText(EPGameDataFile::Weapons, kWeapons, int(sizeof(kWeapons) - 1));
        level = std::make_unique<CPLevel>();
        car = BuildCar();
        level->SetPlayer(car);
        PushCar();
    }
    void TearDown() override
    {
        level.reset();
        car.Reset();
        IPMMObject::DeleteReleasedObjects();
        PlayerFixture::TearDown();
    }
    void PushCar()
    {
        lua.SetObject("car", car.Get());
    }
    void Arm(const char* weapon)
    {
        gameData->GetRealCarSettings().weapon1 = weapon;
        car->SetCurrentSlot(0);
        car->SelectWeapon();
    }
    std::string Run(const std::string& code) { return lua.Run(code); }

    std::unique_ptr<CPLevel> level;
    CPLuaTableState lua{g_carScriptFunctions, g_physicsScriptFunctions, g_sceneScriptFunctions};
};

TEST(CarDirections, MoveDirectionCutsToIntegersAndWraps)
{
    struct Case { int x, y; float heading; };
    const Case cases[] = {{0, -5, 0.0f}, {5, 0, kPi / 2}, {0, 5, kPi}, {-5, 0, 3 * kPi / 2}, {0, 0, kPi / 2}};
    for (const Case& c : cases)
        EXPECT_NEAR(MoveDirection(c.x, c.y), c.heading, 1e-5f) << c.x << "," << c.y;
    EXPECT_EQ(WrapHeading(6.2831855f), 6.2831855f);   // exactly 2 pi stays
    EXPECT_NEAR(WrapHeading(-kPi / 2), 3 * kPi / 2, 1e-5f);
    EXPECT_NEAR(WrapHeading(7.0f), 7.0f - 6.2831855f, 1e-6f);
    EXPECT_EQ(WrapHeading(NAN), 0.0f);
}

TEST(CarDirections, RotateDirectionFoldsTurnsBehindTheCar)
{
    struct Case { float heading; int x, y; float angle; bool reversed; };
    const Case cases[] = {
        {0.0f, 0, -1, 0.0f, false},              // straight ahead
        {0.0f, 0, 1, 0.0f, true},                // straight behind folds to 0
        {0.0f, 1, 0, -kPi / 2, false},
        {0.0f, -1, 0, kPi / 2, false},
        {0.0f, 1, 1, -kPi / 4, true},            // behind on the right: the back turns towards it
        {0.005f, 0, -1, 0.0f, false},            // below 0.01: 0
        {kPi - 0.005f, 0, -1, 0.0f, true},       // below 0.01 keeps its reversed flag
    };
    for (const Case& c : cases) {
        bool reversed = !c.reversed;
        EXPECT_NEAR(RotateDirection(c.heading, c.x, c.y, reversed), c.angle, 1e-5f) << c.heading << " " << c.x << "," << c.y;
        EXPECT_EQ(reversed, c.reversed) << c.heading << " " << c.x << "," << c.y;
    }
}

TEST_F(CarScriptFunctionsTest, DirectionsReadTheLevelsHeading)
{
    // The level's frame takes the heading from the car: unturned it faces -y, the heading -pi/2.
    car->SetRotation(D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
    car->UpdateMatrices();
    g_frameDelta = 0.0f;
    level->Update();
    ASSERT_NEAR(level->GetHeading(), -kPi / 2, 1e-6f);
    ASSERT_EQ(Run("h = GetPlayerDirection() a, r = GetRotateDirection(0, 0, 0.9, -5)"), "");
    EXPECT_NEAR(lua.Number("h"), 3 * kPi / 2, 1e-5);
    // (0, -5) once x is cut; the heading -pi/2 is read as the direction (-1, 0).
    EXPECT_NEAR(lua.Number("a"), -kPi / 2, 1e-5);
    EXPECT_FALSE(lua.Flag("r"));
    ASSERT_EQ(Run("PlayerShot()"), "");
    EXPECT_TRUE(level->GetFireRequest());
}

TEST_F(CarScriptFunctionsTest, DamageAndDeathOnlyForTheLevelsCar)
{
    ASSERT_EQ(Run("a = DamagePlayer(nil, 10) KillPlayer(nil)"), "");
    EXPECT_TRUE(lua.Flag("a"));
    const float health = car->GetHealth();
    ASSERT_EQ(Run("a = DamagePlayer(car, 10)"), "");
    EXPECT_TRUE(lua.Flag("a"));
    EXPECT_FLOAT_EQ(car->GetHealth(), health - 10.0f);

    CPPtr<CPPlayer> other = new CPPlayer;
    lua.SetObject("other", other.Get());
    ASSERT_EQ(Run("b = DamagePlayer(other, 10) KillPlayer(other) SetShot(other, true)"), "");
    EXPECT_TRUE(lua.Flag("b"));
    EXPECT_FLOAT_EQ(other->GetHealth(), CPPlayer::kStartHealth);
    EXPECT_TRUE(log.Contains("DamagePlayer: the object PLAYER is not the level's player car"));

    ASSERT_EQ(Run("a = DamagePlayer(car, 1e9)"), "");
    EXPECT_FALSE(lua.Flag("a"));
    EXPECT_EQ(Count("[main]:player_dead()"), 1);
    ASSERT_EQ(Run("KillPlayer(car)"), "");
    EXPECT_EQ(Count("level:death()"), 1);
}

TEST_F(CarScriptFunctionsTest, TheFireTriggerNeedsASlotAndAWeaponThatIsNotRecharging)
{
    Arm("mgun");
    ASSERT_EQ(Run("SetShot(car, true)"), "");
    EXPECT_TRUE(car->Weapons().IsWeaponTriggered());
    car->Weapons().SetWeaponRecharging(true);              // blocked
    ASSERT_EQ(Run("SetShot(car, true)"), "");
    EXPECT_FALSE(car->Weapons().IsWeaponTriggered());
    car->Weapons().SetWeaponRecharging(false);
    car->SetCurrentSlot(-1);                     // no slot
    ASSERT_EQ(Run("SetShot(car, 1)"), "");
    EXPECT_FALSE(car->Weapons().IsWeaponTriggered());

    Arm("firethrower");
    car->AimWeapon(&car->GetPosition(), CPPtr<CPGameObject>());
    g_frameDelta = kFrame;
    ASSERT_EQ(Run("SetShot(car, true)"), "");
    EXPECT_EQ(car->Weapons().GetFlameBurstTimer(), 0.0f);  // a burst at once
    ASSERT_EQ(Run("SetShot(car, false) SetMineShot(car, true)"), "");
    EXPECT_FALSE(car->Weapons().IsWeaponTriggered());
    EXPECT_FALSE(car->IsMineTriggered());        // no mine fitted
}

TEST_F(CarScriptFunctionsTest, WeaponNodesAndSlots)
{
    ASSERT_EQ(Run("SetCurrentWeapon(car, 'mgun')"), "");
    EXPECT_EQ(car->Weapons().GetWeaponNode(), car->FindChild("mgun"));
    ASSERT_TRUE(car->Weapons().GetWeaponNode());
    ASSERT_EQ(Run("SetCurrentWeapon(car, 'no such node')"), "");
    EXPECT_FALSE(car->Weapons().GetWeaponNode());
    EXPECT_NE(Run("SetCurrentWeapon(car, nil)"), "");   // the name must be a string

    SPCarSettings& s = gameData->GetRealCarSettings();
    s.weapon1 = "mgun";
    s.weapon3 = "firethrower";
    car->SetCurrentSlot(0);
    ASSERT_EQ(Run("SetNextWeapon(car)"), "");
    EXPECT_EQ(car->GetCurrentSlot(), 2);
    ASSERT_EQ(Run("SetPrevWeapon(car)"), "");
    EXPECT_EQ(car->GetCurrentSlot(), 0);
}

TEST_F(CarScriptFunctionsTest, JumpPushesTheRigidBodyThreeTimesTheArguments)
{
    CPPhysicsBody* body = Data(car)->GetRigidBody();
    ASSERT_TRUE(body);
    const Vec3 before = body->GetVelocity();
    ASSERT_EQ(Run("r = IsRigid(car) n = IsRigid(nil) Jump(car, 0, 0, 10) Jump(nil, 0, 0, 10)"), "");
    EXPECT_TRUE(lua.Flag("r"));
    EXPECT_FALSE(lua.Flag("n"));
    const Vec3 after = body->GetVelocity();
    EXPECT_NEAR(after.z - before.z, 30.0f / body->GetMass(), 1e-3f);
    EXPECT_NEAR(after.x - before.x, 0.0f, 1e-4f);

    CPPtr<CPGameObject> plain = new CPGameObject("plain");
    lua.SetObject("plain", plain.Get());
    ASSERT_EQ(Run("p = IsRigid(plain) Jump(plain, 1, 1, 1)"), "");
    EXPECT_FALSE(lua.Flag("p"));
}

TEST_F(CarScriptFunctionsTest, FindObjectAndStartAnimation)
{
    ASSERT_EQ(Run("a = FindObject(nil, 'mgun') b = FindObject(car, 'mgun') c = FindObject(car, 'none') "
                  "ta = type(a) tc = type(c)"), "");
    EXPECT_EQ(lua.Text("ta"), "userdata");
    EXPECT_EQ(lua.Handle("a"), 0u);
    EXPECT_EQ(lua.Handle("b"), car->FindChild("mgun")->GetHandle());
    EXPECT_EQ(lua.Text("tc"), "userdata");
    EXPECT_EQ(lua.Handle("c"), 0u);
    EXPECT_NE(Run("FindObject(car, nil)"), "");
    EXPECT_NE(Run("StartAnimation(car, nil, 1, nil)"), "");
    EXPECT_EQ(Run("StartAnimation(nil, 'go', 1, nil) StartAnimation(car, 'go', 2, nil)"), "");
}

} // namespace
