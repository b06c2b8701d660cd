// The AI task with a level built from code: types and prototypes from the demo data, spawning,
// live counts with their group sound on the recording audio, the entity list's passes and the
// level stop, the player proxy, and three mutes standing on the ground for 300 frames.
#include "AI/AI_Task.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Sound/NAudio.h"
#include "core/PConfig.h"
#include "core/PRandom.h"
#include "gamedata/PGameData.h"
#include "physics/PhysicsFixture.h"
#include "platform/audio/IPAudioBackend.h"
#include "platform/audio/PRecordingAudioBackend.h"
#include "platform/audio/PSoundBuffer8.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/VecExpect.h"
#include "support/WaveBytes.h"
#include "world/level/PLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An entity that counts its ticks and its hits.
class CountingEntity : public AI_Entity {
public:
    // It starts at the origin with reference direction (0, 1, 0).
    explicit CountingEntity(const std::string& name) : AI_Entity(name, Vec3::zero, Vec3(0, 1, 0)) {}
    // It counts calls only and ignores the time step.
    void Tick(float) override { ++ticks; }
    // It keeps each hit's direction and the last amount and ignores the other arguments.
    void OnDamage(const Vec3&, const Vec3& direction, float amount, bool, bool, bool) override
    {
        hits.push_back(direction);
        lastAmount = amount;
    }
    int               ticks = 0;
    std::vector<Vec3> hits;
    float             lastAmount = 0.0f;
};

std::string GameFile(const std::string& relative)
{
    // The file is read in binary from the build's game folder, so the bytes come over unchanged. A
    // missing file fails the EXPECT and gives an empty string.
    std::ifstream in(std::string(KORSAVIA_GAME_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class AITaskTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        // The demo's mute as the build made it (its line of the demo's ai.dat alone), and a
        // group sound the recording audio plays.
        const std::string types = GameFile("Data/ai.dat");
        // Searching with the newline in front finds the line that starts with the type name, not
        // the same text inside another line.
        const size_t mute = types.find("\nmute ");
        ASSERT_NE(mute, std::string::npos);
        // This copies from the line's first character through its newline. With the newline before
        // mute at 10 and the next newline at 40, substr(11, 30) copies characters 11 to 40. On a
        // last line without a newline, find gives npos and substr takes the rest.
        game.Write("Data/ai.dat", types.substr(mute + 1, types.find('\n', mute + 1) - mute));
        for (const char* file : {"Data/Ai/mute.dat", "Data/Meshes/mute.rdf", "Data/Meshes/mute_run.anm",
                                 "Data/Meshes/mute_melee1.anm", "Data/Meshes/mute_death1.anm",
                                 "Data/Meshes/mute_death2.anm", "Data/particlesystems.dat"})
            game.Write(file, GameFile(file));
        game.Write("Data/Sounds/pack.wav", MakePcmWave(1, 22050, 16, std::string(64, '\0')));
        game.Write("Data/Sounds/Sounds.dat", "mute_pack;pack.wav\n");
        // The services and the recording backend are set before PhysicsFixture::SetUp, which
        // brings up the engine that the audio and the task are taken from afterwards.
        services |= kServiceConfig | kServiceLoader | kServiceAudio | kServiceAI;
        audioBackend = &backend;
        PhysicsFixture::SetUp();
        audio = engine->Audio();
        // A 200 by 200 level with a ground quad exists before physics->Init runs.
        level = std::make_unique<CPLevel>();
        level->SetExtent(200, 200);
        level->BuildGroundQuad();
        physics->Init();
        task = engine->AI();
    }
    void TearDown() override
    {
        // The task pointer is dropped and the level destroyed before released objects are deleted
        // and the base fixture tears down.
        task = nullptr;
        level.reset();
        IPMMObject::DeleteReleasedObjects();
        gameData.reset();
        PhysicsFixture::TearDown();
    }

    const CPRecordingAudioBackend::SPVoiceState* PackVoice()
    {
        // This follows the sound to its buffer, the buffer to its voice, and the voice to the
        // recording backend's state. It gives null when any step finds nothing.
        CPPtr<CNSound> sound = audio->GetSoundByName("mute_pack");
        auto* buffer = sound ? static_cast<CPSoundBuffer8*>(sound->GetBuffer()) : nullptr;
        return buffer ? backend.GetVoice(buffer->GetVoice()) : nullptr;
    }
    bool PackPlaying() { return PackVoice() && PackVoice()->playing; }
    // It returns -1 when there is no voice, which sets that case apart from a voice that never
    // played.
    int  PackPlays() { return PackVoice() ? PackVoice()->plays : -1; }

    // A node whose own box has half-size (2, 1, 1).
    static CPPtr<CPGameObject> BoxNode(int i)
    {
        CPPtr<CPGameObject> node = new CPGameObject("box" + std::to_string(i));
        // The box is centred at the origin with half-extents (2, 1, 1). The largest of these, 2,
        // is the radius that PlayerProxyFollowsTheCar expects.
        node->SetBoundingObb(CPObb(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(2, 1, 1, 0)));
        node->UpdateMatrices();
        return node;
    }

    // A frame: the AI, then the physics.
    void Frame(float delta)
    {
        // The global frame delta is set before both tasks run.
        g_frameDelta = delta;
        task->Execute();
        physics->Execute();
    }

    CPTempDir                   game;
    CPLogCapture                log;
    CPRecordingAudioBackend     backend;
    CNAudio*                    audio = nullptr;
    std::unique_ptr<CPGameData> gameData;
    std::unique_ptr<CPLevel>    level;
    AI_Task*                    task = nullptr;
};

TEST_F(AITaskTest, LoadBuildsOnePrototypePerTypeOnce)
{
    task->Load();
    ASSERT_TRUE(task->IsLoaded());
    const CPPtr<AI_Entity>* found = task->GetPrototypes().Find("mute");
    ASSERT_TRUE(found && *found);
    const AI_Entity& prototype = **found;
    EXPECT_EQ(prototype.GetTypeName(), "mute");
    // z is the height 0.9 plus 0.3, which gives 1.2.
    ExpectNear(prototype.GetPosition(), Vec3(0, 0, 0.9f + 0.3f), "stands 0.3 above its height");
    ExpectNear(prototype.GetReferenceDirection(), Vec3(0, -1, 0), "model forward");
    EXPECT_EQ(prototype.GetLife(), 40.0f);
    EXPECT_EQ(prototype.GetTypeValues().meleeCount, 1);
    EXPECT_EQ(prototype.GetTypeValues().melee1.firstFrame, 5);
    EXPECT_EQ(*prototype.GetAnimationSounds().Find("melee1"), "mute_claw");
    ASSERT_TRUE(prototype.GetGameObject());
    EXPECT_EQ(prototype.GetGameObject()->GetAIEntity(), &prototype);
    ASSERT_TRUE(prototype.GetSmoke());
    EXPECT_EQ(prototype.GetSmoke()->GetDrawableKind(), kDrawableParticles);
    const CPPtr<SimpleVehicle>& vehicle = prototype.GetVehicle();
    ASSERT_TRUE(vehicle);
    // Both the top speed and the force limit come from the speed field, 7.
    EXPECT_EQ(vehicle->maxSpeed(), 7.0f);
    EXPECT_EQ(vehicle->maxForce(), 7.0f);
    EXPECT_EQ(vehicle->speed(), 0.0f);
    EXPECT_EQ(vehicle->mass(), 1.0f);
    EXPECT_NEAR(vehicle->radius(), 0.9f, 0.01f);   // the largest half-extent: half the 1.8 height
    ExpectNear(vehicle->forward(), Vec3(0, -1, 0), "forward: the reference direction");
    EXPECT_EQ(*task->GetGroupSounds().Find("mute"), "mute_pack");
    // rfind from position 0 tests whether the line starts with DTime. Every other log line fails
    // the test.
    for (const std::string& line : log.Lines())
        if (line.rfind("DTime", 0) != 0)         // the smoke's time step is reported
            ADD_FAILURE() << line;

    // The second load reads nothing.
    game.Write("Data/ai.dat", "other 1 1 1 1 1 1 0 0 none 1 1 0 1 0 x.dat b s 1\n");
    // ai.dat now holds only other, yet the type table still has only mute.
    task->Load();
    EXPECT_EQ(task->GetTypes().size(), 1u);
    EXPECT_EQ(task->GetTypes().Find("other"), nullptr);
}

TEST_F(AITaskTest, SpawnedEnemyIsAPlacedCloneWithABody)
{
    gameData = std::make_unique<CPGameData>();
    SPDifficultyCoefficients coefficients;
    // A life coefficient of 0.5 halves the type's 40 to 20 for spawned enemies.
    coefficients.enemyLife = 0.5f;
    gameData->SetCoefficients(coefficients);
    task->Load();
    const CPPtr<AI_Entity> prototype = *task->GetPrototypes().Find("mute");

    CPPtr<AI_Entity> enemy = task->AddEnemy("mute", 12, -7);
    ASSERT_TRUE(enemy);
    EXPECT_EQ(enemy->GetLife(), 20.0f);         // 40 x 0.5
    EXPECT_EQ(enemy->GetMaxLife(), 20.0f);
    EXPECT_EQ(enemy->GetPursuitVariant(), 0.0f);
    const CPPtr<CPGameObject>& object = enemy->GetGameObject();
    ASSERT_TRUE(object);
    // Each clone has its own node, while the prototype's node stays tied to the prototype.
    EXPECT_NE(object, prototype->GetGameObject());
    EXPECT_EQ(object->GetName(), "mute");
    // The node stands at the spawn x and y, with z set to the type height 0.9. The vehicle keeps
    // the prototype's position, with its extra 0.3.
    ExpectNear(object->GetPosition(), Vec3(12, -7, 0.9f), "at (x, y, height)");
    EXPECT_EQ(object->GetAIEntity(), enemy.Get());
    ASSERT_NE(Data(object), nullptr);
    EXPECT_NE(Data(object)->GetRigidBody(), nullptr);
    EXPECT_TRUE(physics->IsRegistered(object.Get()));
    EXPECT_EQ(level->GetEnemyObjects().size(), 1u);
    EXPECT_EQ(level->GetEnemyObjects().front(), object);
    ExpectNear(enemy->GetVehicle()->position(), prototype->GetPosition(), "vehicle at the prototype's position");
    EXPECT_EQ(*enemy->GetAnimationSounds().Find("death1"), "mute_death");
    EXPECT_EQ(task->GetEntityList().GetCount(), 1);
    EXPECT_EQ(prototype->GetGameObject()->GetAIEntity(), prototype.Get()) << "the prototype keeps its node";

    // A type without a prototype adds nothing.
    EXPECT_FALSE(task->AddEnemy("ghost", 0, 0));
    EXPECT_TRUE(log.Contains("there is no enemy type \"ghost\""));
    EXPECT_EQ(task->GetEntityList().GetCount(), 1);
}

TEST_F(AITaskTest, GroupSoundLoopsWhileTwoOrMoreLiveAndTheLevelStopSilencesIt)
{
    task->Load();
    // The pack voice starts with the second live mute, loops, and is not restarted by the third.
    // plays stays 1 until the count drops below two and climbs back.
    task->AddEnemy("mute", 0, 0);
    EXPECT_FALSE(PackPlaying());
    task->AddEnemy("mute", 5, 0);
    EXPECT_TRUE(PackPlaying());                  // the second starts it
    EXPECT_TRUE(PackVoice()->looping);
    task->AddEnemy("mute", 10, 0);
    EXPECT_EQ(PackPlays(), 1);                   // the third does not restart it
    EXPECT_EQ(task->GetLiveCount("mute"), 3);

    task->DecrementCount("mute");
    EXPECT_TRUE(PackPlaying());
    task->DecrementCount("mute");
    // Three minus two leaves one, which is below two, so the voice stops.
    EXPECT_FALSE(PackPlaying());                 // one left
    task->AddEnemy("mute", 15, 0);
    EXPECT_TRUE(PackPlaying());                  // two again
    EXPECT_EQ(PackPlays(), 2);

    // The level stops: the list, the level's enemy list and physics are emptied of them, the
    // group sound stops and the counts start again from zero.
    std::vector<CPPtr<CPGameObject>> objects;
    // The nodes are gathered first because Clear empties the list that holds them.
    for (const CPPtr<AI_Entity>& e : task->GetEntityList().GetEntities())
        objects.push_back(e->GetGameObject());
    task->GetEntityList().Clear();
    EXPECT_EQ(task->GetEntityList().GetCount(), 0);
    EXPECT_TRUE(level->GetEnemyObjects().empty());
    EXPECT_FALSE(PackPlaying());
    EXPECT_EQ(task->GetLiveCount("mute"), 0);
    for (const CPPtr<CPGameObject>& object : objects) {
        // Each cleared node is out of physics, has no collision, is drawn as a group and has Apply
        // off.
        EXPECT_FALSE(physics->IsRegistered(object.Get()));
        EXPECT_FALSE(object->HasCollision());
        EXPECT_EQ(object->GetDrawableKind(), kDrawableGroup);
        EXPECT_FALSE(Data(object)->GetApply());
    }
    // The count restarted at zero, so only the second new mute starts the voice again.
    task->AddEnemy("mute", 0, 0);
    EXPECT_FALSE(PackPlaying());
    task->AddEnemy("mute", 0, 5);
    EXPECT_TRUE(PackPlaying());                  // counted from zero again, it starts again
}

TEST_F(AITaskTest, UpdateAllTicksEachOnceAndDropsTheMarked)
{
    // These are the entities, out of five, that are marked before one UpdateAll: none, either end,
    // neighbours, alternating and all.
    const struct { const char* name; std::vector<int> marked; } cases[] = {
        {"none", {}}, {"first", {0}}, {"last", {4}}, {"neighbours", {1, 2}}, {"alternate", {0, 2, 4}},
        {"all", {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        AI_EntityList& list = task->GetEntityList();
        std::vector<CPPtr<CountingEntity>> entities;
        for (int i = 0; i < 5; ++i) {
            CPPtr<CountingEntity> e = new CountingEntity("e" + std::to_string(i));
            // Each entity gets a node that is also in the level's enemy list, so removal can be
            // checked there too.
            e->SetGameObject(BoxNode(i));
            level->AddEnemyObject(e->GetGameObject());
            list.AddEntity(e);
            entities.push_back(e);
        }
        for (int i : c.marked)
            entities[size_t(i)]->MarkForRemoval();
        list.UpdateAll(0.02f);
        for (int i = 0; i < 5; ++i) {
            const bool marked = std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end();
            // A marked entity is dropped without a tick, and each other one ticks exactly once.
            EXPECT_EQ(entities[size_t(i)]->ticks, marked ? 0 : 1) << c.name << " entity " << i;
        }
        EXPECT_EQ(list.GetCount(), 5 - int(c.marked.size())) << c.name;
        EXPECT_EQ(level->GetEnemyObjects().size(), 5 - c.marked.size()) << c.name;
        // The list is cleared so the next case starts empty.
        list.Clear();
    }
}

TEST_F(AITaskTest, NoTickWhilePausedAndDamageAllHitsEach)
{
    // On an empty list, DamageAll does nothing.
    task->GetEntityList().DamageAll(5);          // an empty list: nothing
    CPPtr<CountingEntity> e = new CountingEntity("e");
    task->GetEntityList().AddEntity(e);
    // With the timer stopped, Execute ticks nothing. Started again, one Execute gives one tick.
    timer->Stop();
    task->Execute();
    EXPECT_EQ(e->ticks, 0);
    timer->Start();
    task->Execute();
    EXPECT_EQ(e->ticks, 1);

    SeedRand(3);
    task->GetEntityList().DamageAll(7);
    ASSERT_EQ(e->hits.size(), 1u);
    EXPECT_EQ(e->lastAmount, 7.0f);
    // Reseeding with 3 and drawing three values in x, y, z order repeats the direction that
    // DamageAll drew. Each component is Rand over kRandMax, minus 0.5.
    SeedRand(3);
    const float x = float(Rand()) / kRandMax - 0.5f, y = float(Rand()) / kRandMax - 0.5f,
                z = float(Rand()) / kRandMax - 0.5f;
    ExpectNear(e->hits[0], Vec3(x, y, z), "drawn x, y, z");
}

TEST_F(AITaskTest, PlayerProxyFollowsTheCar)
{
    CPPtr<CPGameObject> car = BoxNode(0);
    car->SetPosition(Vec3(3, 4, 1));
    car->UpdateMatrices();
    // The heading is flattened and normalised. A negative speed turns it round and is stored as
    // its size. For backing, (3, 4) becomes (0.6, 0.8), which turns to (-0.6, -0.8) with speed 5.
    // standing keeps (1, 0, 0) with speed 0.
    const struct { const char* name; Vec3 heading; float speed; Vec3 wantHeading; float wantSpeed; } cases[] = {
        {"forward", {0, -2, 1}, 10, {0, -1, 0}, 10},
        {"backing", {3, 4, 7}, -5, {-0.6f, -0.8f, 0}, 5},
        {"standing", {1, 0, 0}, 0, {1, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        Vec3 heading = c.heading;
        // heading is rewritten in place, so the check below reads the same variable.
        task->UpdatePlayerVehicle(car, &heading, c.speed);
        const CPPtr<SimpleVehicle>& proxy = task->GetPlayerVehicle();
        ExpectNear(heading, c.wantHeading, c.name);
        ExpectNear(proxy->forward(), c.wantHeading, c.name);
        ExpectNear(proxy->position(), Vec3(3, 4, 1), c.name);
        EXPECT_EQ(proxy->speed(), c.wantSpeed) << c.name;
        // The proxy's top speed is its current speed.
        EXPECT_EQ(proxy->maxSpeed(), c.wantSpeed) << c.name;
        EXPECT_NEAR(proxy->radius(), 2.0f, 1e-5f) << c.name;   // BoxNode's largest half-extent
    }
}

TEST_F(AITaskTest, ThreeMutesStandOnTheGroundForThreeHundredFrames)
{
    level->SetExtent(100, 100);
    task->Load();
    // x is -4, 0 and 4 at y 6, so the mutes stand four apart.
    for (int i = 0; i < 3; ++i)
        task->AddEnemy("mute", float(i) * 4.0f - 4.0f, 6.0f);
    for (const CPPtr<AI_Entity>& e : task->GetEntityList().GetEntities())
        ASSERT_NE(Data(e->GetGameObject())->GetRigidBody(), nullptr);
    // The ground plane is the ground their rays find: they stand on it and are driven flat. The
    // vertical speed of one frame is the contacts' small stir, so the last second's mean counts.
    std::vector<float> bounce(3, 0.0f);
    // 300 frames of 1/60 s make five seconds, and frames 240 to 299 are the last second.
    for (int frame = 0; frame < 300; ++frame) {
        Frame(1.0f / 60.0f);
        if (frame == 0) {
            EXPECT_TRUE(PackPlaying());
        }
        // The bounds keep the index inside both the live list and the three slots, in case the
        // list shrinks.
        for (size_t i = 0; frame >= 240 && i < task->GetEntityList().GetEntities().size() && i < bounce.size(); ++i) {
            const CPPtr<AI_Entity>& e = task->GetEntityList().GetEntities()[i];
            // Each of the 60 frames adds the vertical speed's size over 60, so the sum is the
            // mean.
            bounce[i] += std::fabs(Data(e->GetGameObject())->GetRigidBody()->GetVelocity().z) / 60.0f;
        }
    }
    for (const CPPtr<AI_Entity>& e : task->GetEntityList().GetEntities()) {
        const Vec3 at = e->GetGameObject()->GetPosition();
        // 0.9 is half of the 1.8 height, which is the centre of a box resting on the ground at z
        // 0.
        EXPECT_NEAR(at.z, 0.9f, 0.05f) << "the 1.8 box rests on the ground";
    }
    for (float mean : bounce)
        EXPECT_LT(mean, 0.05f) << "flat";
    EXPECT_EQ(task->GetEntityList().GetCount(), 3);
    task->GetEntityList().Clear();
    EXPECT_EQ(task->GetEntityList().GetCount(), 0);
    // Clearing the list also silences the group sound.
    EXPECT_FALSE(PackPlaying());
}

} // namespace
