/*
 * Prepares and tears down the world for the player tests. Setup moves into the game folder,
 * installs a recording device and starts an engine whose script manager writes into the journal.
 * It then registers the recording shot kind with its two effects and gives physics a ground quad
 * before Init. BuildCar copies the jeep into a CPPlayer and can add a body, a car controller and a
 * sensor. Frame runs physics and then the car. The sound helpers follow a named sound to its voice
 * on the recording back-end. Teardown sweeps the car before the engine goes, then restores the
 * folder.
 */
#include "PlayerFixture.h"

#include "physics/PPlayerCar.h"
#include "platform/audio/PSoundBuffer8.h"

#include <algorithm>

#include <unistd.h>

namespace {

const float kGroundHalf = 500.0f;
const float kStartHeight = 2.5f;                 // the level loader's start height

} // namespace

void PlayerFixture::SetUp()
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    previousDir = cwd;
    // "jeep.rdf" and the sounds are loaded by relative name, so the working folder must be the
    // game folder.
    ASSERT_EQ(chdir(KORSAVIA_GAME_DIR), 0) << "the build's game folder holds jeep.rdf and Sounds.dat";
    g_frameDelta = 0.0f;
    SetSoundsVolume(1.0f);
    SetSoundsSpeed(1.0f);
    device = InstallRecordingDevice();
    SPEngineDef def = WorldEngineDef();
    def.services = services;
    def.audioBackend = &backend;
    // The lambda captures this, so every script command lands in this fixture's journal.
    def.makeScripts = [this] { return std::make_unique<CPRecordingScripts>(journal); };
    engine = std::make_unique<CPEngine>(def);
    engine->StartTasks();
    timer = engine->Timer();
    gameData = engine->GameData();
    audio = engine->Audio();
    loader = engine->Loader();
    physics = engine->Physics();
    weapons = engine->Weapons();
    // The recording shots reach spawns and journal through these statics, which are cleared again
    // after the engine is destroyed.
    CPRecordingShot::s_spawns = &spawns;
    CPRecordingShot::s_journal = &journal;
    weapons->GetFactory().Register(CPRecordingShot::kKeyword, 1, MakeShot<CPRecordingShot>);
    ASSERT_TRUE(weapons->DefinePrototype("mine1", CPRecordingShot::kKeyword, CPShot::kNoSound));
    ASSERT_TRUE(weapons->DefinePrototype("player_death", CPRecordingShot::kKeyword, CPShot::kNoSound));

    // The level's ground quad, handed to the physics world as its static mesh.
    CPPtr<CPGameObject> ground = new CPGameObject("ground");
    ground->UpdateMatrices();
    keep.push_back(ground);
    CPPtr<CPRenderObject> mesh = new CPRenderObject(ground.Get());
    std::vector<SPVertex> v(4);
    // Corners times kGroundHalf give a square from -500 to 500; the indices 0-1-2 and 0-2-3 split
    // it into two triangles.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (size_t i = 0; i < 4; ++i) {
        v[i] = SPVertex{};
        v[i].x = corners[i][0] * kGroundHalf;
        v[i].y = corners[i][1] * kGroundHalf;
    }
    mesh->SetGeometry(v, {0, 1, 2, 0, 2, 3});
    physics->AddStaticMesh(mesh);
    // Init comes after the static mesh is added, so the ground is part of the world it builds.
    ASSERT_TRUE(physics->Init());
}

void PlayerFixture::TearDown()
{
    // The car is released and swept before the player car source is cleared and the engine is
    // destroyed.
    car.Reset();
    IPMMObject::DeleteReleasedObjects();
    SetPlayerCarSource(nullptr);
    keep.clear();
    engine.reset();
    CPRecordingShot::s_spawns = nullptr;
    CPRecordingShot::s_journal = nullptr;
    UninstallRecordingDevice(device);
    SetSoundsVolume(0.0f);
    g_frameDelta = 0.0f;
    if (!previousDir.empty()) {
        EXPECT_EQ(chdir(previousDir.c_str()), 0);
    }
}

CPPtr<CPPlayer> PlayerFixture::BuildCar(bool body)
{
    CPPtr<CPGameObject> model;
    loader->Load(model, "jeep.rdf", 20);
    EXPECT_TRUE(model);
    CPPtr<CPPlayer> player = new CPPlayer;
    if (!model)
        return player;
    player->CopyFrom(model);
    player->SetPosition(Vec3(0, 0, kStartHeight));
    player->SetRotation(D3DXQUATERNION(0, 0, 0, 1));
    player->UpdateMatrices();
    if (!body)
        return player;
    physics->AddObject(player.Get());
    physics->CreateBodyFor(player.Get(), true);
    physics->CreateCar(player.Get());
    EXPECT_NE(CPCar::Of(player.Get()), nullptr);
    // The rigid body is reached only when the physic data is a CPPhysicData that has one.
    if (CPPhysicsBody* rigid = Data(player) ? Data(player)->GetRigidBody() : nullptr) {
        rigid->AddSensor()->SetLineSensor(Vec3(), Vec3(0, -10, 0));   // the level's forward sensor
        rigid->UpdateBoundingInfo();
        Data(player)->SetControllerRequest(true);
    }
    return player;
}

void PlayerFixture::Frame(float delta)
{
    g_frameDelta = delta;
    physics->Execute();
    if (car)
        car->Update();
}

void PlayerFixture::Frames(int count, float delta)
{
    for (int i = 0; i < count; ++i)
        Frame(delta);
}

int PlayerFixture::Count(const std::string& entry) const
{
    return int(std::count(journal.begin(), journal.end(), entry));
}

int PlayerFixture::VoiceOf(const char* name) const
{
    const CPPtr<CNSound>* sound = audio->GetNamedSounds().Find(name);
    // 0 stands for "no voice" when the sound is unnamed or empty, and also when it has no buffer.
    if (!sound || !*sound)
        return 0;
    auto* buffer = static_cast<CPSoundBuffer8*>((*sound)->GetBuffer());
    return buffer ? buffer->GetVoice() : 0;
}

const CPRecordingAudioBackend::SPVoiceState* PlayerFixture::Voice(const char* name) const
{
    return backend.GetVoice(VoiceOf(name));
}

bool PlayerFixture::Playing(const char* name) const
{
    const auto* voice = Voice(name);
    return voice && voice->playing;
}

bool PlayerFixture::Looping(const char* name) const
{
    const auto* voice = Voice(name);
    return voice && voice->looping;
}
