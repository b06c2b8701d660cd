// Mines: the trigger radius from the mine table, enemies (never the car) setting them off, the
// expiry of timer and ordinary mines, the drop impulse, the body put away on every end, a
// prototype without a record and a model without physics, and the player's car dropping a full
// load of three.
#include "PickupFixture.h"

#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "world/player/PMine.h"

namespace {

// key; name key; price; shot cost; script value; regeneration; capacity; fire rate; trigger
// radius; icon; text key; mission.
const char kMineTable[] = "mine_contact;n;300;1;60;0.1;4;2;5;0;t;1\n"
                          "mine_timer;n;700;1;120;0.08;3;0.5;2.5;1;t;3\n";

class MineTest : public PickupFixture {
protected:
    void SetUp() override
    {
        PickupFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The length excludes the string's terminating null.
        gameData->ReadText(EPGameDataFile::Mines, kMineTable, int(sizeof(kMineTable) - 1));
        // In these tests the second field acts as the lifetime in seconds: "stray" with 1 ends at
        // frame 5 of 0.25 s. The third field decides whether expiry explodes (timer) or just
        // vanishes (contact).
        Define("mine_contact", "mine", "boom;10;contact;none");   // the demo models, with physics
        Define("mine_timer", "mine", "boom;10;timer;none");
        plainCar->SetPosition(Vec3(100, 100, 1));                 // far from the mines
        plainCar->UpdateMatrices();
    }
    CPMine* Drop(const std::string& name, const Vec3& at, const Vec3& direction = Vec3(0, 0, 0))
    {
        // Assumes the prototype named makes a CPMine, which is true for every name these tests
        // drop.
        return static_cast<CPMine*>(Spawn(name, at, direction));
    }
    // dynamic_cast gives null when the shot's physic data is not a CPPhysicData; the tests assert
    // on that null.
    static CPPhysicData* Data(CPShot* shot) { return dynamic_cast<CPPhysicData*>(shot->GetPhysicData().Get()); }
    bool Registered(CPShot* shot) const { return physics->IsRegistered(shot); }
};

}   // namespace

TEST_F(MineTest, TheTriggerRadiusComesFromTheMineTable)
{
    // The radii are the ninth field of each kMineTable row, and the capacity is the seventh.
    const struct { const char* name; float radius; } cases[] = {{"mine_contact", 5.0f}, {"mine_timer", 2.5f}};
    for (const auto& c : cases) {
        const CPMine* prototype = static_cast<const CPMine*>(weapons->FindPool(c.name)->front().Get());
        EXPECT_EQ(prototype->GetTriggerRadius(), c.radius) << c.name;
        EXPECT_EQ(prototype->GetMineInfo().capacity, std::string(c.name) == "mine_contact" ? 4 : 3);
    }
}

TEST_F(MineTest, AnEnemyWithinTheRadiusSetsItOffTheCarNever)
{
    CPMine* mine = Drop("mine_contact", Vec3(0, 0, 0.5f));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(Data(mine), nullptr) << "the demo mine has physics";
    plainCar->SetPosition(Vec3(1, 0, 1));        // the car alone beside it
    plainCar->UpdateMatrices();
    // The car sits 1 unit away for ten steps of 1/64 s, yet the mine stays live and nothing
    // explodes.
    for (int i = 0; i < 10; ++i)
        Step(1.0f / 64.0f);
    EXPECT_EQ(weapons->GetLiveShots().size(), 1u);
    EXPECT_TRUE(SpawnsOf("boom").empty());

    const Vec3 at = mine->GetPosition();
    // e1 is 4 units away and e2 about 3.16 (the square root of 10), both inside 5, yet only one
    // explosion is spawned.
    Enemy("e1", at + Vec3(4.0f, 0, 0));
    Enemy("e2", at + Vec3(-3.0f, 1, 0));
    Step(1.0f / 64.0f);
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    ASSERT_EQ(SpawnsOf("boom").size(), 1u) << "two enemies, one explosion";
    // A trigger spawns the explosion with direction (0, 0, 5), where a timer expiry below uses (0,
    // 0, 1).
    EXPECT_EQ(SpawnsOf("boom")[0].direction, Vec3(0, 0, 5));
    EXPECT_EQ(SpawnsOf("boom")[0].value, -1.0f);
    EXPECT_FALSE(Data(mine)->HasBody());
    EXPECT_FALSE(Registered(mine));
}

TEST_F(MineTest, EnemiesOutsideTheRadiusLeaveItArmed)
{
    Drop("mine_contact", Vec3(0, 0, 0.5f));
    // 9 units is outside the contact mine's radius of 5.
    Enemy("far", Vec3(9, 0, 0.5f));
    for (int i = 0; i < 10; ++i)
        Step(1.0f / 64.0f);
    EXPECT_EQ(weapons->GetLiveShots().size(), 1u);
}

TEST_F(MineTest, AtTheEndOfItsLifeATimerMineExplodesUpAnOrdinaryOneVanishes)
{
    CPMine* timer = Drop("mine_timer", Vec3(0, 0, 0.5f));
    CPMine* contact = Drop("mine_contact", Vec3(20, 0, 0.5f));
    int frames = 0;
    while (!weapons->GetLiveShots().empty() && frames < 100) {
        Step(0.25f);
        ++frames;
    }
    // The loop stops at 41 steps of 0.25 s.
    EXPECT_EQ(frames, 41) << "the first update at or after 10 s ends them";
    ASSERT_EQ(SpawnsOf("boom").size(), 1u) << "only the timer mine explodes";
    EXPECT_EQ(SpawnsOf("boom")[0].direction, Vec3(0, 0, 1));
    for (CPMine* mine : {timer, contact}) {
        EXPECT_FALSE(Data(mine)->HasBody());
        EXPECT_FALSE(Registered(mine));
    }
}

TEST_F(MineTest, TheDropPushesWithThreeTimesTheDirection)
{
    // The impulse is three times the direction, so (0, 2, 0) gives (0, 6, 0). It is checked as
    // velocity times mass.
    CPMine* mine = Drop("mine_contact", Vec3(0, 0, 3), Vec3(0, 2, 0));
    ASSERT_NE(Data(mine), nullptr);
    CPPhysicsBody* body = Data(mine)->GetRigidBody();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(Registered(mine));
    const Vec3 v = body->GetVelocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.y * body->GetMass(), 6.0f, 1e-3f) << "impulse (0, 6, 0)";
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    EXPECT_EQ(mine->GetLaunchValue(), -1.0f) << "no base launch";
    for (int i = 0; i < 120; ++i)
        Step(1.0f / 64.0f);
    EXPECT_LT(mine->GetPosition().z, 1.0f) << "it fell";
    EXPECT_GT(mine->GetPosition().y, 0.1f) << "and moved along the push";
}

TEST_F(MineTest, WithoutARecordOrPhysicsTheMineOnlyLiesAndExpires)
{
    // The name has no mine record, so CPMine logs it and the trigger radius is 0. The enemy placed
    // on it never sets it off, and the single explosion comes from the timer expiry.
    Define("stray", "mine", "boom;1;timer;none");  // no record, no "stray.rdf"
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged |= line.find("CPMine: \"stray\"") != std::string::npos;
    EXPECT_TRUE(logged);
    CPMine* mine = Drop("stray", Vec3(0, 0, 0.5f), Vec3(0, 1, 0));
    EXPECT_EQ(mine->GetTriggerRadius(), 0.0f);
    Enemy("on_it", Vec3(0, 0, 0.5f));
    int frames = 0;
    while (!weapons->GetLiveShots().empty() && frames < 100) {
        Step(0.25f);
        ++frames;
    }
    EXPECT_EQ(frames, 5) << "never triggered, expired at 1 s";
    EXPECT_EQ(SpawnsOf("boom").size(), 1u);
}

TEST_F(MineTest, TheCarDropsThreeMinesOfAFullLoadOfFour)
{
    car = BuildCar();
    SPMineInfo info = *gameData->GetMines().Find("mine_contact");
    car->FitMine("mine_contact", info);
    car->SetMineShot(true);
    int mines = 0;
    for (int i = 0; i < 48; ++i) {               // three seconds at 2 drops a second
        Frame();
        weapons->Execute();
    }
    // Only the live shots that are CPMine count; other live shots are skipped by the null
    // dynamic_cast.
    for (const CPPtr<CPShot>& shot : weapons->GetLiveShots())
        mines += dynamic_cast<CPMine*>(shot.Get()) != nullptr;
    EXPECT_EQ(mines, 3);
    // After the drops the car's mine charge is below 0.5.
    EXPECT_LT(car->GetMineCharge(), 0.5f) << "recharging";
}

TEST_F(MineTest, ADroppedMineRollsTowardAnEnemyAndGoesOffUnderIt)
{
    Enemy("target", Vec3(0, 8.5f, 0.5f));
    // A direction of (0, 20, 10) gives an impulse of (0, 60, 30). With the enemy at y = 8.5 and a
    // radius of 5, the explosion at y > 2.5 shows the mine travelled before it went off.
    CPMine* mine = Drop("mine_contact", Vec3(0, 0, 1.0f), Vec3(0, 20, 10));   // thrown hard
    int frames = 0;
    while (!weapons->GetLiveShots().empty() && frames < 320) {
        Step(1.0f / 64.0f);
        ++frames;
    }
    EXPECT_TRUE(weapons->GetLiveShots().empty()) << "the mine lies at " << mine->GetPosition().y;
    ASSERT_EQ(SpawnsOf("boom").size(), 1u);
    EXPECT_GT(SpawnsOf("boom")[0].position.y, 2.5f) << "it flew and rolled before it went off";
    EXPECT_GT(frames, 10);
}
