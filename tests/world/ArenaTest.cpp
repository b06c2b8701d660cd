// The demo's fights on level 1 as a player meets them (docs/playing.md, "The arena"): each of the
// fifteen enemy types meets the parked jeep from four sides for 20 s of game time; every type
// that strikes or shoots damages the car in at least three runs of four, no striker moves the
// parked car more than kPushBound, and the car's own weapon kills each type. Split by type so that
// ctest -j runs them side by side. Figures go to the test's output.
#include "ArenaFixture.h"

#include "AI/AI_Task.h"

#include "physics/PPhysicData.h"
#include "scene/PDamageFactor.h"
#include "platform/physics/PPhysicsBody.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// How far a striker may move the parked car in 20 s. A parked car (no throttle) rolls along its
// length under every blow's impulse and every touch; a creature that bulldozed it drove it 65 to
// 120 units, off the open ground and toward the level's edge. The bound keeps the fight where it
// began: within 40 units, well inside the open ground round the arena's spot.
constexpr float kPushBound = 40.0f;
constexpr int   kDamagingRunsWanted = 3;

class ArenaTest : public ArenaFixture, public ::testing::WithParamInterface<const char*> {};

}   // namespace

TEST_P(ArenaTest, EachTypeFightsTheParkedCarAndDies)
{
    const std::string type = GetParam();
    const SPAIType* record = ai->GetTypes().Find(type);
    ASSERT_NE(record, nullptr) << type;
    int damaging = 0;
    for (int side = 0; side < kSides; ++side) {
        const SPArenaRun run = Fight(type, side);
        std::printf("arena: %s side %d hits=%d damage=%.1f push=%.2f lowest=%.2f\n", type.c_str(), side, run.hits,
                    run.damage, run.push, run.lowest);
        damaging += run.hits > 0;
        if (!record->canFire)                    // shots roll it too, by their own rule
            EXPECT_LE(run.push, kPushBound) << type << " side " << side;
        EXPECT_GT(run.lowest, -1.0f) << type << " side " << side << ": the car stays on the ground";
    }
    if (record->canMelee || record->canFire)
        EXPECT_GE(damaging, kDamagingRunsWanted) << type;
    const float kill = TimeToKill(type, "mgun");
    std::printf("arena: %s killed by mgun in %.2f s\n", type.c_str(), kill);
    EXPECT_GT(kill, 0.0f) << type << " dies under the car's gun";
}

INSTANTIATE_TEST_SUITE_P(DemoTypes, ArenaTest,
                         ::testing::Values("mute", "cybe", "tankjr", "scav", "anubis", "beast", "fat", "junkie", "gunmute",
                                           "pgirl", "oran", "shotgunner", "zombie", "snower", "boxer"));

// An enemy knocked onto its side on level 1's flat ground stands up again within two seconds of
// game time (one wander state as the state machine counts it) and then stays up, every type.
TEST_F(ArenaFixture, AnEnemyOnItsSideIsRightedWithinTwoSeconds)
{
    constexpr float kRightedWithin = 2.0f;
    constexpr float kUprightTilt = 0.2617994f;   // 15 degrees: standing
    for (const std::string& type : DemoTypeNames()) {
        ClearArena();
        CPPtr<AI_Entity> enemy = ai->AddEnemy(type, spot.x + 12.0f, spot.y + 12.0f);
        ASSERT_TRUE(enemy) << type;
        Steps(8);
        CPPtr<CPGameObject> body = enemy->GetGameObject();
        const D3DXVECTOR3 along(1.0f, 0.0f, 0.0f);
        D3DXQUATERNION side;
        D3DXQuaternionRotationAxis(&side, &along, 0.5f * 3.14159265f);
        Vec3 at = body->GetPosition();
        at.z = 0.6f;
        CPPhysicsBody* rigid = CPPhysicData::For(body.Get())->GetRigidBody();
        ASSERT_TRUE(rigid) << type;
        rigid->SetPos(at);
        rigid->SetRotation(side);
        rigid->SetVelocity(Vec3());
        rigid->SetAngularMomentum(Vec3());
        float upright = -1.0f;
        for (int pass = 0; pass < int(kRightedWithin / kFrame) && upright < 0.0f; ++pass) {
            Steps(1);
            const Vec3 up = Vec3(body->GetWorldMatrix()._31, body->GetWorldMatrix()._32, body->GetWorldMatrix()._33);
            if (std::acos(std::min(1.0f, up.normalize().z)) < kUprightTilt)
                upright = float(pass + 1) * kFrame;
        }
        std::printf("arena: %s righted in %.2f s\n", type.c_str(), upright);
        EXPECT_GT(upright, 0.0f) << type << " still on its side after " << kRightedWithin << " s";
        // And it stays up: the righting does not throw it over to its other side.
        Steps(int(kRightedWithin / kFrame));
        EXPECT_LT(enemy->GetTilt(), kUprightTilt) << type << " fell again";
    }
}

namespace {

// The target's nearest face toward -x, in the world.
float NearFace(const CPGameObject& object)
{
    float nearest = 1.0e9f;
    for (const CPObb& box : object.GetCollisionBoxes())
        nearest = std::min(nearest, box.GetWorldMin().x);
    return nearest;
}

// Moves a node and its rigid body so that its near face stands at x, still.
void PlaceFaceAt(CPGameObject& object, float x, float z)
{
    Vec3 at = object.GetPosition();
    at.x += x - NearFace(object);
    at.z = z;
    object.SetPosition(at);
    object.UpdateMatrices();
    if (CPPhysicsBody* body = CPPhysicData::For(&object)->GetRigidBody()) {
        body->SetPos(at);
        body->SetVelocity(Vec3());
    }
}

}   // namespace

// The car rams at the speed it came in with, not the speed the impact left it: the rule's
// damage (speed / 15 above 15, a weak 6 above 5) for the real jeep into the demo's crate, a crate
// made 50 heavy, and every creature, on level 1.
TEST_F(ArenaFixture, ARamDealsTheRulesDamageForTheSpeedBeforeTheImpact)
{
    constexpr float kTopSpeed = 24.4f;           // the jeep's top speed on level 1's flat ground
    constexpr float kTouching = -0.005f;         // the faces meet in the first step
    struct SPRam { std::string target; float mass; float speed; float amount; bool weak; };
    std::vector<SPRam> rams = {
        {"crate", 0.0f, kTopSpeed, kTopSpeed / 15.0f, false},
        {"crate", 50.0f, 20.0f, 20.0f / 15.0f, false},
        {"crate", 0.0f, 10.0f, 6.0f, true},
    };
    for (const std::string& type : DemoTypeNames())
        rams.push_back({type, 0.0f, kTopSpeed, kTopSpeed / 15.0f, false});

    for (const SPRam& ram : rams) {
        ClearArena();
        const float front = car->GetCollisionBoxes().front().GetWorldMax().x;
        CPPtr<AI_Entity> enemy;
        CPPtr<CPGameObject> target;
        CPPtr<RecordingEntity> hits = new RecordingEntity;
        if (ram.target == "crate") {
            loader->Load(target, "crate.rdf", 20);
            ASSERT_TRUE(target);
            if (ram.mass > 0.0f)
                CPPhysicData::For(target.Get())->GetDesc().mass = ram.mass;
            target->SetPosition(spot + Vec3(4.0f, 0.0f, 0.0f));
            target->UpdateMatrices();
            physics->AddObject(target);
            CPPhysicData::For(target.Get())->Enable();
            target->SetAIEntity(hits.Get());
            PlaceFaceAt(*target, front + kTouching, 0.6f);
        } else {
            enemy = ai->AddEnemy(ram.target, spot.x + 4.0f, spot.y);
            ASSERT_TRUE(enemy) << ram.target;
            target = enemy->GetGameObject();
            PlaceFaceAt(*target, front + kTouching, enemy->GetTypeValues().height);
        }
        const float life = enemy ? enemy->GetLife() : 0.0f;
        CPPhysicData::For(car.Get())->GetRigidBody()->SetVelocity(Vec3(ram.speed, 0.0f, 0.0f));
        Steps(1);
        if (enemy) {
            EXPECT_NEAR(life - enemy->GetLife(), ram.amount * g_damageFactor, 1e-3f) << ram.target;
        } else {
            ASSERT_FALSE(hits->hits.empty()) << ram.target << " mass " << ram.mass << " at " << ram.speed;
            EXPECT_NEAR(hits->hits[0].amount, ram.amount, 1e-3f) << ram.target << " mass " << ram.mass << " at " << ram.speed;
            EXPECT_EQ(hits->hits[0].weak, ram.weak);
            target->SetAIEntity(nullptr);
            CPPhysicData::For(target.Get())->Disable();
            physics->RemoveObject(target);
        }
    }
}
