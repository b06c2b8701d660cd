/*
 * Builds a level world for shot tests and tears it down again. SetUp starts an engine with
 * physics, particles and a recording weapons system, registers the recording shot kind with two
 * soundless prototypes, and creates a level holding the player car. Object and its three wrappers
 * place box nodes, each with its own started receiver script and recording AI entity, held by the
 * fixture's vectors until TearDown. Tests define and fire shots, step them with Frame after the
 * global frame delta is set, and then read back commands, hits, velocities, trail particles and
 * recorded spawns.
 */
#include "ShotLevelFixture.h"

#include "script/PObjectText.h"

namespace shot_test {

void ShotLevelFixture::SetUp()
{
    // Reset before the engine starts so a delta left by an earlier test cannot carry over; Frame
    // sets it again before each step.
    g_frameDelta = 0.0f;
    SPEngineDef def;
    def.services = kServiceKernel | kServiceScripts | kServiceMaterials | kServiceLoader | kServiceTimer |
                   kServiceParticles | kServiceWeapons | kServicePhysics;
    // The engine builds its weapons system through this factory, which is why the static_cast to
    // CPRecordingWeapons below holds.
    def.makeWeapons = [] { return CPPtr<CPWeaponsSystem>(new CPRecordingWeapons); };
    engine = std::make_unique<CPEngine>(def);
    engine->StartTasks();
    physics = engine->Physics();
    // A fatal assertion in SetUp skips the test body but TearDown still runs, so TearDown has to
    // cope with a partly built fixture.
    ASSERT_TRUE(physics->Init());
    particles = engine->Particles();
    // A single particle type line named by kTrail is read from memory, so TrailPositions can find
    // the type with no file on disk.
    const std::string types = std::string(kTrail) + " smoke.tga particle.fx 1 1 0 0 0\n";
    particles->ReadParticleTypes(types.data(), int(types.size()), false);
    ASSERT_TRUE(particles->IPTask::Start());    // running without its files
    // The recording shot writes through these statics, so they point at this fixture's vectors
    // here and are nulled again in TearDown.
    CPRecordingShot::s_spawns = &spawns;
    CPRecordingShot::s_journal = &journal;
    weapons = static_cast<CPRecordingWeapons*>(engine->Weapons());
    // Prototypes defined with this keyword are then built by MakeShot<CPRecordingShot>.
    weapons->GetFactory().Register(CPRecordingShot::kKeyword, 1, MakeShot<CPRecordingShot>);
    // The two prototypes have no sound, and tests pick out their recorded spawns by name with
    // SpawnsOf.
    for (const char* name : {"hit", "boom"})
        ASSERT_TRUE(weapons->DefinePrototype(name, CPRecordingShot::kKeyword, CPShot::kNoSound));

    level = std::make_unique<CPLevel>();
    level->SetExtent(400.0f, 400.0f);
    level->CreateCamera();
    car = new CPPlayer;
    // The bounding box and the single collision box are built by LevelBox from the same arguments.
    car->SetBoundingObb(LevelBox(Vec3(), Vec3(1, 1, 1)));
    car->GetCollisionBoxes().push_back(LevelBox(Vec3(), Vec3(1, 1, 1)));
    car->SetPosition(Vec3(0, 0, 1));
    // Recomputes the matrices after the position change so the car's transform matches it before
    // the level takes the car.
    car->UpdateMatrices();
    // The car gets its own started receiver, referenced from receivers so the fixture holds it
    // until TearDown.
    CPPtr<CPLuaScript> receiver = new CPLuaScript;
    receiver->Start();
    receivers.push_back(receiver);
    car->SetOwner(receiver);
    level->SetPlayer(car);
}

void ShotLevelFixture::TearDown()
{
    // The car and level go first and the engine last, after everything taken from it or registered
    // with it has been released.
    car.Reset();
    level.reset();
    keep.clear();
    // particles is still null if SetUp stopped before fetching it; live particles are cleared
    // before the reference is dropped.
    if (particles) {
        particles->ClearParticles();
        particles.Reset();
    }
    receivers.clear();
    entities.clear();
    engine.reset();
    // Nulled so a later test's recording shot cannot write into this fixture's destroyed vectors.
    CPRecordingShot::s_spawns = nullptr;
    CPRecordingShot::s_journal = nullptr;
    g_frameDelta = 0.0f;
}

CPPtr<CPGameObject> ShotLevelFixture::Object(const std::string& name, const Vec3& position, const Vec3& half,
                                             float mass)
{
    CPPtr<CPGameObject> node = BoxNode(name, position, half);
    // keep holds the node even when it is placed in no level list.
    keep.push_back(node);
    CPPtr<CPLuaScript> receiver = new CPLuaScript;
    receiver->Start();
    receivers.push_back(receiver);
    node->SetOwner(receiver);
    CPPtr<CPRecordingEntity> entity = new CPRecordingEntity;
    entities.push_back(entity);
    node->SetAIEntity(entity.Get());
    // The sign of mass selects the setup: 0 gives physic data with no body, a positive mass a
    // rigid body, and a negative mass (as Scenery passes) no physic data.
    if (mass == 0.0f) {
        node->SetPhysicData(CPPtr<IPPhysicData>(new CPPhysicData(node.Get())));
    } else if (mass > 0.0f) {
        SPPhysicsDesc desc;
        SPShapeRecord box;
        // Sizes are full extents in the order x, z, y: half (1, 2, 3) gives sizes 2, 6, 4.
        box.size[0] = 2 * half.x;
        box.size[1] = 2 * half.z;
        box.size[2] = 2 * half.y;
        desc.shapes.push_back(box);
        desc.inertiaX = box.size[0];
        desc.inertiaHeight = box.size[1];
        desc.inertiaY = box.size[2];
        desc.mass = mass;
        node->SetPhysicsDesc(desc);
        // The node joins the physics world before its body is created; the non-fatal check then
        // confirms the physic data got a rigid body.
        physics->AddObject(node);
        physics->CreateBodyFor(node, true);
        const CPPhysicData* data = dynamic_cast<CPPhysicData*>(node->GetPhysicData().Get());
        EXPECT_TRUE(data && data->GetRigidBody()) << name << " has a rigid body";
    }
    return node;
}

CPPtr<CPGameObject> ShotLevelFixture::Scenery(const std::string& name, const Vec3& position, const Vec3& half)
{
    CPPtr<CPGameObject> node = Object(name, position, half, -1.0f);
    level->AddStaticObject(node);
    return node;
}

CPPtr<CPGameObject> ShotLevelFixture::Crate(const std::string& name, const Vec3& position, float mass)
{
    // Crates and enemies share the half-size (1,1,1), a 2 x 2 x 2 box, and differ only in the
    // level list they join.
    CPPtr<CPGameObject> node = Object(name, position, Vec3(1, 1, 1), mass);
    level->AddActiveObject(node);
    return node;
}

CPPtr<CPGameObject> ShotLevelFixture::Enemy(const std::string& name, const Vec3& position, float mass)
{
    CPPtr<CPGameObject> node = Object(name, position, Vec3(1, 1, 1), mass);
    level->AddEnemyObject(node);
    return node;
}

void ShotLevelFixture::Define(const std::string& name, const std::string& keyword, const std::string& params)
{
    EXPECT_TRUE(weapons->DefinePrototype(name, keyword, params)) << name;
}

CPShot* ShotLevelFixture::Fire(const std::string& name, const Vec3& position, const Vec3& direction, float value)
{
    // The newest live shot is taken as the spawned instance; nullptr comes back when no shot is
    // live, so callers must check it.
    weapons->Spawn(name, &position, &direction, value, CPPtr<CPGameObject>(), nullptr);
    return weapons->GetLiveShots().empty() ? nullptr : weapons->GetLiveShots().back().Get();
}

void ShotLevelFixture::Frame(float delta)
{
    // The delta is handed over through the global rather than as an argument, so it is set before
    // Execute runs.
    g_frameDelta = delta;
    weapons->Execute();
}

std::vector<std::string> ShotLevelFixture::Commands(const CPPtr<CPGameObject>& node)
{
    std::vector<std::string> out;
    CPLuaScript* script = node->GetOwner().Get();
    // Stops at a null owner or when no command is left. A command damage with params {"5","x"}
    // becomes "damage 5,x"; one with no params is its bare name.
    while (script && script->SetNextCommand()) {
        const CPScriptCommand* c = script->GetCurrentCommand();
        std::string text = c->command;
        for (size_t i = 0; i < c->params.size(); ++i)
            text += (i ? "," : " ") + c->params[i];
        out.push_back(text);
    }
    return out;
}

CPRecordingEntity* ShotLevelFixture::Entity(const CPPtr<CPGameObject>& node)
{
    // Valid only for nodes made by Object, which attaches a CPRecordingEntity.
    return static_cast<CPRecordingEntity*>(node->GetAIEntity());
}

Vec3 ShotLevelFixture::Velocity(const CPPtr<CPGameObject>& node) const
{
    const CPPhysicData* data = dynamic_cast<CPPhysicData*>(node->GetPhysicData().Get());
    // Nodes with no physic data, physic data of another class or no rigid body answer a zero
    // vector, as mass-0 crates and scenery do.
    return data && data->GetRigidBody() ? data->GetRigidBody()->GetVelocity() : Vec3();
}

float ShotLevelFixture::BodyMass(const CPPtr<CPGameObject>& node) const
{
    const CPPhysicData* data = dynamic_cast<CPPhysicData*>(node->GetPhysicData().Get());
    return data && data->GetRigidBody() ? data->GetRigidBody()->GetMass() : 0.0f;
}

std::vector<Vec3> ShotLevelFixture::TrailPositions() const
{
    std::vector<Vec3> out;
    // An unknown type name yields an empty list rather than an error.
    if (const CPPtr<CPParticleRenderObject> type = particles->FindType(kTrail))
        for (const SPParticle& particle : type->GetParticles())
            out.push_back(particle.position);
    return out;
}

std::vector<SPSpawn> ShotLevelFixture::SpawnsOf(const std::string& name) const
{
    std::vector<SPSpawn> out;
    // Keeps the recorded order of the spawns that match.
    for (const SPSpawn& spawn : spawns)
        if (spawn.name == name)
            out.push_back(spawn);
    return out;
}

}   // namespace shot_test
