// The fifteen demo creatures headless for 30 s of game time: the real kernel and physics, the
// recording renderer, the null sound back-end, a fixed delta, the demo's weapons. One of each
// type stands in its pen; the car, parked south of the pens, makes each press into its pen's
// back wall until it wanders; then the car stops before the pens of the types that only shoot
// (close enough for them to evade) and parks in the open north of the row, where the strikers
// strike and the shooters fire; in the last second every enemy is hit hard.
#include "CreatureRunFixture.h"

#include "AI/AI_EntityList.h"
#include "physics/PPhysicData.h"
#include "core/PRandom.h"
#include "platform/physics/PPhysicsBody.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace {

using CreatureRunTest = CreatureRunFixture;

// The pens from west to east: the five that only shoot first (the car stops before them), the
// slow fat and zombie near the middle, so they reach the parked car in time.
const char* const kOrder[] = {"tankjr", "junkie", "gunmute", "shotgunner", "snower", "cybe", "zombie", "fat",
                              "boxer",  "anubis", "pgirl",   "mute",       "scav",   "beast", "oran"};
constexpr int kTypes = 15;
constexpr float kUntouchableLife = 1.0e7f;      // far above what 30 s of the fights can take

// The shots each weapon of the fire table spawns.
std::vector<std::string> ShotsOf(const std::string& weapon)
{
    static const std::map<std::string, std::vector<std::string>> table = {
        {"hmgun", {"trasser22"}},   {"hmgun2", {"trasser222"}}, {"rocket", {"srocket2", "rocket_exp1"}},
        {"rocket2", {"srocket3", "rocket_exp1"}}, {"plasma", {"plazma_shot2"}}, {"mgun", {"trasser21"}},
        {"lgun", {"trasser21"}},    {"shotgun", {"trasser23"}}, {"explosion", {"rocket_exp2"}},
    };
    const auto found = table.find(weapon);
    return found == table.end() ? std::vector<std::string>{} : found->second;
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}   // namespace

TEST_F(CreatureRunTest, EveryTypeReachesItsStatesInThirtySeconds)
{
    const std::vector<std::string> names = DemoTypeNames();
    ASSERT_EQ(std::set<std::string>(names.begin(), names.end()), std::set<std::string>(std::begin(kOrder), std::end(kOrder)));
    SeedRand(35);                                // one fixed run: the wander and the spreads draw
    CPLevel* level = StartPens(kTypes, 0.0f, 0.0f, 90.0f);
    ASSERT_NE(level, nullptr);
    std::vector<CPPtr<AI_Entity>> enemies;
    for (int i = 0; i < kTypes; ++i) {
        enemies.push_back(ai->AddEnemy(kOrder[i], PenX(i, kTypes), kPenY));
        ASSERT_TRUE(enemies.back()) << kOrder[i];
        // Which creature a neighbour's rocket, a blast or a crush finishes, and when, follows the
        // physics' exact course (every contact point of every body). The run checks what each
        // type does, not who wins its fights: a creature takes its hits (blood, oil, stagger)
        // but keeps its life until the last second's blow, which every one of them must die of.
        enemies.back()->SetLife(kUntouchableLife);
    }
    CPPtr<CPPlayer> car = level->GetPlayer();
    float carZ = 0.0f;                           // where the car rests, once it has settled

    // After the pens, the car visits the creatures in turn: beside each one that only shoots,
    // within its evade range, until it evades; flank to flank with each striker, within its
    // reach, until it strikes (the fat, whose blow is its blast, last); then in the open before
    // each shooter, in its fire range, until it fires. A visit ends when its state comes, the
    // creature dies, or after 4 s; the visits that failed come round again until 28 s.
    struct SPVisit {
        CPPtr<AI_Entity> enemy;
        int              state;
    };
    std::vector<SPVisit> visits;
    for (const CPPtr<AI_Entity>& enemy : enemies)
        if (!enemy->GetTypeValues().canMelee)
            visits.push_back({enemy, AI_Entity::kEvasion});
    for (const CPPtr<AI_Entity>& enemy : enemies)
        if (enemy->GetTypeValues().canMelee && enemy->GetTypeName() != "fat")
            visits.push_back({enemy, AI_Entity::kMelee});
    for (const CPPtr<AI_Entity>& enemy : enemies)
        if (enemy->GetTypeValues().canFire)
            visits.push_back({enemy, AI_Entity::kFire});
    visits.push_back({enemies[7], AI_Entity::kMelee});
    size_t visit = 0;
    float visitStart = 5.0f;

    std::map<std::string, std::set<int>> reached;
    std::set<std::string> launched;              // prototype names of live shots seen
    int bad = 0;
    const int frames = int(30.0f / kFrame);
    for (int frame = 0; frame < frames; ++frame) {
        const float t = float(frame) * kFrame;
        if (t < 5.0f)
            carZ = car->GetPosition().z;
        if (t >= 5.0f && t < 28.0f && visit == visits.size()) {
            // Another round for the visits whose state has not come yet.
            std::vector<SPVisit> again;
            for (const SPVisit& v : visits)
                if (!reached[v.enemy->GetTypeName()].count(v.state) && v.enemy->GetLife() > 0.0f)
                    again.push_back(v);
            visits = again;
            visit = 0;
        }
        if (t >= 5.0f && visit < visits.size()) {
            const CPPtr<AI_Entity>& enemy = visits[visit].enemy;
            const int wanted = visits[visit].state;
            const bool done = reached[enemy->GetTypeName()].count(wanted) || enemy->GetLife() <= 0.0f || t - visitStart > 4.0f;
            if (done) {
                ++visit;
                visitStart = t;
            } else {
                // The car lies along x, its flank toward the creature, on the side it runs
                // toward: a striker's centre just inside its reach (0.6 x the shorter weapon
                // point), a shooter that evades 3.5 units off, one that is to fire well inside
                // its fire range.
                const SPAITypeValues& values = enemy->GetTypeValues();
                float reach = values.melee1.firstPoint.length();
                if (values.meleeCount > 1)
                    reach = std::min(reach, values.melee2.firstPoint.length());
                const Vec3 at = enemy->GetGameObject()->GetPosition();
                const float dz = at.z - carZ;
                const float inside = 0.6f * reach - 0.08f;
                float gap = 3.5f;
                if (wanted == AI_Entity::kMelee)
                    gap = std::sqrt(std::max(inside * inside - dz * dz, 0.0f));
                else if (wanted == AI_Entity::kFire)
                    gap = std::min(8.0f, values.fireRange - 4.0f);
                // A shooter still in its pen is faced from the open north: the back wall would
                // stand between it and the car.
                const bool penned = at.y < kPenBackY;
                const float side = wanted == AI_Entity::kFire && penned ? -1.0f
                                   : enemy->GetVehicle()->forward().y > 0.0f ? 1.0f : -1.0f;
                PlaceCar(Vec3(at.x, at.y + side * gap, carZ));
            }
        } else if (t >= 5.0f) {
            PlaceCar(car->GetPosition());        // parked where the last visit left it
        }
        if (frame == frames - 32) {
            for (const CPPtr<AI_Entity>& enemy : enemies)
                if (enemy->GetLife() > 0.0f)     // the fat has burst by its own blow
                    enemy->SetLife(enemy->GetMaxLife());
            ai->GetEntityList().DamageAll(100000.0f);
        }
        g_totalTime += kFrame;                   // the animations' clock (the timer task is not run)
        Pass();
        for (const CPPtr<AI_Entity>& enemy : enemies) {
            reached[enemy->GetTypeName()].insert(enemy->GetCurrentStateId());
            const CPPtr<CPGameObject>& node = enemy->GetGameObject();
            CPPhysicData* data = node ? CPPhysicData::For(node.Get()) : nullptr;
            CPPhysicsBody* body = data ? data->GetRigidBody() : nullptr;
            const bool finite = Finite(enemy->GetPosition()) && (!node || Finite(node->GetPosition())) &&
                                (!body || Finite(body->GetVelocity())) &&
                                Finite(enemy->GetVehicle()->position()) && Finite(enemy->GetVehicle()->velocity());
            if (!finite && ++bad < 5)
                ADD_FAILURE() << enemy->GetTypeName() << " has a position or velocity that is not finite at " << t << " s";
        }
        for (const CPPtr<CPShot>& shot : weapons->GetLiveShots())
            launched.insert(shot->GetPrototypeName());
        if (frame % 32 == 0)
            ai->GetEntityList().DumpInfo();
    }

    int dumped = 0;
    for (const std::string& line : log.Lines()) {
        if (line.find("position:") == std::string::npos)
            continue;                            // the DumpInfo lines: position, life, state
        ++dumped;
        const std::string text = Lower(line);
        EXPECT_TRUE(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos) << line;
    }
    EXPECT_GT(dumped, kTypes) << "DumpInfo wrote its lines";
    // An instance made and finished goes back to its pool behind the prototype.
    const auto made = [&](const std::string& name) {
        const CPWeaponsSystem::ShotPool* pool = weapons->FindPool(name);
        return launched.count(name) || (pool && pool->size() > 1);
    };
    const CPHashMap<SPAIType>& types = ai->GetTypes();
    for (const char* name : kOrder) {
        SCOPED_TRACE(name);
        const SPAIType* type = types.Find(name);
        ASSERT_NE(type, nullptr);
        const std::set<int>& states = reached[name];
        EXPECT_TRUE(states.count(AI_Entity::kPursuit)) << "pursuit";
        EXPECT_TRUE(states.count(AI_Entity::kWander)) << "wander";
        EXPECT_TRUE(states.count(AI_Entity::kDeath)) << "death";
        if (type->canFire) {
            EXPECT_TRUE(states.count(AI_Entity::kFire)) << "fire";
        }
        if (type->canMelee) {
            EXPECT_TRUE(states.count(AI_Entity::kMelee)) << "melee";
        } else {
            EXPECT_TRUE(states.count(AI_Entity::kEvasion)) << "evasion";
        }
        // Every name it may spawn has its prototype, and the shots it fired were made.
        std::vector<std::string> spawns = ShotsOf(type->weapon);
        spawns.push_back(type->bloodEffect);
        if (type->bloodEffect == "blood1")
            spawns.insert(spawns.end(), {"gib1", "gib2"});
        for (const std::string& spawn : spawns) {
            EXPECT_NE(weapons->FindPool(spawn), nullptr) << spawn;
            EXPECT_FALSE(log.Contains("there is no shot prototype \"" + spawn + "\"")) << spawn;
        }
        if (type->canFire && !ShotsOf(type->weapon).empty()) {
            EXPECT_TRUE(made(ShotsOf(type->weapon)[0])) << "its shots flew";
        }
    }
    EXPECT_TRUE(made("rocket_exp2")) << "the fat burst";
    EXPECT_TRUE(made("blood1")) << "blood showed";
    EXPECT_TRUE(made("oil1")) << "oil showed";
}

// A blow pushes the real jeep along the blow's own direction, turned with the striker: the
// boxer's hook (melee2; push direction 0.6 to his right, 0.8 ahead, 0.2 up in his model's frame)
// shoves the car 37 degrees off the line from him to it, toward his right: neither straight
// along that line nor toward him. The car's speed changes at once by 3 x push strength x the
// turned push direction over the car's mass.
TEST_F(CreatureRunTest, ABlowPushesTheCarAlongTheBlowTurnedWithTheStriker)
{
    CPLevel* level = StartPens(0, 0.0f, 0.0f, 90.0f);
    ASSERT_NE(level, nullptr);
    Passes(48);                                  // the car settles on its wheels
    CPPtr<CPPlayer> car = level->GetPlayer();
    CPPhysicsBody* body = CPPhysicData::For(car.Get())->GetRigidBody();
    ASSERT_TRUE(body);
    const struct { float x, y; } strikers[] = {{-3.2f, 0.0f}, {2.4f, 2.4f}, {0.0f, -3.5f}};
    for (const auto& s : strikers) {
        SCOPED_TRACE("the boxer at " + std::to_string(s.x) + ", " + std::to_string(s.y));
        PlaceCar(car->GetPosition());            // standing still
        CPPtr<AI_Entity> boxer = ai->AddEnemy("boxer", s.x, s.y);
        ASSERT_TRUE(boxer);
        const Vec3 at = boxer->GetGameObject()->GetPosition();
        Vec3 ahead = car->GetPosition() - at;    // he faces the car
        ahead.z = 0.0f;
        ahead = ahead.normalize();
        boxer->GetVehicle()->setPosition(at);
        boxer->GetVehicle()->setForward(ahead);
        const Vec3 right(-ahead.y, ahead.x, 0.0f);   // up x ahead: the world is left-handed
        const SPAIAttack& hook = boxer->GetTypeValues().melee2;
        const Vec3 push = right * hook.pushDirection.x + ahead * -hook.pushDirection.y +
                          Vec3(0.0f, 0.0f, hook.pushDirection.z);

        const Vec3 before = body->GetVelocity();
        boxer->PlayAnimation("melee2", true, true, hook.firstFrame, -1);
        boxer->OnAttackFrame(1.0f);
        const Vec3 change = body->GetVelocity() - before;
        ASSERT_GT(change.length(), 0.0f) << "the hook reached the car";
        const float scale = 3.0f * hook.pushStrength / body->GetMass();
        EXPECT_NEAR(change.x, push.x * scale, 1e-3f);
        EXPECT_NEAR(change.y, push.y * scale, 1e-3f);
        EXPECT_NEAR(change.z, push.z * scale, 1e-3f);
        ai->GetEntityList().Clear();
        Passes(2);
    }
}
