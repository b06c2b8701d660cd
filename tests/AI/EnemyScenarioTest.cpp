// Enemies on the scenario level: the mute hunts and claws the car, the shooter fires only at a
// car in sight, the exploder blows itself up once, a killed enemy pays once and its corpse sinks
// and leaves; vanishing below the ground, the stuck test, standing, righting and falling.
#include "EnemyFixture.h"

#include "Render/animation/PAnimatedObject.h"
#include "platform/audio/PSoundBuffer8.h"
#include "platform/math/PD3DXQuaternion.h"
#include "platform/physics/PPhysicsBody.h"

#include <cmath>

namespace {

// Helpers shared by the scenario tests: a line-of-sight ray to the car, a sound's play counter,
// journal counting by prefix, membership in the task's entity list, and rotations applied to the
// car or to an enemy.
class EnemyScenarioTest : public EnemyFixture {
protected:
    // Whether nothing of the level stands between the point and the car.
    bool CarInSight(const Vec3& from, const CPPtr<CPGameObject>& own)
    {
        // The ray runs from the point toward the car and is exactly as long as the distance to it.
        // It passes through the given object, so an enemy does not block its own view. The car
        // counts as in sight only when the query reports a hit and that hit belongs to the car; a
        // wall in between reports the wall instead.
        const Vec3 offset = car->GetPosition() - from;
        SPLevelQuery query;
        query.ignored = own;
        query.start = from;
        query.direction = offset.normalize();
        query.length = offset.length();
        return level->CrossRay(query, true) && query.hitOwner == CPPtr<CPGameObject>(car.Get());
    }
    // Follows the chain from sound name to buffer to the backend's voice record and returns that
    // voice's play counter. Any missing link, such as an unknown name or a buffer never given a
    // voice, reads as 0 plays rather than failing.
    int Plays(const char* name)
    {
        CPPtr<CNSound> sound = audio->GetSoundByName(name);
        auto* buffer = sound ? static_cast<CPSoundBuffer8*>(sound->GetBuffer()) : nullptr;
        const auto* voice = buffer ? backend.GetVoice(buffer->GetVoice()) : nullptr;
        return voice ? voice->plays : 0;
    }
    // `rfind(prefix, 0) == 0` matches only at the start of an entry. So "[level]:enemy_death"
    // counts the deaths of every type, while adding "(mute," counts one type only.
    int CountPrefix(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& e : journal)
            n += e.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Compares pointers with a linear search. The tests use it to see when a finished entity has
    // been dropped from the task's list, which can happen frames after it is finished.
    bool Listed(const CPPtr<AI_Entity>& e)
    {
        for (const CPPtr<AI_Entity>& x : task->GetEntityList().GetEntities())
            if (x == e)
                return true;
        return false;
    }
    // Rolls about x, so the body's down vector gets z = -cos(radians). For example, `acos(0.97)`
    // gives a down z of -0.97.
    static D3DXQUATERNION Tilted(float radians)
    {
        D3DXQUATERNION q;
        const D3DXVECTOR3 x(1, 0, 0);
        D3DXQuaternionRotationAxis(&q, &x, radians);
        return q;
    }
    // The car turned to face +x: its flank, 0.9 from its centre, faces +y.
    void ParkAcross()
    {
        // 1.5707963 is a quarter turn about z. The car's matrices are rebuilt at once, so ray
        // queries made before the next frame already see the car turned.
        D3DXQUATERNION q;
        const D3DXVECTOR3 z(0, 0, 1);
        D3DXQuaternionRotationAxis(&q, &z, 1.5707963f);
        car->SetRotation(q);
        car->UpdateMatrices();
    }
    // Sets the same rotation on the game object and, when there is one, on its rigid body, so the
    // two agree on the next tick. An object without a body is turned visually only.
    static void Turn(const CPPtr<AI_Entity>& e, const D3DXQUATERNION& q)
    {
        e->GetGameObject()->SetRotation(q);
        e->GetGameObject()->UpdateMatrices();
        if (CPPhysicsBody* body = Data(e->GetGameObject())->GetRigidBody())
            body->SetRotation(q);
    }
};

TEST_F(EnemyScenarioTest, TheMuteRunsToTheCarAndClawsIt)
{
    // Away from the wall and the block: an enemy steers clear of every pickable object within
    // three times its speed.
    MoveCar(Vec3(-40, -60, 0.8f));
    ParkAcross();
    CPPtr<AI_Entity> mute = Add("mute", -39.5f, -48);    // it sets off along its model's forward, -y
    // At 32 frames a second this allows 20 s. The wait stops on the first recorded hit, so the
    // checks below see the state right after the first claw.
    ASSERT_TRUE(FramesUntil(32 * 20, [&] { return !carHits->amounts.empty(); })) << "no blow in 20 s";
    EXPECT_EQ(carHits->amounts[0], 5.0f) << "the claw's damage";
    // It slows down before the car's flank (y = -59) and stands there: its half-width and a
    // tenth off, not ramming it.
    EXPECT_LT(mute->GetGameObject()->GetPosition().y, -57.5f) << "it came to the car";
    // Melee is still the current state just after the strike, not a return to pursuit.
    EXPECT_EQ(mute->GetCurrentStateId(), int(AI_Entity::kMelee));
    EXPECT_GE(Plays("mute_growl"), 1) << "the strike sound (hit1)";
    EXPECT_FALSE(mute->IsFinished());
}

TEST_F(EnemyScenarioTest, TheShooterFiresOnlyWithTheCarInSight)
{
    // One in the open, one behind the wall.
    CPPtr<AI_Entity> open = Add("shooter", -14, -6);
    CPPtr<AI_Entity> hidden = Add("shooter", 12, 10);
    ASSERT_FALSE(CarInSight(hidden->GetGameObject()->GetPosition(), hidden->GetGameObject()));
    size_t seen = 0;
    int outOfSight = 0;
    // 32 × 12 frames is 12 s of play. Both shooters run the whole time, so the hidden one has
    // every chance to fire wrongly.
    for (int frame = 0; frame < 32 * 12; ++frame) {
        Frame();
        // `seen` walks forward through the spawn list, so each shot is checked exactly once, in
        // the frame it appears.
        for (; seen < spawns.size(); ++seen) {
            const SPSpawn& s = spawns[seen];
            ASSERT_EQ(s.name, "trasser22");
            // The shot left the shooter nearest its muzzle.
            const CPPtr<AI_Entity>& shooter =
                (s.position - open->GetPosition()).length() < (s.position - hidden->GetPosition()).length() ? open : hidden;
            // Sight is judged from the shooter's body at the moment the shot is seen, not from the
            // shot's muzzle position.
            outOfSight += CarInSight(shooter->GetPosition(), shooter->GetGameObject()) ? 0 : 1;
            // The expected aim is the car's centre raised by 0.3. The dot product is clamped to 1
            // because rounding can push it just above 1, which would make `acos` return NaN.
            const Vec3 aim = (car->GetPosition() + Vec3(0, 0, 0.3f) - s.position).normalize();
            EXPECT_LE(std::acos(std::min(1.0f, aim.dot(s.direction))), 0.1f + 1e-3f) << "hmgun: within 0.1 rad";
            EXPECT_EQ(s.value, -1.0f);
            EXPECT_FALSE(s.owner);
        }
    }
    EXPECT_GT(Spawned("trasser22"), 0) << "the shooter in the open fired";
    EXPECT_EQ(outOfSight, 0) << "no shot without the car in sight";
    EXPECT_TRUE(carHits->amounts.empty()) << "a shooter never strikes";
}

TEST_F(EnemyScenarioTest, TheExploderBlowsItselfUpOnce)
{
    MoveCar(Vec3(-40, -60, 0.8f));
    ParkAcross();
    CPPtr<AI_Entity> exploder = Add("exploder", -39.5f, -50);
    EXPECT_EQ(task->GetLiveCount("exploder"), 1);
    ASSERT_TRUE(FramesUntil(32 * 20, [&] { return Spawned("rocket_exp2") > 0; }));
    // Three more seconds after the first blast, so a second explosion or a second death entry
    // would have time to show.
    Frames(32 * 3);
    EXPECT_EQ(Spawned("rocket_exp2"), 1);
    EXPECT_EQ(CountPrefix("[level]:enemy_death(exploder,"), 1);
    EXPECT_EQ(task->GetLiveCount("exploder"), 0) << "its live count falls once";
    EXPECT_EQ(gameData->GetMoney(), 0.0f) << "no reward";
    EXPECT_EQ(gameData->GetScoreCounter(), 0);
    EXPECT_EQ(CountPrefix("gamemenu:change_money"), 0);
    EXPECT_TRUE(exploder->IsDeathHandled());
    EXPECT_TRUE(exploder->IsFinished());
    EXPECT_TRUE(carHits->amounts.empty()) << "the blast, not the blow, does the damage";
    // Hits after its end change nothing.
    exploder->OnDamage(Vec3(), Vec3(1, 0, 0), 100, false, false, false);
    EXPECT_EQ(CountPrefix("[level]:enemy_death"), 1);
}

TEST_F(EnemyScenarioTest, AnEnemyKilledByDamageAllPaysOnceAndItsCorpseSinksAndLeaves)
{
    CPPtr<AI_Entity> mute = Add("mute", 30, 30);
    Frames(8);
    // The second DamageAll reaches an already dead enemy. It still bleeds (two blood spawns), but
    // the reward, score and death entry stay at one each.
    task->GetEntityList().DamageAll(1000);
    task->GetEntityList().DamageAll(1000);
    EXPECT_EQ(gameData->GetMoney(), 100.0f);
    EXPECT_EQ(gameData->GetScoreCounter(), 100);
    EXPECT_EQ(Count("gamemenu:change_money(100.000000)"), 1);
    EXPECT_EQ(CountPrefix("[level]:enemy_death(mute,"), 1);
    EXPECT_EQ(task->GetLiveCount("mute"), 0);
    EXPECT_EQ(Spawned("blood1"), 2) << "each hit bleeds";

    // The death animation, then 4 s lying and 10 s sinking, in accumulated working-tick delta.
    float accumulated = 0.0f;
    float sunkAt = -1.0f;
    const float z0 = mute->GetGameObject()->GetPosition().z;
    int frame = 0;
    // Stops once the corpse leaves the list, or after 40 s of frames at most.
    for (; frame < 32 * 40 && Listed(mute); ++frame) {
        Frame();
        if (frame % 2 == 0)
            accumulated += kFrame;           // the entity works on every second frame
        // The first frame the body is 1e-4 below its starting height marks the start of sinking,
        // in working-tick seconds.
        if (sunkAt < 0.0f && mute->GetGameObject()->GetPosition().z < z0 - 1e-4f)
            sunkAt = accumulated;
    }
    EXPECT_FALSE(Listed(mute)) << "the corpse left the list";
    EXPECT_TRUE(level->GetEnemyObjects().empty());
    EXPECT_TRUE(mute->IsFinished());
    EXPECT_FALSE(mute->GetGameObject()->CastsShadow());
    for (const CPPtr<CPGameObject>& child : mute->GetGameObject()->GetChildren())
        EXPECT_FALSE(child->CastsShadow()) << "the whole model casts no shadow";
    EXPECT_GT(sunkAt, 4.0f);
    EXPECT_LT(sunkAt, 5.0f) << "sinking starts 4 s after the death animation";
    EXPECT_GT(accumulated, 14.0f);
    EXPECT_LT(accumulated, 15.0f) << "gone about 14 s after the death animation";
    // Ten seconds of sinking at 0.3 a second is 3 units; 2.9 leaves room for the frame on which it
    // is removed.
    EXPECT_LT(mute->GetGameObject()->GetPosition().z, z0 - 2.9f) << "10 s at 0.3 a second";
    EXPECT_EQ(CountPrefix("[level]:enemy_death"), 1);
    EXPECT_EQ(Count("gamemenu:change_money(100.000000)"), 1);
}

TEST_F(EnemyScenarioTest, BelowTheGroundAnEnemyVanishesOnce)
{
    CPPtr<AI_Entity> mute = Add("mute", 30, -30);
    Add("mute", -30, -30);
    EXPECT_EQ(task->GetLiveCount("mute"), 2);
    Frames(4);
    // Two units below the ground. Two frames later the single "enemy_invisible" entry must appear,
    // and the live count falls only for this enemy, from 2 to 1.
    Place(mute, Vec3(30, -30, -2));
    Frames(2);
    EXPECT_EQ(Count("[level]:enemy_invisible(mute)"), 1);
    EXPECT_EQ(task->GetLiveCount("mute"), 1);
    EXPECT_TRUE(mute->IsVanished());
    EXPECT_EQ(mute->GetAnimationRequest().name.rfind("death", 0), std::string::npos) << "no death animation";
    // Four more frames let it leave the list. The counts below show that vanishing neither logs a
    // second time, nor logs a death, nor pays.
    Frames(4);
    EXPECT_FALSE(Listed(mute));
    EXPECT_EQ(Count("[level]:enemy_invisible(mute)"), 1);
    EXPECT_EQ(CountPrefix("[level]:enemy_death"), 0);
    EXPECT_EQ(gameData->GetMoney(), 0.0f);
}

TEST_F(EnemyScenarioTest, AnEnemyThatHardlyMovesWhilePursuingWanders)
{
    // A top speed of 0.4 barely moves while pursuing and must switch to wander; 7 must not.
    const struct { const char* name; float speed; bool wanders; } cases[] = {
        {"crawling", 0.4f, true},
        {"running", 7.0f, false},
    };
    for (const auto& c : cases) {
        CPPtr<AI_Entity> mute = Add("mute", -40, -40);
        // Maximum speed and maximum force are set to the same value, so the crawler is slow both
        // to move and to accelerate.
        mute->GetVehicle()->setMaxSpeed(c.speed);
        mute->GetVehicle()->setMaxForce(c.speed);
        bool wandered = false;
        // 2 s of working-tick delta: the first window also counts the way from where the
        // prototype stands, so the second one judges.
        for (int frame = 0; frame < 32 * 4; ++frame) {
            Frame();
            wandered = wandered || mute->GetCurrentStateId() == AI_Entity::kWander;
        }
        EXPECT_EQ(wandered, c.wanders) << c.name;
        // Clearing the list lets the second case run without the first case's enemy.
        task->GetEntityList().Clear();
    }
}

TEST_F(EnemyScenarioTest, RunStartsOnceAndItsSoundPlaysOnce)
{
    CPPtr<AI_Entity> mute = Add("mute", -40, 40);
    // Two seconds is enough to settle into pursuit with the run animation.
    Frames(32 * 2);
    EXPECT_EQ(mute->GetCurrentStateId(), int(AI_Entity::kPursuit));
    EXPECT_EQ(mute->GetAnimationRequest().name, "run");
    EXPECT_EQ(mute->GetAnimationRequest().cycleLimit, 0) << "looped";
    EXPECT_EQ(Plays("mute_growl"), 1) << "requested every working tick, started once";
    auto* drawable = dynamic_cast<CPAnimatedObject*>(mute->GetGameObject()->GetDrawable().Get());
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->GetCurrentAnimationName(), "run");
    EXPECT_GT(Data(mute->GetGameObject())->GetVelocity().length(), 6.9f) << "driven at full speed";
    // Driving is horizontal only; no vertical velocity is given to the body.
    EXPECT_EQ(Data(mute->GetGameObject())->GetVelocity().z, 0.0f);
}

TEST_F(EnemyScenarioTest, ABodyTiltedToDownZMinus097IsNotTurnedAndNotDriven)
{
    CPPtr<AI_Entity> mute = Add("mute", 40, -40);
    // Six frames let it land and start being driven, which the assertion below requires before
    // tilting.
    Frames(6);
    ASSERT_TRUE(Data(mute->GetGameObject())->GetApply());
    // Captures the model child's rotation before the tilt, to show that the working tick leaves it
    // alone.
    const D3DXQUATERNION child = mute->GetGameObject()->GetChildren().front()->GetRotation();
    Turn(mute, Tilted(std::acos(0.97f)));
    Frame();   // a working tick (the 7th)
    EXPECT_NEAR(mute->GetBodyDown().z, -0.97f, 1e-4f);
    EXPECT_FALSE(Data(mute->GetGameObject())->GetApply());
    const D3DXQUATERNION after = mute->GetGameObject()->GetChildren().front()->GetRotation();
    // Only z and w are compared: a turn about the vertical axis would show in those two
    // components.
    EXPECT_EQ(child.z, after.z) << "the model is not turned";
    EXPECT_EQ(child.w, after.w);
}

TEST_F(EnemyScenarioTest, AToppledEnemyIsRightedWhileAirborne)
{
    CPPtr<AI_Entity> mute = Add("mute", 40, 40);
    Frames(2);
    // Twenty-five units up, so it is still falling a second later.
    Place(mute, Vec3(40, 40, 25));
    Turn(mute, Tilted(1.0f));
    Frame();
    EXPECT_NEAR(mute->GetTilt(), 1.0f, 1e-3f);
    // 32 frames is one second. Its tilt must drop by more than 0.01 while its height stays above
    // 2, so the righting happens before it lands.
    Frames(32);
    EXPECT_LT(mute->GetTilt(), 1.0f - 0.01f) << "the righting turns it back toward upright";
    EXPECT_GT(mute->GetGameObject()->GetPosition().z, 2.0f) << "still in the air";
}

TEST_F(EnemyScenarioTest, WalkingOffALowLedgeFalls)
{
    CPPtr<AI_Entity> mute = Add("mute", -40, -40);
    const float top = kBlockAt.z + kBlockHalf.z;
    // Placed 1.5 from the block's centre in x and y, at the same 0.9 standing height that is later
    // checked on the ground.
    Place(mute, Vec3(kBlockAt.x + 1.5f, kBlockAt.y - 1.5f, top + 0.9f));
    Frames(8);
    EXPECT_NEAR(mute->GetGameObject()->GetPosition().z, top + 0.9f, 0.1f) << "it stands on the block";
    bool airborne = false;
    for (int frame = 0; frame < 32 * 3; ++frame) {
        Frame();
        const Vec3 at = mute->GetGameObject()->GetPosition();
        // Airborne means not driven and between the standing height on the block, minus a margin,
        // and about a unit above the ground. That can only happen while it falls off the ledge.
        airborne = airborne || (!Data(mute->GetGameObject())->GetApply() && at.z < top + 0.85f && at.z > 1.0f);
    }
    const Vec3 at = mute->GetGameObject()->GetPosition();
    // Outside the block's footprint on at least one axis.
    EXPECT_TRUE(std::fabs(at.x - kBlockAt.x) > kBlockHalf.x || std::fabs(at.y - kBlockAt.y) > kBlockHalf.y)
        << "it left the block";
    EXPECT_TRUE(airborne) << "it fell undriven";
    EXPECT_NEAR(at.z, 0.9f, 0.1f) << "it stands on the ground";
}

} // namespace

TEST_F(EnemyScenarioTest, AMuteReachesAParkedCarFromAnySide)
{
    // Set off facing away or across: the mute must turn round and close in, not circle the car.
    struct SPStart { float x, y; };
    // Around the car at (-40, -60): 25 away to the south, east, west and north, plus one start
    // across its corner.
    const SPStart starts[] = {{-40, -85}, {-15, -60}, {-65, -60}, {-40, -35}, {-52, -48}};
    for (const SPStart& s : starts) {
        SCOPED_TRACE(testing::Message() << "from " << s.x << ", " << s.y);
        MoveCar(Vec3(-40, -60, 0.8f));
        // Earlier blows are cleared, so each start must land its own.
        carHits->amounts.clear();
        CPPtr<AI_Entity> mute = Add("mute", s.x, s.y);
        EXPECT_TRUE(FramesUntil(32 * 20, [&] { return !carHits->amounts.empty(); })) << "no blow in 20 s";
        // The entity list is cleared so the next start's mute runs alone; the car is parked again
        // at the loop's top.
        task->GetEntityList().Clear();
    }
}
