// Enemies' blows, shots and hits on the scenario level: the blow's reach ray, the weapons'
// prototypes and spreads, OnDamage's flags, the reward paid once, gibs, and reports after death.
#include "EnemyFixture.h"

#include "core/PRandom.h"
#include "platform/physics/PPhysicsBody.h"

#include <cmath>

namespace {

// Adds two helpers: placing an enemy ready to attack without running frames, and the angle between
// two directions.
class EnemyAttackTest : public EnemyFixture {
protected:
    // An enemy standing still at (x, y), its vehicle on its node, facing the car.
    CPPtr<AI_Entity> Standing(const std::string& type, float x, float y)
    {
        CPPtr<AI_Entity> e = Add(type, x, y);
        const Vec3 at = e->GetGameObject()->GetPosition();
        // No frame runs in these tests, so the vehicle is put on the node and turned to the car by
        // hand. The muzzle check measures from this vehicle position.
        e->GetVehicle()->setPosition(at);
        e->GetVehicle()->setForward((car->GetPosition() - at).normalize());
        return e;
    }
    // The dot product is clamped to 1 because rounding can push the dot of two unit vectors just
    // above 1, where acos gives NaN.
    static float Angle(const Vec3& a, const Vec3& b) { return std::acos(std::min(1.0f, a.normalize().dot(b.normalize()))); }
};

TEST_F(EnemyAttackTest, AWallStopsABlow)
{
    MoveCar(Vec3(6.0f, 10.0f, 0.8f));            // the car's flank 1.1 west of the wall
    const struct { const char* name; float x; bool hits; } cases[] = {
        {"in the open", 3.4f, true},             // the flank 1.7 away, within the 2.44 reach
        {"behind the wall", 9.3f, false},        // the wall 0.8 away, the flank 2.4
    };
    // Each case uses a fresh mute and cleared hits. Clearing the entity list afterwards leaves the
    // next case's mute alone in the level.
    for (const auto& c : cases) {
        carHits->amounts.clear();
        CPPtr<AI_Entity> mute = Standing("mute", c.x, 10.0f);
        mute->PlayAnimation("melee1", true, true, 5, -1);
        // The report is called by hand right after melee1 starts; no frame runs in between.
        mute->OnAttackFrame(1.0f);
        EXPECT_EQ(carHits->amounts.size(), c.hits ? 1u : 0u) << c.name;
        task->GetEntityList().Clear();
    }
}

TEST_F(EnemyAttackTest, EachWeaponSpawnsItsShotsWithinItsSpread)
{
    const struct { const char* weapon; const char* shot; int count; float spread; } cases[] = {
        {"hmgun", "trasser22", 1, 0.1f},  {"hmgun2", "trasser222", 1, 0.1f}, {"rocket", "srocket2", 1, 0.0f},
        {"rocket2", "srocket3", 1, 0.0f}, {"plasma", "plazma_shot2", 1, 0.0f}, {"mgun", "trasser21", 1, 0.0f},
        {"lgun", "trasser21", 1, 0.0f},   {"shotgun", "trasser23", 8, 0.4f},   {"laser", "", 0, 0.0f},
    };
    // One shooter serves every case; only its weapon is changed.
    CPPtr<AI_Entity> shooter = Standing("shooter", -6.0f, -9.0f);
    for (const auto& c : cases) {
        shooter->EditTypeValues().weapon = c.weapon;
        // The spread is drawn at random, so each weapon fires 20 times, and any single shot
        // outside the cone fails.
        for (int round = 0; round < 20; ++round) {
            spawns.clear();
            shooter->PlayAnimation("fire", true, true, 3, -1);
            shooter->OnAttackFrame(1.0f);
            // ASSERT stops on a wrong count before the shots are checked. "laser" must spawn
            // nothing.
            ASSERT_EQ(int(spawns.size()), c.count) << c.weapon;
            for (const SPSpawn& s : spawns) {
                EXPECT_EQ(s.name, c.shot) << c.weapon;
                // The aim point is 0.3 above the car's centre. A zero-spread weapon must hit it
                // within 1e-3 radians.
                const Vec3 aim = car->GetPosition() + Vec3(0, 0, 0.3f) - s.position;
                EXPECT_LE(Angle(aim, s.direction), c.spread + 1e-3f) << c.weapon;
                EXPECT_NEAR(s.direction.length(), 1.0f, 1e-4f) << c.weapon;
            }
        }
    }
    // The muzzle is the fire attack's weapon point turned to the heading: 0.3 to the side,
    // 0.7 ahead, 0.3 up from the body's centre.
    shooter->EditTypeValues().weapon = "rocket";
    spawns.clear();
    shooter->PlayAnimation("fire", true, true, 3, -1);
    shooter->OnAttackFrame(1.0f);
    ASSERT_EQ(spawns.size(), 1u);
    const Vec3 offset = spawns[0].position - shooter->GetVehicle()->position();
    Vec3 heading = car->GetPosition() - shooter->GetVehicle()->position();
    // The heading is flattened, so the dot product measures only the ahead part on the ground
    // plane.
    heading.z = 0.0f;
    heading = heading.normalize();
    EXPECT_NEAR(offset.dot(heading), 0.7f, 1e-3f);
    // sqrt(0.09 + 0.49 + 0.09) is about 0.8185. With 0.7 ahead and 0.3 up, the remaining part must
    // be 0.3 to the side.
    EXPECT_NEAR(offset.length(), std::sqrt(0.3f * 0.3f + 0.7f * 0.7f + 0.3f * 0.3f), 1e-3f);
    EXPECT_NEAR(offset.z, 0.3f, 1e-4f);
}

TEST_F(EnemyAttackTest, OnDamageByItsFlags)
{
    const struct {
        const char* name; const char* blood; float life, amount; bool noEffect, oilOnly, weakOnly;
        // wantLife, blood1, oil1, apply and dead are the expected life, counts of recorded spawns,
        // the physics apply flag and the death state after the one hit.
        float wantLife; int blood1, oil1; bool apply, dead;
    } cases[] = {
        {"a hit", "blood1", 40, 10, false, false, false, 30, 1, 0, false, false},
        {"no effect", "blood1", 40, 10, true, false, false, 30, 0, 0, false, false},
        {"weak on a strong enemy", "blood1", 12, 3, false, false, true, 12, 0, 0, true, false},
        {"weak on a weak enemy", "blood1", 4, 3, false, false, true, -2, 1, 0, false, true},
        {"quiet on a bleeder", "blood1", 40, 10, false, true, false, 40, 0, 0, false, false},
        {"quiet on an oiler", "oil1", 40, 10, false, true, false, 30, 0, 1, false, false},
        {"lethal", "oil1", 5, 10, false, false, false, -5, 0, 1, false, true},
    };
    // From the table: noEffect still takes 40 down to 30 but spills nothing. oilOnly leaves a
    // blood1 bleeder at 40, while an oil1 one drops to 30 and spills one oil1.
    for (const auto& c : cases) {
        CPPtr<AI_Entity> e = Standing("mute", 30, 30);
        e->EditTypeValues().bloodEffect = c.blood;
        e->SetLife(c.life);
        // The apply flag is set before each hit, so the case shows whether OnDamage clears it;
        // only "weak on a strong enemy" keeps it.
        Data(e->GetGameObject())->SetApply(true);
        spawns.clear();
        e->OnDamage(Vec3(30, 30, 1), Vec3(1, 0, 0), c.amount, c.noEffect, c.oilOnly, c.weakOnly);
        EXPECT_FLOAT_EQ(e->GetLife(), c.wantLife) << c.name;
        EXPECT_EQ(Spawned("blood1"), c.blood1) << c.name;
        EXPECT_EQ(Spawned("oil1"), c.oil1) << c.name;
        EXPECT_EQ(Data(e->GetGameObject())->GetApply(), c.apply) << c.name;
        EXPECT_EQ(e->IsDeathHandled(), c.dead) << c.name;
        EXPECT_EQ(e->GetCurrentStateId() == AI_Entity::kDeath, c.dead) << c.name;
        if (!spawns.empty()) {
            // The hit comes along +x, so the effect points back along -x and is scaled by the
            // amount: 10 gives -10.
            EXPECT_EQ(spawns[0].direction.x, -c.amount) << c.name << ": against the hit, times the amount";
        }
        task->GetEntityList().Clear();
    }
}

TEST_F(EnemyAttackTest, TwoLethalHitsPayTheRewardOnce)
{
    CPPtr<AI_Entity> shooter = Standing("shooter", 30, -30);
    // Each hit of 100 is lethal; the second one lands on an enemy that is already dead.
    shooter->OnDamage(Vec3(), Vec3(0, 1, 0), 100, false, false, false);
    shooter->OnDamage(Vec3(), Vec3(0, 1, 0), 100, false, false, false);
    EXPECT_EQ(gameData->GetMoney(), 50.0f);
    EXPECT_EQ(gameData->GetScoreCounter(), 50);
    EXPECT_EQ(Count("gamemenu:change_money(50.000000)"), 1);
    int deaths = 0;
    for (const std::string& e : journal)
        deaths += e.rfind("[level]:enemy_death(shooter,30.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(task->GetLiveCount("shooter"), 0);
}

TEST_F(EnemyAttackTest, OnlyABleedingEnemyBurstsIntoGibs)
{
    const struct { const char* name; const char* type; bool flagged; bool gibs; } cases[] = {
        {"flagged bleeder", "mute", true, true},
        {"flagged oiler", "shooter", true, false},
        {"bleeder not flagged", "mute", false, false},
    };
    for (const auto& c : cases) {
        // The gib count is random, so the 5 to 9 range must hold for each of seeds 1 to 5.
        for (int seed = 1; seed < 6; ++seed) {
            SeedRand(uint32_t(seed));
            spawns.clear();
            CPPtr<AI_Entity> e = Standing(c.type, -30, 30);
            e->SetGibOnDeath(c.flagged);
            // With noEffect set no blood is spilled, so every spawn checked below is a gib.
            e->OnDamage(Vec3(), Vec3(0, 1, 0), 1000, true, false, false);
            const int gibs = Spawned("gib1") + Spawned("gib2");
            if (c.gibs) {
                EXPECT_GE(gibs, 5) << c.name;
                EXPECT_LE(gibs, 9) << c.name;
                for (const SPSpawn& s : spawns) {
                    EXPECT_NEAR(s.position.z, e->GetGameObject()->GetPosition().z + 0.9f, 1e-4f) << c.name;
                    EXPECT_NEAR(s.direction.length(), 1.0f, 1e-4f) << c.name;
                }
            } else {
                EXPECT_EQ(gibs, 0) << c.name;
            }
            // The body is hidden only when it bursts into gibs.
            EXPECT_EQ(e->GetGameObject()->IsVisible(), !c.gibs) << c.name;
            task->GetEntityList().Clear();
        }
    }
}

TEST_F(EnemyAttackTest, ReportFramesAfterDeathDoNothing)
{
    MoveCar(Vec3(6.0f, -10.0f, 0.8f));
    // At x 3.4 the mute is 1.7 from the car's west flank, as in the open case of the wall test.
    // The exploder at 8.6 is 1.7 from the east flank.
    CPPtr<AI_Entity> mute = Standing("mute", 3.4f, -10.0f);
    CPPtr<AI_Entity> exploder = Standing("exploder", 8.6f, -10.0f);
    mute->PlayAnimation("melee1", true, true, 5, -1);
    exploder->PlayAnimation("melee1", true, true, 3, -1);
    // The mute dies before its reports arrive, while the exploder is still alive.
    mute->OnDamage(Vec3(), Vec3(0, 1, 0), 1000, true, false, false);
    mute->OnAttackFrame(1.0f);
    mute->OnAttackFrame2(1.0f);
    EXPECT_TRUE(carHits->amounts.empty()) << "a dead striker does not strike";
    exploder->OnAttackFrame(1.0f);
    exploder->OnAttackFrame2(1.0f);
    // A second first-frame report after the explosion must not spawn another one.
    exploder->OnAttackFrame(1.0f);
    EXPECT_EQ(Spawned("rocket_exp2"), 1) << "an exploder explodes once";
    EXPECT_TRUE(carHits->amounts.empty());
}

} // namespace
