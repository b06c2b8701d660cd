/*
 * Sets up and takes down the enemy scenario. SetUp first writes every type's files into the
 * temporary game directory, so the engine's AI task reads them when Load runs at the end of SetUp.
 * Between those two steps it builds the level statics, the parked car and its hit recorder, and
 * registers the recording shots. Frame advances the global clock and then runs the systems in a
 * fixed order. TearDown releases in the opposite order: entities and the car's link first, then
 * released objects, the level and the engine, and the recorders' static pointers last.
 */
#include "EnemyFixture.h"

#include "PGeometryWriter.h"
#include "PModelSource.h"
#include "Render/animation/PAnimatedObject.h"
#include "core/PRandom.h"
#include "physics/PPlayerCar.h"
#include "platform/audio/IPAudioBackend.h"
#include "support/WaveBytes.h"

#include <algorithm>
#include <fstream>
#include <sstream>

// The wall spans x 7.5 to 8.5, y 4 to 16 and z 0 to 4, so its foot rests on the ground.
const Vec3 EnemyFixture::kWallAt(8.0f, 10.0f, 2.0f);
const Vec3 EnemyFixture::kWallHalf(0.5f, 6.0f, 2.0f);
// The block spans x -23 to -17, y 17 to 23 and z 0 to 0.8.
const Vec3 EnemyFixture::kBlockAt(-20.0f, 20.0f, 0.4f);
const Vec3 EnemyFixture::kBlockHalf(3.0f, 3.0f, 0.4f);

namespace {

// Reads one file of the game directory whole. If the file is missing, the test records a failure
// and carries on with an empty string.
std::string GameFile(const std::string& relative)
{
    std::ifstream in(std::string(KORSAVIA_GAME_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The test types' models: an upright body (origin at its centre, 0.9 above the feet) with the
// rigid box, and one animated child. Forward is -y.
const char kShooterModel[] =
    "animation = run, shooter_run.anm, 8, 0.05\n"
    "animation = fire, shooter_fire.anm, 6, 0.05\n"
    "animation = death1, shooter_death1.anm, 6, 0.05\n"
    "animation = death2, shooter_death2.anm, 6, 0.05\n"
    "[node shooter]\n"
    "box = 0.6, 0.5, 1.4, 0, 0, 0.1\n"
    "collisionbox = 0.7, 0.7, 1.8\n"
    "mass = 60\n"
    "inertia = 0.7, 0.7, 1.8\n"
    "pivot = 0, 0, -0.9\n"
    "pose = run, 0, 0, 0, 0\n"
    "pose = run, 8, 0, 0, 0\n"
    "pose = death1, 0, 0, 0, 0\n"
    "pose = death1, 6, 80, 0, 0\n"
    "pose = death2, 0, 0, 0, 0\n"
    "pose = death2, 6, 0, -80, 0\n"
    "[node gun]\n"
    "parent = shooter\n"
    "box = 0.12, 0.6, 0.12, 0.3, -0.4, 0.3\n"
    "pivot = 0.3, 0, 0.3\n"
    "pose = fire, 0, 0, 0, 0\n"
    "pose = fire, 3, -10, 0, 0\n"
    "pose = fire, 6, 0, 0, 0\n";

// The body node carries only the death poses; the "charge" child carries the run and melee1 poses.
const char kExploderModel[] =
    "animation = run, exploder_run.anm, 8, 0.05\n"
    "animation = melee1, exploder_melee1.anm, 6, 0.05\n"
    "animation = death1, exploder_death1.anm, 6, 0.05\n"
    "animation = death2, exploder_death2.anm, 6, 0.05\n"
    "[node exploder]\n"
    "box = 0.7, 0.7, 1.6, 0, 0, 0\n"
    "collisionbox = 0.7, 0.7, 1.8\n"
    "mass = 50\n"
    "inertia = 0.7, 0.7, 1.8\n"
    "pivot = 0, 0, -0.9\n"
    "pose = death1, 0, 0, 0, 0\n"
    "pose = death1, 6, 80, 0, 0\n"
    "pose = death2, 0, 0, 0, 0\n"
    "pose = death2, 6, 0, 80, 0\n"
    "[node charge]\n"
    "parent = exploder\n"
    "box = 0.3, 0.3, 0.3, 0, -0.4, 0.3\n"
    "pivot = 0, -0.4, 0.3\n"
    "pose = run, 0, 0, 0, 0\n"
    "pose = run, 4, 20, 0, 0\n"
    "pose = run, 8, 0, 0, 0\n"
    "pose = melee1, 0, 0, 0, 0\n"
    "pose = melee1, 3, 40, 0, 0\n"
    "pose = melee1, 6, 0, 0, 0\n";

// A failed ASSERT in this void helper ends only the helper: a parse error skips the save, but the
// caller goes on.
void SaveModel(const char* source, const std::string& description)
{
    SPModel model;
    std::string error;
    ASSERT_TRUE(CPModelSource::Parse(source, description, model, error)) << error;
    ASSERT_EQ(CPGeometryWriter::Save(model), 0);
}

// Every shot or effect an enemy may spawn.
const char* const kRecordedShots[] = {"trasser21", "trasser22", "trasser222", "trasser23", "srocket2", "srocket3",
                                      "plazma_shot2", "rocket_exp2", "blood1", "oil1", "gib1", "gib2"};

} // namespace

// Splits each line at whitespace. Blank lines and lines starting with "//" are skipped.
std::vector<std::vector<std::string>> EnemyFixture::DemoTypeLines()
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(GameFile("Data/ai.dat"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        std::vector<std::string> fields;
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            fields.push_back(word);
        // A line of nothing but spaces yields no fields and is dropped here.
        if (!fields.empty())
            lines.push_back(fields);
    }
    return lines;
}

std::vector<std::string> EnemyFixture::DemoSoundNames()
{
    std::vector<std::string> names;
    std::istringstream in(GameFile("Data/Sounds/Sounds.dat"));
    std::string line;
    while (std::getline(in, line)) {
        // The name is whatever comes before the first ';', so "x;x.wav" gives "x". Lines without a
        // ';' and lines starting with "//" are skipped.
        const size_t semicolon = line.find(';');
        if (line.rfind("//", 0) != 0 && semicolon != std::string::npos)
            names.push_back(line.substr(0, semicolon));
    }
    return names;
}

void EnemyFixture::WriteTypes()
{
    // Every demo type: its attack file, its description and the animation files it names.
    for (const std::vector<std::string>& fields : DemoTypeLines()) {
        // Field 15 (counting from 0) names the type's attack file, so every line needs at least 16
        // fields.
        ASSERT_GE(fields.size(), 16u) << fields[0];
        game.Write("Data/Ai/" + fields[15], GameFile("Data/Ai/" + fields[15]));
        const std::string description = GameFile("Data/Meshes/" + fields[0] + ".rdf");
        game.Write("Data/Meshes/" + fields[0] + ".rdf", description);
        // The animation files are listed on the description's first line after its first ';'.
        // Entries are separated by ';' and each file follows the entry's first ','. With no ';' at
        // all, find gives npos and npos + 1 wraps to 0, so the whole line is read.
        const std::string head = description.substr(0, description.find('\n'));
        std::istringstream entries(head.substr(head.find(';') + 1));
        std::string entry;
        while (std::getline(entries, entry, ';')) {
            // An entry without ',' is taken whole as the file name, for the same wrap-to-0 reason.
            const std::string file = entry.substr(entry.find(',') + 1);
            game.Write("Data/Meshes/" + file, GameFile("Data/Meshes/" + file));
        }
    }
    game.Write("Data/particlesystems.dat", GameFile("Data/particlesystems.dat"));
    // The appended text starts with a newline so the first test line never joins the demo's last
    // line.
    game.Write("Data/ai.dat",
               GameFile("Data/ai.dat") +
                   "\nshooter 30 0.9 5 40 12 3 1 0 hmgun 1 8 0 -1 0 shooter.dat oil1 none 50\n"
                   "exploder 20 0.9 6 40 0 3 0 1 explosion 1 8 0 -1 0 exploder.dat blood1 none 75\n");
    game.Write("Data/Ai/shooter.dat", "fire 3 0.3 -0.7 0.3 0 0 0 0 0\nfire shot\nrun step\n");
    game.Write("Data/Ai/exploder.dat", "melee 3 0 -3.0 0 0 -1 0.3 5 10\nmelee1 fuse\n");
    SaveModel(kShooterModel, "shooter.rdf");
    SaveModel(kExploderModel, "exploder.rdf");
    // The demo's sound names, and the test types' own, each a tiny wave.
    const std::string wave = MakePcmWave(1, 22050, 16, std::string(64, '\0'));
    std::vector<std::string> names = DemoSoundNames();
    names.insert(names.end(), {"shot", "step", "fuse"});
    std::string list;
    for (const std::string& name : names) {
        game.Write("Data/Sounds/" + name + ".wav", wave);
        // Each list line has the "name;file" form that DemoSoundNames parses, so reading this file
        // back gives the demo names plus "shot", "step" and "fuse".
        list += name + ";" + name + ".wav\n";
    }
    game.Write("Data/Sounds/Sounds.dat", list);
}

CPPtr<CPGameObject> EnemyFixture::AddBlock(const std::string& name, const Vec3& centre, const Vec3& half)
{
    CPPtr<CPGameObject> node = new CPGameObject(name);
    // The box is centred on the node's origin, and the node is placed at centre below.
    const CPObb box(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(half.x, half.y, half.z, 0));
    node->SetBoundingObb(box);
    node->GetCollisionBoxes().push_back(box);
    SPPhysicsDesc desc;
    desc.mass = -1.0f;                            // placed by the game: it never moves
    SPShapeRecord shape;
    // The shape takes full sizes with the height second: for the wall that is 1.0, 4.0, 12.0.
    shape.size[0] = 2.0f * half.x;
    shape.size[1] = 2.0f * half.z;
    shape.size[2] = 2.0f * half.y;
    desc.shapes.push_back(shape);
    node->SetPhysicsDesc(desc);
    node->SetPosition(centre);
    node->UpdateMatrices();
    // The block goes both into physics and into the level's box tree, so bodies and rays both meet
    // it.
    physics->AddObject(node);
    physics->CreateBodyFor(node, true);
    level->AddStaticObject(node);
    return node;
}

void EnemyFixture::SetUp()
{
    // The clock starts at zero and the random seed at 1, so every test draws the same sequence.
    g_frameDelta = 0.0f;
    g_totalTime = 0.0;
    SeedRand(1);
    // The files must exist before the engine starts its tasks and before task->Load reads them.
    WriteTypes();
    SetSoundsVolume(1.0f);
    SPEngineDef def = WorldEngineDef();
    def.audioBackend = &backend;
    def.makeScripts = [this] { return std::make_unique<CPRecordingScripts>(journal); };
    engine = std::make_unique<CPEngine>(def);
    engine->StartTasks();
    gameData = engine->GameData();
    audio = engine->Audio();
    physics = engine->Physics();
    weapons = engine->Weapons();
    task = engine->AI();
    // The recorders' targets are set before any prototype can spawn a shot.
    CPRecordingShot::s_spawns = &spawns;
    CPRecordingShot::s_journal = &journal;
    // Every name in kRecordedShots becomes a prototype of the recording keyword, so its spawns are
    // recorded instead of flown.
    weapons->GetFactory().Register(CPRecordingShot::kKeyword, 1, MakeShot<CPRecordingShot>);
    for (const char* name : kRecordedShots)
        ASSERT_TRUE(weapons->DefinePrototype(name, CPRecordingShot::kKeyword, CPShot::kNoSound));

    level = std::make_unique<CPLevel>();
    level->SetExtent(200, 200);
    level->BuildGroundQuad();
    ASSERT_TRUE(physics->Init());
    // The ground the rays meet: a slab whose top is the ground quad.
    CPPtr<CPGameObject> land = new CPGameObject("land");
    const CPObb slab(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(100, 100, 1, 0));
    land->SetBoundingObb(slab);
    land->GetCollisionBoxes().push_back(slab);
    // The slab's half height is 1 and its centre is at z -1, so its top lies at z 0, level with
    // the ground quad.
    land->SetPosition(Vec3(0, 0, -1));
    land->UpdateMatrices();
    level->AddStaticObject(land);
    wall = AddBlock("wall", kWallAt, kWallHalf);
    block = AddBlock("block", kBlockAt, kBlockHalf);
    // The tree is built only after all static objects have been added.
    level->BuildTree();

    // The car, parked: a box of 1.8 x 3.6 x 1.6 on the ground, an animated body (the car's
    // chassis rests on its wheels, which the scenario has none of).
    car = new CPPlayer;
    // Half extents 0.9, 1.8 and 0.8 give 1.8 x 3.6 x 1.6. Centred at z 0.8, the box rests on z 0.
    const CPObb body(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(0.9f, 1.8f, 0.8f, 0));
    car->SetBoundingObb(body);
    car->GetCollisionBoxes().push_back(body);
    SPPhysicsDesc desc;
    desc.mass = -1.0f;
    desc.inertiaX = 1.8f;
    desc.inertiaY = 3.6f;
    desc.inertiaHeight = 1.6f;
    SPShapeRecord shape;
    shape.size[0] = 1.8f;
    shape.size[1] = 1.6f;
    // Same size order as AddBlock: width, height, length.
    shape.size[2] = 3.6f;
    desc.shapes.push_back(shape);
    car->SetPhysicsDesc(desc);
    car->SetPosition(Vec3(0, 0, 0.8f));
    car->UpdateMatrices();
    physics->AddObject(car.Get());
    physics->CreateBodyFor(car.Get(), true);
    carHits = new CPCarHits;
    // The car's AI link is carHits, so every hit on the car lands in its amounts and points.
    car->SetAIEntity(carHits.Get());
    level->SetPlayer(car);

    // Load runs last, once the level, the player and the shot prototypes exist. The journal is
    // then cleared so tests count only their own entries.
    task->Load();
    journal.clear();
}

void EnemyFixture::TearDown()
{
    // Entities are cleared while the task still exists, and the car drops its link before carHits
    // is released.
    if (task)
        task->GetEntityList().Clear();
    task = nullptr;
    if (car)
        car->SetAIEntity(nullptr);
    car = nullptr;
    carHits = nullptr;
    wall = nullptr;
    block = nullptr;
    // Released objects are deleted before the level and the engine they may refer to.
    IPMMObject::DeleteReleasedObjects();
    level.reset();
    SetPlayerCarSource(nullptr);
    engine.reset();
    // The static pointers are nulled only after the engine is gone.
    CPRecordingShot::s_spawns = nullptr;
    CPRecordingShot::s_journal = nullptr;
    SetSoundsVolume(0.0f);
    g_frameDelta = 0.0f;
}

CPPtr<AI_Entity> EnemyFixture::Add(const std::string& type, float x, float y)
{
    // A failed add records a failure but returns null rather than aborting, so callers must check
    // the pointer.
    CPPtr<AI_Entity> enemy = task->AddEnemy(type, x, y);
    EXPECT_TRUE(enemy) << type;
    return enemy;
}

void EnemyFixture::MoveCar(const Vec3& at)
{
    // The matrices are updated at once, so rays and boxes see the new place without running a
    // frame.
    car->SetPosition(at);
    car->UpdateMatrices();
}

void EnemyFixture::Place(const CPPtr<AI_Entity>& enemy, const Vec3& at)
{
    enemy->GetGameObject()->SetPosition(at);
    enemy->GetGameObject()->UpdateMatrices();
    // The body is moved too when the node has one; otherwise physics would put the node back.
    if (CPPhysicsBody* body = Data(enemy->GetGameObject())->GetRigidBody())
        body->SetPos(at);
}

void EnemyFixture::Frame(float delta)
{
    // g_frameDelta and g_totalTime are the globals the systems read during the frame.
    g_frameDelta = delta;
    g_totalTime += delta;
    Vec3 heading(0, 1, 0);
    // The proxy takes the car's place first, so the AI reacts to where the car is this frame.
    task->UpdatePlayerVehicle(CPPtr<CPGameObject>(car.Get()), &heading, 0.0f);
    task->Execute();
    CPAnimatedObject::AdvanceWaiting();
    weapons->Execute();
    physics->Execute();
}

void EnemyFixture::Frames(int count, float delta)
{
    for (int i = 0; i < count; ++i)
        Frame(delta);
}

int EnemyFixture::Count(const std::string& entry) const
{
    // Counts only whole entries that are exactly equal; prefixes do not match.
    return int(std::count(journal.begin(), journal.end(), entry));
}

int EnemyFixture::Spawned(const std::string& name) const
{
    int n = 0;
    for (const SPSpawn& s : spawns)
        n += s.name == name ? 1 : 0;
    return n;
}
