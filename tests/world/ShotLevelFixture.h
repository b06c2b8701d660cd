// ShotLevelFixture.h - a level built from code for the flying shot kinds (tracers, rockets):
// a 400 x 400 level with scenery walls in its tree, crates among the awake moving objects (with
// and without rigid bodies), enemies in the enemy list and the player's car (a plain box named
// "PLAYER") at the origin; a physics world for the bodies, the weapons system with its real
// kinds plus a recording kind for the effects the shots spawn, a running particle manager
// knowing the trail type "trail", and receiver scripts whose commands a test drains.
#pragma once
#include "LevelTestSupport.h"
#include "PlayerFixture.h"
#include "WeaponsFakeShot.h"
#include "Render/particles/PParticlesManager.h"
#include "app/PEngine.h"
#include "core/PKernel.h"
#include "scene/IPAIEntity.h"
#include "world/level/PLevel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shot_test {

// An AI entity that keeps the hits it takes.
class CPRecordingEntity : public IPAIEntity {
public:
    struct SPHit {
        Vec3  point;
        Vec3  direction;
        float amount = 0.0f;
        bool  oilOnly = false;
    };
    void OnDamage(const Vec3& point, const Vec3& direction, float amount, bool, bool oilOnly, bool) override
    {
        hits.push_back({point, direction, amount, oilOnly});
    }
    void OnAnimationEnd() override {}
    void OnAttackFrame(float) override {}
    void OnAttackFrame2(float) override {}
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPRecordingEntity"; }

    std::vector<SPHit> hits;
};

class ShotLevelFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 64.0f;
    static constexpr const char* kTrail = "trail";

    void SetUp() override;
    void TearDown() override;

    // A box node (half-size half) at position with a started receiver script of its own and a
    // recording AI entity; with mass > 0 a rigid body in the physics world, with mass 0 physic
    // data without a body, with mass < 0 no physic data at all.
    CPPtr<CPGameObject> Object(const std::string& name, const Vec3& position, const Vec3& half, float mass);
    // Placed into the level: the tree (before Build), the awake objects, the enemies.
    CPPtr<CPGameObject> Scenery(const std::string& name, const Vec3& position, const Vec3& half);
    CPPtr<CPGameObject> Crate(const std::string& name, const Vec3& position, float mass = 10.0f);
    CPPtr<CPGameObject> Enemy(const std::string& name, const Vec3& position, float mass = 10.0f);
    // Builds the tree over the scenery placed so far.
    void BuildTree() { level->BuildTree(); }
    // Defines a prototype of a real kind; fails the test when it is refused.
    void Define(const std::string& name, const std::string& keyword, const std::string& params);
    // Spawns and answers the instance (the newest live shot).
    CPShot* Fire(const std::string& name, const Vec3& position, const Vec3& direction, float value = -1.0f);
    // One frame of the delta: the weapons system's step.
    void Frame(float delta = kFrame);

    // Frames until the shot has finished (or max frames); the frames run.
    int Run(int max = 400)
    {
        for (int frame = 1; frame <= max; ++frame) {
            Frame();
            if (weapons->GetLiveShots().empty())
                return frame;
        }
        return max;
    }
    // Whether the commands hold a "damage".
    static bool Damaged(const std::vector<std::string>& commands)
    {
        for (const std::string& c : commands)
            if (c.rfind("damage ", 0) == 0)
                return true;
        return false;
    }
    // The commands queued on node's receiver ("command params"), oldest first; drained.
    std::vector<std::string> Commands(const CPPtr<CPGameObject>& node);
    CPRecordingEntity* Entity(const CPPtr<CPGameObject>& node);
    Vec3 Velocity(const CPPtr<CPGameObject>& node) const;
    float BodyMass(const CPPtr<CPGameObject>& node) const;   // 0 without a rigid body
    // The trail particles alive, in order.
    std::vector<Vec3> TrailPositions() const;
    // The spawns of the recording kind of that name.
    std::vector<SPSpawn> SpawnsOf(const std::string& name) const;

    std::vector<std::string>                  journal;
    std::vector<SPSpawn>                      spawns;
    CPLogCapture                              log;
    std::unique_ptr<CPEngine>                 engine;    // the kernel and the world, no renderer
    CPPhysics*                                physics = nullptr;
    CPPtr<CPParticlesManager>                 particles;
    CPRecordingWeapons*                       weapons = nullptr;
    std::unique_ptr<CPLevel>                  level;
    CPPtr<CPPlayer>                           car;
    std::vector<CPPtr<CPGameObject>>          keep;
    std::vector<CPPtr<CPLuaScript>>           receivers;
    std::vector<CPPtr<CPRecordingEntity>>     entities;
};

}   // namespace shot_test

using namespace shot_test;
