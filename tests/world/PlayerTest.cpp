// The player's car on a code-built ground: engine heat and its messages, the drive limit, the
// engine sounds, damage and death, mines, weapon recharge, the flare timeout, repair and money,
// a dead car, and the faults mended (missing sounds, zero capacities, a car without body).
#include "PlayerFixture.h"

#include <cmath>
#include <cstdio>

namespace {

const char kHot[] = "gamemenu:engine_temp(1)";
const char kCool[] = "gamemenu:engine_temp(0)";
const char kInterface[] = "gamemenu:update_game_interface()";
const char kCritical[] = "main:say_critical()";
const char kPlayerDead[] = "[main]:player_dead()";

SPEngineInfo Engine(float heating, float cooling)
{
    SPEngineInfo engine;
    engine.heatingRate = heating;
    engine.coolingRate = cooling;
    return engine;
}

SPMineInfo Mine(int capacity, int shotCost, float fireRate, float regeneration)
{
    SPMineInfo mine;
    mine.capacity = capacity;
    mine.shotCost = shotCost;
    mine.fireRate = fireRate;
    mine.regeneration = regeneration;
    return mine;
}

std::string Money(float money)
{
    char text[64];
    std::snprintf(text, sizeof(text), "gamemenu:change_money(%f)", double(money));
    return text;
}

} // namespace

TEST_F(PlayerFixture, DrivesUntilHotThenGetsFourTenthsOfTheThrottle)
{
    car = BuildCar();
    car->SetEngine(Engine(0.5f, 0.25f));
    Frames(16);                                  // settles on its wheels
    const Vec3 start = car->GetPosition();
    car->SetCarParams(1.0f, 0.0f);
    const CPCar* controller = CPCar::Of(car.Get());
    ASSERT_NE(controller, nullptr);

    // 0.5 per second: 0.78125 after 1.5625 s, 0.8125 after 1.625 s: the mark is crossed once.
    Frames(25);
    EXPECT_EQ(Count(kHot), 0);
    EXPECT_FLOAT_EQ(controller->GetThrottle(), 1.0f);
    Frame();
    EXPECT_EQ(Count(kHot), 1);
    Frames(5);                                   // 0.96875: still the whole throttle
    EXPECT_FLOAT_EQ(car->GetEngineTemperature(), 0.96875f);
    EXPECT_FLOAT_EQ(controller->GetThrottle(), 1.0f);
    Frame();                                     // 1.0: hot
    EXPECT_FLOAT_EQ(car->GetEngineTemperature(), 1.0f);
    EXPECT_FLOAT_EQ(controller->GetThrottle(), 0.4f);
    Frames(16);
    EXPECT_FLOAT_EQ(controller->GetThrottle(), 0.4f);
    EXPECT_EQ(Count(kHot), 1);
    const Vec3 moved = car->GetPosition() - start;
    EXPECT_GT(std::hypot(moved.x, moved.y), 2.0f) << "the car drove under its throttle";
    EXPECT_LT(moved.y, 0.0f) << "forward is -y";

    // Cooling at 0.25: 1 - 13/64 is the first value below 0.8.
    car->SetCarParams(0.0f, 0.0f);
    Frames(12);
    EXPECT_EQ(Count(kCool), 0);
    EXPECT_FLOAT_EQ(controller->GetThrottle(), 0.0f);
    Frame();
    EXPECT_EQ(Count(kCool), 1);
    Frames(60);
    EXPECT_EQ(Count(kCool), 1);
    EXPECT_EQ(Count(kHot), 1);
    EXPECT_FLOAT_EQ(car->GetEngineTemperature(), 0.0f);
}

TEST_F(PlayerFixture, EngineSoundsSwitchOnStartingAndStopping)
{
    car = BuildCar();
    ASSERT_NE(VoiceOf("motor_low"), 0) << "Sounds.dat names the three engine sounds";
    ASSERT_NE(VoiceOf("motor_med"), 0);
    ASSERT_NE(VoiceOf("motor_high"), 0);
    EXPECT_TRUE(Playing("motor_low"));
    EXPECT_TRUE(Looping("motor_low"));

    car->SetCarParams(0.5f, 0.2f);               // starting
    EXPECT_FALSE(Playing("motor_low"));
    EXPECT_FALSE(Playing("motor_high"));
    EXPECT_TRUE(Playing("motor_med"));
    EXPECT_FALSE(Looping("motor_med"));
    EXPECT_TRUE(car->IsEngineStarting());
    const int medPlays = Voice("motor_med")->plays;
    car->SetCarParams(0.5f, 0.2f);               // still moving: nothing switches
    car->SetCarParams(-1.0f, 0.0f);
    EXPECT_EQ(Voice("motor_med")->plays, medPlays);
    EXPECT_EQ(car->GetThrottle(), -1.0f);

    Frame();                                     // "motor_med" still plays
    EXPECT_FALSE(Playing("motor_high"));
    EXPECT_TRUE(car->IsEngineStarting());
    backend.FinishVoice(VoiceOf("motor_med"));
    Frame();                                     // the take-over
    EXPECT_FALSE(Playing("motor_med"));
    EXPECT_TRUE(Playing("motor_high"));
    EXPECT_TRUE(Looping("motor_high"));
    EXPECT_FALSE(car->IsEngineStarting());
    const int highPlays = Voice("motor_high")->plays;
    Frames(3);
    EXPECT_EQ(Voice("motor_high")->plays, highPlays);

    car->SetCarParams(0.0f, 0.0f);               // stopping
    EXPECT_FALSE(Playing("motor_med"));
    EXPECT_FALSE(Playing("motor_high"));
    EXPECT_TRUE(Playing("motor_low"));
    EXPECT_TRUE(Looping("motor_low"));

    // Started and stopped again before the start-up sound ended: no driving hum follows.
    car->SetCarParams(1.0f, 0.0f);
    car->SetCarParams(0.0f, 0.0f);
    Frames(2);
    EXPECT_FALSE(Playing("motor_high"));
    EXPECT_TRUE(Playing("motor_low"));
}

TEST_F(PlayerFixture, DamageWarnsReportsDeathOnceAndClampsAtZero)
{
    const struct {
        float health, coefficient, amount;
        bool  alive;
        float after;
        int   critical, dead;
    } cases[] = {
        {25, 1, 5, true, 20, 1, 0},              // 20 <= 20: the warning
        {20, 1, 1, true, 19, 0, 0},              // already at the mark: no second warning
        {21, 1, 1, true, 20, 1, 0},
        {100, 1, 10, true, 90, 0, 0},
        {30, 2, 5, true, 20, 1, 0},              // the coefficient doubles the damage
        {10, 1, 10, true, 0, 0, 0},              // exactly 0 is still alive
        {10, 1, 11, false, 0, 0, 1},             // -1: clamped to 0, death reported
        {10, 0.5f, 21, false, 0, 0, 1},
    };
    for (const auto& c : cases) {
        car = BuildCar(false);
        journal.clear();
        SPDifficultyCoefficients coefficients;
        coefficients.damage = c.coefficient;
        gameData->SetCoefficients(coefficients);
        car->SetHealth(c.health);
        car->SetMaxHealth(100.0f);
        const std::string where = "health " + std::to_string(c.health) + ", amount " + std::to_string(c.amount);
        EXPECT_EQ(car->Damage(c.amount), c.alive) << where;
        EXPECT_FLOAT_EQ(car->GetHealth(), c.after) << where;
        EXPECT_EQ(Count(kCritical), c.critical) << where;
        EXPECT_EQ(Count(kPlayerDead), c.dead) << where;
        EXPECT_EQ(Count(kInterface), 1) << where;
        EXPECT_FALSE(car->IsDead()) << where << ": damage does not kill";
    }

    // Dead and hit again: false, 0, and no second report.
    gameData->SetCoefficients(SPDifficultyCoefficients());
    journal.clear();
    EXPECT_FALSE(car->Damage(1.0f));
    EXPECT_FALSE(car->Damage(50.0f));
    EXPECT_EQ(car->GetHealth(), 0.0f);
    EXPECT_EQ(Count(kPlayerDead), 0);
    EXPECT_EQ(Count(kInterface), 2);
    EXPECT_TRUE(car->IsDeathReported());
}

TEST_F(PlayerFixture, KillStopsHidesRemovesAndTellsTheLevel)
{
    car = BuildCar();
    Frames(16);
    car->SetCarParams(1.0f, 0.0f);
    backend.FinishVoice(VoiceOf("motor_med"));
    Frame();
    ASSERT_TRUE(Playing("motor_high"));
    ASSERT_TRUE(physics->IsRegistered(car.Get()));
    ASSERT_TRUE(Data(car)->HasBody());
    journal.clear();

    car->Kill();
    EXPECT_FALSE(Playing("motor_low"));
    EXPECT_FALSE(Playing("motor_med"));
    EXPECT_FALSE(Playing("motor_high"));
    EXPECT_TRUE(car->IsDead());
    EXPECT_FALSE(car->IsVisible());
    EXPECT_FALSE(car->HasCollision());
    EXPECT_FALSE(Data(car)->HasBody());
    EXPECT_FALSE(physics->IsRegistered(car.Get()));
    // The wreck's effect, then the level's "death", last.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[journal.size() - 2], "spawn:player_death");
    EXPECT_EQ(journal.back(), "level:death()");
    ASSERT_EQ(spawns.size(), 1u);
    const Vec3 at = car->GetPosition();
    EXPECT_FLOAT_EQ(spawns[0].position.x, at.x);
    EXPECT_FLOAT_EQ(spawns[0].position.y, at.y);
    EXPECT_FLOAT_EQ(spawns[0].position.z, at.z + 1.5f);
    EXPECT_EQ(spawns[0].direction.z, 10.0f);
    EXPECT_EQ(spawns[0].direction.x, 0.0f);
    EXPECT_EQ(spawns[0].value, -1.0f);
    EXPECT_FALSE(spawns[0].owner);
    EXPECT_EQ(spawns[0].extra, nullptr);

    // A dead car's frame changes nothing, not even the money.
    gameData->SetMoney(50.0f);
    car->SetAnalyzerRate(10.0f);
    car->SetRepairRate(5.0f);
    car->SetHealth(10.0f);
    const float temperature = car->GetEngineTemperature();
    journal.clear();
    Frames(8);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(gameData->GetMoney(), 50.0f);
    EXPECT_EQ(car->GetHealth(), 10.0f);
    EXPECT_EQ(car->GetEngineTemperature(), temperature);
    EXPECT_FALSE(Playing("motor_high"));
}

TEST_F(PlayerFixture, MoneyEveryFrameAndRepairUpToTheMaximum)
{
    car = BuildCar();
    gameData->SetMoney(100.0f);
    car->SetHealth(90.0f);
    car->SetMaxHealth(100.0f);
    car->SetRepairRate(16.0f);                   // 1 per frame
    Frame();
    EXPECT_EQ(journal.back(), Money(100.0f)) << "rate 0 still reports";
    EXPECT_FLOAT_EQ(car->GetHealth(), 91.0f);

    car->SetAnalyzerRate(8.0f);                  // 0.5 per frame
    journal.clear();
    Frames(4);
    EXPECT_FLOAT_EQ(gameData->GetMoney(), 102.0f);
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0], Money(100.5f));
    EXPECT_EQ(journal[3], Money(102.0f));
    EXPECT_FLOAT_EQ(car->GetHealth(), 95.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(car->GetHealth(), 100.0f);
    EXPECT_EQ(Count(kInterface), 0) << "money alone does not update the display";
}

TEST_F(PlayerFixture, MinesDropThreeThenRechargeAndNoneWhileRecharging)
{
    car = BuildCar();
    Frames(16);
    // Capacity 4, cost 1: 0.25 a mine; rate 2: 0.5 s (8 frames) apart; 1 round back per second.
    car->FitMine("mine1", Mine(4, 1, 2.0f, 1.0f));
    EXPECT_EQ(car->GetMineCharge(), 1.0f);
    car->SetMineShot(true);
    ASSERT_TRUE(car->IsMineTriggered());

    std::vector<int> drops;                      // frame of each drop
    for (int frame = 0; frame <= 16; ++frame) {
        const size_t before = spawns.size();
        Frame();
        if (spawns.size() == before)
            continue;
        drops.push_back(frame);
        // A "mine1" behind the car, 1.5 up, thrown backwards and up, from no owner.
        const SPSpawn& mine = spawns.back();
        const D3DXMATRIX& world = car->GetWorldMatrix();
        const Vec3 back(world._21, world._22, world._23), up(world._31, world._32, world._33);
        EXPECT_EQ(mine.name, "mine1");
        EXPECT_NEAR((mine.position - (car->GetPosition() + back * 1.8f + up * 1.5f)).length(), 0.0f, 1e-4f);
        EXPECT_NEAR((mine.direction - (back + up)).length(), 0.0f, 1e-4f);
        EXPECT_GT(mine.position.y, car->GetPosition().y + 1.5f) << "behind a car facing -y";
        EXPECT_GT(mine.direction.z, 0.9f);
        EXPECT_EQ(mine.value, -1.0f);
        EXPECT_FALSE(mine.owner);
        EXPECT_EQ(mine.extra, nullptr);
    }
    EXPECT_EQ(drops, (std::vector<int>{0, 8, 16}));
    EXPECT_FLOAT_EQ(car->GetMineCharge(), 0.25f) << "one mine's worth left";
    EXPECT_TRUE(car->IsMineRecharging());
    EXPECT_EQ(Count(kInterface), 3) << "one display update per drop";
    Frames(7);                                   // recharging, the trigger still held
    EXPECT_FLOAT_EQ(car->GetMineCharge(), 0.25f + 7.0f / 64.0f);
    EXPECT_EQ(Count(kInterface), 3 + 7) << "and one per recharging frame";

    // The trigger cannot be set while recharging.
    car->SetMineShot(true);
    EXPECT_FALSE(car->IsMineTriggered());

    // A held trigger drops nothing until the charge is full again.
    car = BuildCar(false);
    car->FitMine("mine1", Mine(4, 1, 2.0f, 1.0f));
    car->SetMineShot(true);
    car->SetMineCharge(0.5f);
    Frame();                                     // a drop leaves 0.25: recharging starts
    EXPECT_FLOAT_EQ(car->GetMineCharge(), 0.25f);
    ASSERT_TRUE(car->IsMineRecharging());
    ASSERT_TRUE(car->IsMineTriggered());
    int frames = 0;
    while (car->IsMineRecharging() && frames < 1000) {
        const float before = car->GetMineCharge();
        Frame();
        ++frames;
        if (car->IsMineRecharging()) {
            EXPECT_GT(car->GetMineCharge(), before) << "no drop while recharging";
        }
    }
    // 1/64 per frame: 1.0 after 48 frames, over it (and so full) after 49.
    EXPECT_EQ(frames, 49);
    EXPECT_EQ(car->GetMineCharge(), 1.0f);
    spawns.clear();
    Frames(7);                                   // the reload time left from the last drop
    EXPECT_EQ(car->GetMineCharge(), 1.0f);
    EXPECT_TRUE(spawns.empty());
    Frame();
    EXPECT_FLOAT_EQ(car->GetMineCharge(), 0.75f);
    EXPECT_EQ(spawns.size(), 1u);
}

TEST_F(PlayerFixture, WeaponRechargesTheSelectedSlotAndFlareGoesOut)
{
    car = BuildCar();
    SPWeaponInfo gun;
    gun.capacity = 4;
    gun.regeneration = 8.0f;                     // 2 per second of a full load: 1/8 per frame
    car->Weapons().SetWeapon("mgun", gun);
    car->SetCurrentSlot(1);
    car->Weapons().SetCharge(1, 0.5f);
    car->Weapons().SetWeaponRecharging(true);
    Frames(3);
    EXPECT_FLOAT_EQ(car->Weapons().GetCharge(1), 0.875f);
    EXPECT_EQ(Count(kInterface), 3);
    Frame();
    EXPECT_EQ(car->Weapons().GetCharge(1), 1.0f);
    EXPECT_TRUE(car->Weapons().IsWeaponRecharging()) << "cleared by the next frame";
    Frame();
    EXPECT_FALSE(car->Weapons().IsWeaponRecharging());
    EXPECT_EQ(Count(kInterface), 4);
    EXPECT_EQ(car->Weapons().GetCharge(0), 1.0f);

    // No slot: the recharge ends at once.
    car->Weapons().SetCharge(1, 0.5f);
    car->Weapons().SetWeaponRecharging(true);
    car->SetCurrentSlot(-1);
    Frame();
    EXPECT_FALSE(car->Weapons().IsWeaponRecharging());
    EXPECT_EQ(car->Weapons().GetCharge(1), 0.5f);

    // A flare shown for 0.1 s goes out after two frames of 1/16 s.
    CPPtr<CPGameObject> flare = new CPGameObject("flare_mgun");
    car->SetCurrentSlot(0);
    car->Weapons().SetFlare(2, flare);
    car->Weapons().ShowFlare(2, 0.1f);
    EXPECT_TRUE(flare->IsVisible());
    Frame();
    EXPECT_TRUE(flare->IsVisible());
    Frame();
    EXPECT_FALSE(flare->IsVisible());
    EXPECT_FALSE(car->Weapons().IsFlareShown());
}

TEST_F(PlayerFixture, StartValues)
{
    car = BuildCar(false);
    CPPtr<CPPlayer> fresh = new CPPlayer;
    EXPECT_EQ(fresh->GetName(), "PLAYER");
    EXPECT_EQ(fresh->GetHealth(), CPPlayer::kStartHealth);
    EXPECT_EQ(fresh->GetMaxHealth(), CPPlayer::kStartHealth);
    EXPECT_EQ(fresh->GetCurrentSlot(), 0);
    EXPECT_EQ(fresh->GetWeaponType(), CPPlayerWeapons::kNoWeaponType);
    EXPECT_EQ(fresh->Weapons().GetAimPoint().x, 0.0f);
    EXPECT_EQ(fresh->Weapons().GetAimPoint().y, 0.0f);
    EXPECT_EQ(fresh->Weapons().GetAimPoint().z, 0.0f);
    for (int slot = 0; slot < CPPlayer::kSlots; ++slot)
        EXPECT_EQ(fresh->Weapons().GetCharge(slot), 1.0f);
    EXPECT_EQ(fresh->GetMineCharge(), 0.0f);
    EXPECT_FALSE(fresh->IsMineFitted());
    EXPECT_EQ(fresh->GetBulletsFactor(), 1.0f);
    EXPECT_EQ(fresh->GetFireRateFactor(), 1.0f);
    EXPECT_EQ(fresh->GetRegenerationFactor(), 1.0f);
    EXPECT_TRUE(fresh->IsVisible());
    EXPECT_FALSE(fresh->IsDead());
    // The copy of the jeep keeps its root's name, read lower-cased.
    EXPECT_EQ(car->GetName(), "player");
    EXPECT_TRUE(car->FindChild("fr"));
}

// --- Faults mended ---

TEST_F(PlayerFixture, SoundsMissingFromTheTableAreSkipped)
{
    audio->ClearNamedSounds();
    car = BuildCar();
    for (int i = 0; i < CPPlayer::kEngineSounds; ++i)
        EXPECT_FALSE(car->GetEngineSound(CPPlayer::EPEngineSound(i)));
    car->SetEngine(Engine(0.5f, 0.5f));
    car->SetCarParams(1.0f, 0.0f);
    Frames(4);                                   // the take-over finds no start-up sound
    EXPECT_FALSE(car->IsEngineStarting());
    car->SetCarParams(0.0f, 0.0f);
    car->Kill();
    car.Reset();
    IPMMObject::DeleteReleasedObjects();
}

TEST_F(PlayerFixture, ZeroCapacityCostOrRateNeverDividesByZero)
{
    const struct { int capacity, shotCost; float fireRate, bullets, fireFactor; } mines[] = {
        {0, 1, 2.0f, 1.0f, 1.0f},
        {4, -1, 2.0f, 1.0f, 1.0f},
        {4, 1, 0.0f, 1.0f, 1.0f},
        {4, 1, -2.0f, 1.0f, 1.0f},
        {-4, 1, 2.0f, 1.0f, 1.0f},
        {4, 1, 2.0f, 0.0f, 1.0f},                // the bullets factor makes the capacity 0
        {4, 1, 2.0f, 1.0f, 0.0f},                // the fire-rate factor makes the rate 0
    };
    for (const auto& m : mines) {
        car = BuildCar(false);
        log.Clear();
        journal.clear();
        car->SetBulletsFactor(m.bullets);
        car->SetFireRateFactor(m.fireFactor);
        car->FitMine("mine1", Mine(m.capacity, m.shotCost, m.fireRate, 1.0f));
        car->SetMineShot(true);
        Frames(10);
        const std::string where = "capacity " + std::to_string(m.capacity) + ", cost " +
                                  std::to_string(m.shotCost) + ", rate " + std::to_string(m.fireRate);
        EXPECT_EQ(car->GetMineCharge(), 1.0f) << where << ": no mine dropped";
        EXPECT_TRUE(spawns.empty()) << where;
        EXPECT_TRUE(std::isfinite(car->GetMineReloadTimer())) << where;
        EXPECT_EQ(Count(kInterface), 0) << where;
        EXPECT_EQ(log.Lines().size(), 1u) << where;
        EXPECT_TRUE(log.Contains("mine1")) << where;
    }

    // A mine of shot cost 0 is free: dropped at its fire rate, the charge never falls.
    car = BuildCar(false);
    log.Clear();
    car->FitMine("mine1", Mine(4, 0, 2.0f, 1.0f));
    car->SetMineShot(true);
    Frames(10);
    EXPECT_FALSE(spawns.empty()) << "cost 0 drops";
    EXPECT_EQ(car->GetMineCharge(), 1.0f);
    EXPECT_TRUE(log.Lines().empty());
    car->SetMineShot(false);
    Frames(1);

    // A weapon of capacity 0 does not recharge.
    SPWeaponInfo gun;
    gun.regeneration = 1.0f;
    car->Weapons().SetWeapon("lgun", gun);
    car->Weapons().SetCharge(0, 0.5f);
    car->Weapons().SetWeaponRecharging(true);
    log.Clear();
    journal.clear();
    Frames(10);
    EXPECT_EQ(car->Weapons().GetCharge(0), 0.5f);
    EXPECT_EQ(Count(kInterface), 0);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("lgun"));
}

TEST_F(PlayerFixture, CarWithoutBodyOrControllerSkipsTheControlStep)
{
    // Without a body: the rest of the frame still runs.
    car = BuildCar(false);
    car->SetEngine(Engine(0.5f, 0.5f));
    car->SetCarParams(1.0f, 0.5f);
    Frames(4);
    EXPECT_FLOAT_EQ(car->GetEngineTemperature(), 0.125f);
    EXPECT_EQ(Count(Money(0.0f)), 4);
    car->Kill();
    EXPECT_TRUE(car->IsDead());

    // With a body but no vehicle controller.
    car = BuildCar(false);
    physics->AddObject(car.Get());
    physics->CreateBodyFor(car.Get(), true);
    ASSERT_TRUE(Data(car)->GetRigidBody());
    ASSERT_EQ(CPCar::Of(car.Get()), nullptr);
    car->SetCarParams(1.0f, 0.0f);
    Frames(4);
    EXPECT_FALSE(car->IsDead());
}

TEST_F(PlayerFixture, DestroyingTheCarStopsItsEngine)
{
    car = BuildCar(false);
    ASSERT_TRUE(Playing("motor_low"));
    car.Reset();
    IPMMObject::DeleteReleasedObjects();
    EXPECT_FALSE(Playing("motor_low")) << "a deleted level does not hum on";

    // The next level's car made before the old one is swept keeps its engine running.
    CPPtr<CPPlayer> old = BuildCar(false);
    car = BuildCar(false);
    old->SetCarParams(1.0f, 0.0f);
    car->SetCarParams(0.0f, 0.0f);
    ASSERT_TRUE(Playing("motor_med"));
    old.Reset();
    IPMMObject::DeleteReleasedObjects();
    EXPECT_TRUE(Playing("motor_med"));
}

// The whole life of a car in one run: built, driven until the engine is hot, dropping mines,
// hit until it reports its death, killed; the journal holds the commands and spawns in order.
TEST_F(PlayerFixture, OneLifeFromBuildToDeath)
{
    car = BuildCar();
    car->SetEngine(Engine(0.5f, 0.25f));
    car->FitMine("mine1", Mine(4, 1, 2.0f, 1.0f));
    car->SetHealth(100.0f);
    car->SetMaxHealth(100.0f);
    Frames(16);
    car->SetCarParams(1.0f, 0.1f);
    EXPECT_TRUE(Playing("motor_med"));
    backend.FinishVoice(VoiceOf("motor_med"));
    Frames(32);                                  // 2 s of throttle: fully hot
    EXPECT_TRUE(Playing("motor_high"));
    EXPECT_FLOAT_EQ(CPCar::Of(car.Get())->GetThrottle(), 0.4f);
    car->SetMineShot(true);
    Frames(17);
    car->SetMineShot(false);
    EXPECT_EQ(spawns.size(), 3u);
    while (car->Damage(30.0f)) {
    }
    car->Kill();

    std::vector<std::string> story;              // the journal without the money and display
    for (const std::string& e : journal)
        if (e.rfind("gamemenu:change_money", 0) != 0 && e != kInterface)
            story.push_back(e);
    EXPECT_EQ(story, (std::vector<std::string>{kHot, "spawn:mine1", "spawn:mine1", "spawn:mine1", kCritical,
                                               kPlayerDead, "spawn:player_death", "level:death()"}));
    EXPECT_FALSE(Playing("motor_high"));
    EXPECT_FALSE(Playing("motor_low"));
}
