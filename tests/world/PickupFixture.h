// PickupFixture.h - the player fixture (the build's game folder, recording scripts and sounds,
// game data in memory, a physics world with its ground) plus a level built from code with a
// plain car node "PLAYER" at the origin, an AI task whose entities count the damage they take,
// and helpers for the kinds that lie in the level: bonuses, mines and the super weapon. The
// effects they spawn are defined as the recording kind unless a test defines them otherwise.
#pragma once
#include "AI/AI_Entity.h"
#include "AI/AI_Task.h"
#include "LevelTestSupport.h"
#include "PlayerFixture.h"
#include "world/level/PLevel.h"

#include <memory>
#include <string>
#include <vector>

namespace pickup_test {

// An enemy that counts the damage it takes.
class CPCountingEnemy : public AI_Entity {
public:
    void OnDamage(const Vec3&, const Vec3&, float amount, bool, bool, bool) override { hits.push_back(amount); }
    std::vector<float> hits;
};

// An AI entity link for a plain node: marks it as an enemy for the level's queries.
class CPEnemyMark : public IPAIEntity {
public:
    void OnDamage(const Vec3&, const Vec3&, float, bool, bool, bool) override {}
    void OnAnimationEnd() override {}
    void OnAttackFrame(float) override {}
    void OnAttackFrame2(float) override {}
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPEnemyMark"; }
};

class PickupFixture : public PlayerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Defines a prototype of a real kind (fails the test when refused).
    void Define(const std::string& name, const std::string& keyword, const std::string& params);
    // Spawns and answers the newest live shot.
    CPShot* Spawn(const std::string& name, const Vec3& position, const Vec3& direction = Vec3(0, 0, 1));
    // One frame of the delta: physics (as the kernel runs it), then the weapons system.
    void Step(float delta);
    // A box node with an AI entity link among the level's enemies.
    CPPtr<CPGameObject> Enemy(const std::string& name, const Vec3& position);
    // A counting enemy in the AI task's entity list.
    CPPtr<CPCountingEnemy> ListedEnemy();
    // The recording kind's spawns of that name.
    std::vector<SPSpawn> SpawnsOf(const std::string& name) const;

    std::unique_ptr<CPLevel>              level;
    CPPtr<CPPlayer>                       plainCar;    // the level's car: a box, no body
    AI_Task*                              ai = nullptr;
    std::vector<CPPtr<IPAIEntity>>        marks;
};

}   // namespace pickup_test

using namespace pickup_test;
