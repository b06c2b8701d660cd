// Bonuses: the pick-up reach in the ground plane, the four kinds' effects, the slow-motion
// schedule with a timer that scales its delta, the vanish at the end of the lifetime, a bad kind
// word, and a slow motion undone when its bonus is released early.
#include "PickupFixture.h"

#include "core/PGlobalTimer.h"
#include "world/player/PBonus.h"

namespace {

// Pickup fixture with four bonus kinds defined as "<kind>_b", each with a lifetime of 10 s and the
// spawns "appear", "vanish" and "take".
class BonusTest : public PickupFixture {
protected:
    void SetUp() override
    {
        PickupFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* kind : {"time", "money", "armor", "super"})
            Define(std::string(kind) + "_b", "bonus", std::string("crate;appear;vanish;take;10;") + kind + ";none");
    }
    // A bonus of that kind at position, taken at once when the car is within reach.
    CPBonus* Place(const std::string& kind, const Vec3& at = Vec3(0, 0, 0))
    {
        // Spawn answers a base pointer; the "bonus" definitions make the object a CPBonus.
        return static_cast<CPBonus*>(Spawn(kind + "_b", at));
    }
};

}   // namespace

TEST_F(BonusTest, TakenWithinReachInTheGroundPlaneWhateverTheHeight)
{
    // The reach lies between 2.8 and 2.9 on the ground; dz moves the bonus up or down and must not
    // change the outcome.
    const struct { float dx; float dz; bool taken; } cases[] = {
        {2.8f, 0.0f, true}, {2.8f, 40.0f, true}, {2.9f, 0.0f, false}, {2.9f, -30.0f, false}, {0.0f, 9.0f, true},
    };
    for (const auto& c : cases) {
        CPBonus* bonus = Place("money", Vec3(c.dx, 0, 1 + c.dz));
        ASSERT_NE(bonus, nullptr);
        Step(0.01f);
        EXPECT_EQ(!bonus->IsOnGround(), c.taken) << c.dx << " away, " << c.dz << " up";
        EXPECT_EQ(bonus->IsVisible(), !c.taken);
        // Clearing between cases keeps an earlier bonus from being taken later or counted again.
        weapons->ClearShots();
    }
    const std::vector<SPSpawn> taken = SpawnsOf("take");
    // The taken cases are the first, second and fifth; taken[0] is the one at (2.8, 0, 1), and its
    // "take" spawn points (0, 0, 5).
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].direction, Vec3(0, 0, 5));
    EXPECT_EQ(taken[0].position, Vec3(2.8f, 0, 1));
    EXPECT_EQ(SpawnsOf("appear").size(), 5u);
    EXPECT_EQ(SpawnsOf("appear")[0].direction, Vec3(0, 0, 1));
}

TEST_F(BonusTest, AnUntakenBonusVanishesPointingUpAndWithoutALevelIsNeverTaken)
{
    level->SetPlayer(CPPtr<CPPlayer>());
    // With the player and the level gone, the car beside the bonus at the origin is not seen, so
    // it stays untaken.
    level.reset();                               // no level: the car beside it does not count
    CPBonus* bonus = Place("armor");
    int frames = 0;
    while (!weapons->GetLiveShots().empty() && frames < 100) {
        Step(0.25f);
        ++frames;
    }
    // 40 steps of 0.25 s make the 10 s lifetime; the 100-frame cap only stops a bonus that never
    // ends.
    EXPECT_EQ(frames, 40) << "the update at 10 s ends it";
    EXPECT_TRUE(bonus->IsOnGround());
    ASSERT_EQ(SpawnsOf("vanish").size(), 1u);
    EXPECT_EQ(SpawnsOf("vanish")[0].direction, Vec3(0, 0, 1));
    EXPECT_TRUE(SpawnsOf("take").empty());
}

TEST_F(BonusTest, MoneyArmorAndSuperGiveTheirShareAndEnd)
{
    gameData->SetMoney(1000.0f);
    Place("money");
    Step(0.01f);                                 // taken
    // The effect comes one update after the pick-up: money goes from 1000 to 1100.
    Step(0.01f);                                 // the effect
    EXPECT_FLOAT_EQ(gameData->GetMoney(), 1100.0f);
    EXPECT_EQ(Count("gamemenu:change_money(1100.000000)"), 1);

    // Health 90 of 100 comes back to the full 100.
    plainCar->SetMaxHealth(100.0f);
    plainCar->SetHealth(90.0f);
    Place("armor");
    Step(0.01f);
    Step(0.01f);
    EXPECT_FLOAT_EQ(plainCar->GetHealth(), 100.0f);
    EXPECT_EQ(Count("gamemenu:update_game_interface()"), 1);

    // From 2 or from 3 the count ends at 3, and the interface is told both times.
    for (const int before : {2, 3}) {
        gameData->GetRealCarSettings().superWeaponCount = before;
        Place("super");
        Step(0.01f);
        Step(0.01f);
        EXPECT_EQ(gameData->GetRealCarSettings().superWeaponCount, 3) << before;
    }
    // One update from armor and two from super make three.
    EXPECT_EQ(Count("gamemenu:update_game_interface()"), 3) << "also at three";
    EXPECT_TRUE(weapons->GetLiveShots().empty());
}

TEST_F(BonusTest, ArmorAfterTheLevelIsGoneDoesNothingAndEnds)
{
    Place("armor");
    Step(0.01f);                                 // taken
    // The level goes between the pick-up and the effect, so the armor has no car to mend but its
    // shot still ends.
    level->SetPlayer(CPPtr<CPPlayer>());
    level.reset();
    Step(0.01f);
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_EQ(Count("gamemenu:update_game_interface()"), 0);
}

TEST_F(BonusTest, SlowMotionFollowsItsScheduleInUnscaledTime)
{
    CPBonus* bonus = Place("time");
    const float unscaled = 1.0f / 64.0f;
    Step(unscaled);                              // taken; the effect starts with the next update
    ASSERT_FALSE(bonus->IsOnGround());
    float clock = 0.0f;
    // Each step passes the delta the global timer would give, scaled by g_timeScale, while clock
    // counts unscaled time; the loop also stops once the bonus's shot is gone.
    const auto runTo = [&](float until) {
        while (clock + 1e-4f < until && !weapons->GetLiveShots().empty()) {
            Step(unscaled * g_timeScale);        // the global timer scales its delta
            clock += unscaled;
        }
    };
    runTo(1.0f);
    // The scale ramps from 1 to 0.5 over the first two unscaled seconds, holds until about 18,
    // ramps back, and the sound speed follows it.
    EXPECT_NEAR(g_timeScale, 0.75f, 0.005f);
    EXPECT_NEAR(GetSoundsSpeed(), g_timeScale, 1e-6f);
    runTo(2.0f);
    EXPECT_FLOAT_EQ(g_timeScale, 0.5f);
    EXPECT_EQ(bonus->GetPhase(), CPBonus::kSlow);
    runTo(17.9f);
    EXPECT_FLOAT_EQ(g_timeScale, 0.5f);
    runTo(19.0f);
    EXPECT_NEAR(g_timeScale, 0.75f, 0.01f);
    EXPECT_NEAR(GetSoundsSpeed(), g_timeScale, 1e-6f);
    runTo(19.9f);
    EXPECT_FALSE(weapons->GetLiveShots().empty());
    runTo(20.1f);
    EXPECT_TRUE(weapons->GetLiveShots().empty()) << "ends at 20 unscaled seconds";
    EXPECT_EQ(g_timeScale, 1.0f);
    EXPECT_EQ(GetSoundsSpeed(), 1.0f);
}

TEST_F(BonusTest, ASlowMotionReleasedEarlyPutsTheSpeedBack)
{
    Place("time");
    for (int i = 0; i < 100; ++i)
        Step(1.0f / 64.0f * g_timeScale);
    ASSERT_LT(g_timeScale, 1.0f);
    weapons->ClearShots();                       // the level stops
    // Deleting the released bonus is what puts the time scale and sound speed back to 1.
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(g_timeScale, 1.0f);
    EXPECT_EQ(GetSoundsSpeed(), 1.0f);
}

TEST_F(BonusTest, AnUnknownKindIsLoggedAtLoadAndEndsAtItsPickUp)
{
    // "Money" with a capital is not one of the known kinds, so the load logs it in quotes.
    Define("odd_b", "bonus", "crate;appear;vanish;take;10;Money;none");
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged |= line.find("\"Money\"") != std::string::npos;
    EXPECT_TRUE(logged);
    gameData->SetMoney(5.0f);
    Spawn("odd_b", Vec3());
    Step(0.01f);
    EXPECT_EQ(SpawnsOf("take").size(), 1u);
    // The odd bonus is taken and ends at its next update, and the money stays at 5.
    Step(0.01f);
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_EQ(gameData->GetMoney(), 5.0f);
}
