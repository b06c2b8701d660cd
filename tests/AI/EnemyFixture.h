// EnemyFixture.h - the enemies' scenario: a flat level built from code through the level's own
// operations (the ground quad as the physics terrain, a "land" slab in the box tree for the
// ground rays, a wall and a raised block that stand in both), the player's car parked at the
// origin facing +y, the AI task with the demo types and two test types, and a frame that runs
// as the game does: the proxy follows the car, the AI, the animations waiting for reports, the
// shots and the physics.
//
// Test types (their ai.dat lines, attack files and models from the content tool's writer):
//   - "shooter": fires only ("hmgun", muzzle report at frame 3 of "fire"), bleeds "oil1";
//   - "exploder": strikes only, weapon "explosion", melee count 1, one report frame, bleeds
//     "blood1".
// Every shot name the enemies use is a recording prototype: spawns land in `spawns`. Commands
// sent to scripts land in `journal`; hits on the car in `carHits`.
#pragma once
#include "AI/AI_Task.h"
#include "app/PEngine.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Sound/NAudio.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "gamedata/PGameData.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "platform/audio/PRecordingAudioBackend.h"
#include "support/LogCapture.h"
#include "support/RecordingWorld.h"
#include "support/TempDir.h"
#include "world/level/PLevel.h"
#include "world/shots/PWeaponsSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What reaches the car's node as hits (CPGameObject::Damage hands them to the AI link).
class CPCarHits : public IPAIEntity {
public:
    void OnDamage(const Vec3& at, const Vec3&, float amount, bool, bool, bool) override
    {
        amounts.push_back(amount);
        points.push_back(at);
    }
    void OnAnimationEnd() override {}
    void OnAttackFrame(float) override {}
    void OnAttackFrame2(float) override {}
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPCarHits"; }

    std::vector<float> amounts;
    std::vector<Vec3>  points;
};

class EnemyFixture : public ::testing::Test {
public:
    // The demo "Data\ai.dat" lines split into fields; the names of the demo "Sounds.dat".
    static std::vector<std::vector<std::string>> DemoTypeLines();
    static std::vector<std::string> DemoSoundNames();

protected:
    static constexpr float kFrame = 1.0f / 32.0f;    // exact in binary
    static const Vec3 kWallAt;                       // the wall: thin along x, long along y
    static const Vec3 kWallHalf;
    static const Vec3 kBlockAt;                      // the raised block: 0.8 high, a low ledge
    static const Vec3 kBlockHalf;

    void SetUp() override;
    void TearDown() override;

    // The types' files: the demo's "Data\ai.dat" with the test types' lines appended, every
    // demo type's attack file, description and animations, and every demo sound name.
    void WriteTypes();

    // A static block: a node in the box tree with one collision box, and an animated body.
    CPPtr<CPGameObject> AddBlock(const std::string& name, const Vec3& centre, const Vec3& half);

    CPPtr<AI_Entity> Add(const std::string& type, float x, float y);
    // One frame of delta: the proxy, the AI, the animations, the shots, the physics.
    void Frame(float delta = kFrame);
    void Frames(int count, float delta = kFrame);
    // Frames until done() holds or count frames passed; whether it held.
    template <class F> bool FramesUntil(int count, F done)
    {
        for (int i = 0; i < count; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    int Count(const std::string& entry) const;   // journal entries equal to entry
    int Spawned(const std::string& name) const;  // recorded spawns of a prototype
    static CPPhysicData* Data(const CPPtr<CPGameObject>& node) { return CPPhysicData::For(node.Get()); }
    // Parks the car at another place (its animated body follows).
    void MoveCar(const Vec3& at);
    // Moves an enemy's node and body to at.
    static void Place(const CPPtr<AI_Entity>& enemy, const Vec3& at);

    CPTempDir                             game;
    CPLogCapture                          log;
    std::vector<std::string>              journal;
    std::vector<SPSpawn>                  spawns;
    CPRecordingAudioBackend               backend;
    std::unique_ptr<CPEngine>             engine;    // the world without a renderer
    CPGameData*                           gameData = nullptr;
    CNAudio*                              audio = nullptr;
    CPPhysics*                            physics = nullptr;
    CPWeaponsSystem*                      weapons = nullptr;
    std::unique_ptr<CPLevel>              level;
    AI_Task*                              task = nullptr;
    CPPtr<CPPlayer>                       car;
    CPPtr<CPCarHits>                      carHits;
    CPPtr<CPGameObject>                   wall;
    CPPtr<CPGameObject>                   block;
};
