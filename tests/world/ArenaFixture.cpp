/*
 * Sets up and runs the arena fights on level 1. SetUp loads the game data and the level, takes the
 * player's car, makes a RecordingEntity its hit listener, parks it and lets it settle, and keeps
 * where it came to rest as spot. Steps advances the animations' clock and one Pass per frame.
 * Fight and TimeToKill each begin with ClearArena, which empties the enemies, parks the car again
 * and forgets old hits, then spawn one enemy through the AI and measure the car's movement and
 * hits, or the seconds until the enemy's life reaches zero.
 */
#include "ArenaFixture.h"

#include "AI/AI_EntityList.h"
#include "core/PRandom.h"
#include "platform/physics/PPhysicsBody.h"

#include <algorithm>
#include <cmath>

namespace {

// Open ground in level 1 between its first two checkpoints: nothing stands within 35 units.
const Vec3 kSpot(-20.0f, -40.0f, 0.0f);
// TimeToKill gives up after int(kKillSeconds / kFrame) passes and answers -1.
constexpr float kKillSeconds = 30.0f;

float Horizontal(const Vec3& a, const Vec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

}   // namespace

void ArenaFixture::SetUp()
{
    CreatureRunFixture::SetUp();
    // A skipped or failed base SetUp leaves ai and the loaders unusable, so nothing below may run.
    if (IsSkipped() || HasFatalFailure())
        return;
    gameData->Load();                            // the demo's tables, starting car and coefficients
    level = StartShippedLevel("level1");
    ASSERT_NE(level, nullptr);
    car = level->GetPlayer();
    ASSERT_TRUE(car);
    // Every hit on the car lands in carHits->hits; Fight sums them and ClearArena empties them.
    carHits = new RecordingEntity;
    car->SetAIEntity(carHits.Get());
    Park();
    Steps(64);                                   // settles on its wheels
    // Read after the settle, so later Park calls drop the car at the height it settled to instead
    // of the 1.2 fallback.
    spot = car->GetPosition();
}

void ArenaFixture::TearDown()
{
    // Detached before the recorder is released, so the car keeps no pointer to a freed listener.
    if (car)
        car->SetAIEntity(nullptr);
    car.Reset();
    carHits.Reset();
    CreatureRunFixture::TearDown();
}

void ArenaFixture::Steps(int count)
{
    for (int i = 0; i < count; ++i) {
        g_totalTime += kFrame;                   // the animations' clock (the timer task is not run)
        Pass();
    }
}

void ArenaFixture::Park()
{
    const Vec3 at(kSpot.x, kSpot.y, spot.z > 0.0f ? spot.z : 1.2f);
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXQUATERNION east;
    D3DXQuaternionRotationAxis(&east, &up, 0.5f * 3.14159265f);   // the nose (-y) to +x
    car->SetRotation(east);
    PlaceCar(at);
    // The rigid body, when there is one, gets the same rotation as the node, so the two agree.
    if (CPPhysicsBody* body = CPPhysicData::For(car.Get())->GetRigidBody())
        body->SetRotation(east);
    car->SetThrottle(0.0f);
}

void ArenaFixture::ClearArena()
{
    // The list is emptied first, then 48 passes let shots and effects finish before the car is
    // parked; hits are cleared last so that nothing landing during those passes counts.
    ai->GetEntityList().Clear();
    Steps(48);                                   // shots land, effects end
    Park();
    Steps(16);
    carHits->hits.clear();
}

ArenaFixture::SPArenaRun ArenaFixture::Fight(const std::string& type, int side)
{
    ClearArena();
    // The angle is side times 90 degrees: side 2 gives cos = -1, sin = 0, so the enemy appears at
    // spot + (-14, 0, 0).
    const float angle = float(side) * 0.5f * 3.14159265f;
    const Vec3 from = spot + Vec3(std::cos(angle), std::sin(angle), 0.0f) * kSpawnDistance;
    CPPtr<AI_Entity> enemy = ai->AddEnemy(type, from.x, from.y);
    EXPECT_TRUE(enemy) << type;
    SPArenaRun run;
    const Vec3 parked = car->GetPosition();
    for (int pass = 0; pass < int(kRunSeconds / kFrame); ++pass) {
        Steps(1);
        // push keeps the largest ground distance from where the car was parked; lowest starts at
        // 0, so it only ever records a drop below that height.
        run.push = std::max(run.push, Horizontal(car->GetPosition(), parked));
        run.lowest = std::min(run.lowest, car->GetPosition().z - parked.z);
    }
    run.hits = int(carHits->hits.size());
    for (const RecordingEntity::Hit& hit : carHits->hits)
        run.damage += hit.amount;
    return run;
}

float ArenaFixture::TimeToKill(const std::string& type, const std::string& weapon)
{
    ClearArena();
    SPCarSettings& settings = gameData->GetRealCarSettings();
    settings.weapon1 = weapon;
    car->SetCurrentSlot(0);
    car->SelectWeapon();
    // The enemy stands 14 units along +x, the way Park turns the car's nose.
    const Vec3 from = spot + Vec3(kSpawnDistance, 0.0f, 0.0f);
    CPPtr<AI_Entity> enemy = ai->AddEnemy(type, from.x, from.y);
    EXPECT_TRUE(enemy) << type;
    if (!enemy)
        return -1.0f;
    for (int pass = 0; pass < int(kKillSeconds / kFrame); ++pass) {
        const Vec3 at = enemy->GetGameObject()->GetPosition();
        car->AimWeapon(&at, enemy->GetGameObject());
        car->SetShot(true);
        Steps(1);
        if (enemy->GetLife() <= 0.0f)
            return float(pass + 1) * kFrame;
    }
    return -1.0f;
}
