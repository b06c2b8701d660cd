// The shipped jeep, driven by its own script from the keyboard on the shipped level 1, with
// mission 1's creatures come up to its nose and striking it. A creature that stands is left to
// the physics, not held still by the AI (held still in every step it would be a wall that no
// push moves); W with the lock on gets the car away from the crowd.
#include "JeepKeysFixture.h"

#include "AI/AI_Entity.h"
#include "AI/AI_EntityList.h"
#include "physics/PPhysicData.h"
#include "platform/physics/PPhysicsBody.h"

#include <cstdio>

namespace {

constexpr const char* kMissionOneTypes[] = {"mute", "scav", "junkie", "zombie"};

class CarAmongEnemiesTest : public JeepKeysFixture {
protected:
    // Three creatures of the type come up to the nose of the car standing on open ground
    // between the first two checkpoints, facing east, and strike it for two seconds.
    std::vector<CPPtr<AI_Entity>> Crowd(const char* type)
    {
        ReleaseDrivingKeys();
        ai->GetEntityList().Clear();
        PlaceRolling(-20.0f, -40.0f, 0.0f, 0.0f);
        Passes(8);
        std::vector<CPPtr<AI_Entity>> crowd;
        for (float across : {-2.0f, 0.0f, 2.0f})
            crowd.push_back(ai->AddEnemy(type, -15.5f, -40.0f + across));
        Passes(64);
        return crowd;
    }
};

}   // namespace

TEST_F(CarAmongEnemiesTest, ACreatureStandingAtTheCarGivesWayToAShove)
{
    for (const char* type : kMissionOneTypes) {
        SCOPED_TRACE(type);
        std::vector<CPPtr<AI_Entity>> crowd = Crowd(type);
        // The one that stands nearest the car: shoved away from it as a car at 5 units a second
        // shoves what it meets (its momentum).
        CPPtr<AI_Entity> nearest;
        float best = 1e9f;
        for (const CPPtr<AI_Entity>& e : crowd) {
            ASSERT_TRUE(e && e->GetGameObject());
            const float d = (e->GetGameObject()->GetPosition() - level->GetPlayer()->GetPosition()).length();
            if (d < best)
                best = d, nearest = e;
        }
        ASSERT_LT(best, 4.0f) << "one came up to the car";
        CPGameObject& body = *nearest->GetGameObject();
        const Vec3 from = body.GetPosition();
        const Vec3 away = Vec3(from.x - level->GetPlayer()->GetPosition().x, from.y - level->GetPlayer()->GetPosition().y, 0.0f).normalize();
        CPPhysicData::For(&body)->GetRigidBody()->ApplyImpulse(away * (12.0f * 5.0f), from);
        Passes(2);
        const float moved = (body.GetPosition() - from).length();
        std::printf("%s standing %.1f from the car: shoved %.2f\n", type, double(best), double(moved));
        EXPECT_GT(moved, 0.02f) << "it gave way";
    }
}

TEST_F(CarAmongEnemiesTest, WWithTheLockGetsTheCarAwayFromACrowdAtItsNose)
{
    for (const char* type : kMissionOneTypes) {
        SCOPED_TRACE(type);
        Crowd(type);
        const Vec3 from = level->GetPlayer()->GetPosition();
        keyboard.SetKey(kKeyW, true);
        keyboard.SetKey(kKeyD, true);
        Passes(64);
        const float moved = (level->GetPlayer()->GetPosition() - from).length();
        std::printf("%s: W and D held 2 s moved the car %.2f\n", type, double(moved));
        EXPECT_GT(moved, 5.0f) << "the car got away";
    }
}
