// Particles: the four tables and what the manager registers from them, adding and updating
// particles (lifetimes, successors, callbacks), the quads and spots they draw, the manager's
// frame and its failures (a missing table, an unknown flame).
#include "ParticleTestSupport.h"

#include "Render/cameras/PCurrentCamera.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/particles/PParticleTables.h"
#include "Render/particles/PSpotsRenderObject.h"
#include "core/PGlobalTimer.h"

#include <cmath>

namespace {

// ---- the tables ------------------------------------------------------------------------------

TEST(ParticleTables, LinesSplitIntoTheirFields)
{
    const std::string types = "// comment line\n"
                              "smoke smoke.tga particle.fx 3 2 7 8 1 1:1:1:1:0.5,0:1:0:0:2\n"
                              "plain a.tga b.fx 1 1 0 0 0\n"
                              "shifted  a.tga b.fx 1 1 0 0 0\n"        // a doubled blank: an empty field
                              "[section]\n";
    // The parser gets the buffer and its byte count. Of the five lines only the three data lines
    // are expected to give entries, so the comment line and the bracketed header are skipped. Key
    // fields run alpha:red:green:blue:size, and keys are separated by commas.
    const std::vector<SPParticleTypeLine> lines = ParseParticleTypes(types.data(), int(types.size()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].name, "smoke");
    EXPECT_EQ(lines[0].texture, "smoke.tga");
    EXPECT_EQ(lines[0].effect, "particle.fx");
    EXPECT_EQ(lines[0].columns, 3);
    EXPECT_EQ(lines[0].rows, 2);
    // The fields after rows fill unused[0] and unused[1], then the layer offset: 7, 8 and 1 here.
    EXPECT_EQ(lines[0].unused[1], 8);
    EXPECT_EQ(lines[0].layerOffset, 1);
    ASSERT_EQ(lines[0].keys.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].keys[0].size, 0.5f);
    EXPECT_FLOAT_EQ(lines[0].keys[1].alpha, 0.0f);
    EXPECT_FLOAT_EQ(lines[0].keys[1].red, 1.0f);
    EXPECT_FLOAT_EQ(lines[0].keys[1].size, 2.0f);
    EXPECT_TRUE(lines[1].keys.empty());
    // The empty field shifts everything one place left. Effect becomes "a.tga", and columns reads
    // "b.fx", which gives 0.
    EXPECT_EQ(lines[2].texture, "") << "the doubled blank leaves the texture empty";
    EXPECT_EQ(lines[2].effect, "a.tga") << "and moves the texture into the effect's place";
    EXPECT_EQ(lines[2].columns, 0);

    // The fields are name, type, life, start size, growth, fade, speed, cone angle, then three
    // triples: direction, acceleration and spread.
    const std::string emitters = "puff smoke 2.5 0.3 0.4 1 1.5 30 0 0 2 0.1 0.2 0.3 1 2 3\n"
                                 "short smoke\n";
    const std::vector<SPEmitterLine> e = ParseParticleEmitters(emitters.data(), int(emitters.size()));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].name, "puff");
    EXPECT_EQ(e[0].emitter.type, "smoke");
    EXPECT_FLOAT_EQ(e[0].emitter.life, 2.5f);
    EXPECT_FLOAT_EQ(e[0].emitter.startSize, 0.3f);
    EXPECT_FLOAT_EQ(e[0].emitter.growth, 0.4f);
    EXPECT_TRUE(e[0].emitter.fade);
    EXPECT_FLOAT_EQ(e[0].emitter.speed, 1.5f);
    EXPECT_EQ(e[0].emitter.coneAngle, 30);
    EXPECT_EQ(e[0].emitter.direction, Vec3(0, 0, 2));
    EXPECT_EQ(e[0].emitter.acceleration, Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(e[0].emitter.spread, Vec3(1, 2, 3));
    EXPECT_EQ(e[1].emitter.direction, Vec3(0, 0, 0)) << "missing fields read as 0";

    // Flame fields are split at ';': the emitter names (split at ','), the time step, the duration
    // and an unused number.
    const std::string flames = "a,b;0.1;20;7\n\"x,y\";abc\n";
    const std::vector<SPFlameLine> f = ParseFlames(flames.data(), int(flames.size()));
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].emitters, (std::vector<std::string>{"a", "b"}));
    EXPECT_FLOAT_EQ(f[0].timeStep, 0.1f);
    EXPECT_FLOAT_EQ(f[0].duration, 20.0f);
    EXPECT_FLOAT_EQ(f[0].unused, 7.0f);
    EXPECT_EQ(f[1].emitters.size(), 2u) << "the quotes of the line go; the names still split at ','";
    EXPECT_FLOAT_EQ(f[1].timeStep, 0.0f) << "no number reads as 0";
}

TEST_F(ParticleTest, StartRegistersTypesSpotsEmittersAndFlames)
{
    // The tables are given in the order particles, spots, emitters, flames. "both" appears in two
    // tables but counts once, which gives three types.
    ASSERT_TRUE(StartWith("grid g.tga p.fx 3 2 0 0 0\n"
                          "keyed k.tga p.fx 1 1 0 0 0 1:1:1:1:0.5,0:1:0:0:2\n"
                          "both b.tga p.fx 1 1 0 0 0\n",
                          "both b.tga p.fx 1 1 0 0 0\n",
                          "a smoke 1 1 0 0 1 0 0 0 1 0 0 0 0 0 0\n"
                          "b fire 1 1 0 0 1 0 0 0 1 0 0 0 0 0 0\n"
                          "b spark 2 1 0 0 1 0 0 0 1 0 0 0 0 0 0\n",
                          "a,b;0.1;20;0\nnobody,a;0.2;0;0\n"));
    EXPECT_EQ(manager->GetTypeCount(), 3u);

    CPPtr<CPParticleRenderObject> grid = manager->FindType("grid");
    ASSERT_TRUE(grid);
    ASSERT_TRUE(grid->HasAtlas());
    ASSERT_EQ(grid->GetFrameCount(), 6);
    // For a 3 x 2 atlas, frame i has left (i % 3) / 3 and top (i / 3) / 2. For example, frame 4
    // gives left 1/3 and top 0.5.
    const float lefts[] = {0, 1.0f / 3, 2.0f / 3, 0, 1.0f / 3, 2.0f / 3}, tops[] = {0, 0, 0, 0.5f, 0.5f, 0.5f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(grid->GetFrameLeft(i), lefts[i]) << i;
        EXPECT_FLOAT_EQ(grid->GetFrameTop(i), tops[i]) << i;
    }
    ASSERT_EQ(manager->FindType("keyed")->GetKeys().size(), 2u);
    EXPECT_FALSE(manager->FindType("keyed")->HasAtlas()) << "1 x 1 is no atlas";
    EXPECT_NE(dynamic_cast<CPSpotsRenderObject*>(manager->FindType("both").Get()), nullptr)
        << "the spots line replaced the particles line of the same name";
    EXPECT_FALSE(manager->FindType("Grid")) << "names are compared exactly";

    EXPECT_EQ(manager->GetEmitterCount(), 2u);
    EXPECT_EQ(manager->FindEmitter("b")->type, "spark") << "the later line wins";

    // The first flame's names "a,b" resolve through the emitters, and "b" resolves to its later
    // line, "spark". The second flame keeps only "a", because "nobody" is not an emitter.
    ASSERT_EQ(manager->GetFlameCount(), 2);
    const CPParticleSystem* flame = manager->GetFlamePrototype(0);
    ASSERT_EQ(flame->GetEmitters().size(), 2u);
    EXPECT_EQ(flame->GetEmitters()[0].type, "smoke");
    EXPECT_EQ(flame->GetEmitters()[1].type, "spark");
    EXPECT_FLOAT_EQ(flame->GetTimeStep(), 0.1f);
    EXPECT_FLOAT_EQ(flame->GetDuration(), 20.0f);
    EXPECT_EQ(manager->GetFlamePrototype(1)->GetEmitters().size(), 1u) << "an unknown emitter is skipped";
    // The start is expected to log the first flame's time step in this form.
    EXPECT_TRUE(log.Contains("DTime - 0.100000"));
}

// Without one of its tables the manager never runs; it must not collect particles that nothing
// would ever age or draw.
TEST_F(ParticleTest, AMissingTableStopsTheStartAndNothingPilesUp)
{
    // Three of the four tables are written and flames.dat is not, so the start fails at the last
    // table.
    game.Write("Data/particles.dat", "smoke s.tga p.fx 1 1 0 0 0\n");
    game.Write("Data/spots.dat", "");
    game.Write("Data/particlesystems.dat", "");
    EXPECT_FALSE(manager->Start());
    EXPECT_TRUE(log.Contains("cannot load \"Data\\flames.dat\""));
    EXPECT_FALSE(manager->IsRunning());
    ASSERT_TRUE(manager->FindType("smoke")) << "what the earlier tables registered stays";
    // The manager is not running, so none of these hundred additions should be stored anywhere.
    for (int i = 0; i < 100; ++i)
        manager->AddParticle(Desc("smoke", 1.0f));
    EXPECT_EQ(manager->FindType("smoke")->GetParticleCount(), 0u);
    EXPECT_TRUE(manager->GetActiveObjects().empty());
}

TEST_F(ParticleTest, AtlasSizesOutsideTheLimitsMeanNoAtlas)
{
    // Columns of 0, negative counts, and a count past the limit all fall back to one frame.
    ASSERT_TRUE(StartWith("zero z.tga p.fx 0 3 0 0 0\nnegative n.tga p.fx -2 -2 0 0 0\n"
                          "huge h.tga p.fx 100000 100000 0 0 0\n"));
    for (const char* name : {"zero", "negative", "huge"}) {
        CPPtr<CPParticleRenderObject> type = manager->FindType(name);
        ASSERT_TRUE(type) << name;
        EXPECT_FALSE(type->HasAtlas()) << name;
        EXPECT_EQ(type->GetFrameCount(), 1) << name;
        manager->AddParticle(Desc(name, 1.0f));
        const std::vector<SPVertex> v = Fill(*type);
        // v[2] is the quad's far corner. u of 1 there means the single frame spans the texture's
        // full width.
        EXPECT_FLOAT_EQ(v[2].u, 1.0f) << "the whole texture";
    }
    EXPECT_TRUE(log.Contains("\"huge\" has an atlas of 100000 x 100000 frames"));
}

// A layer offset near the int range's end would overflow the base layer plus the offset: it is
// refused with the file and line named, and the table's base layer is used.
TEST_F(ParticleTest, LayerOffsetsBeyondTheBoundKeepTheBaseLayer)
{
    // The material manager exists before the start, because every type here is expected to get a
    // material. It is deleted only after the particle manager is reset and released objects are
    // freed, so the types go first.
    CPMaterialManager* materials = new CPMaterialManager;
    ASSERT_TRUE(StartWith("far f.tga p.fx 1 1 0 0 2147483647\nnear n.tga p.fx 1 1 0 0 3\n",
                          "low l.tga p.fx 1 1 0 0 -2147483648\n"));
    // Going by the log lines below, kParticleLayer is 22 and kSpotLayer is 20. The small offset 3
    // is added to the particle base.
    const struct { const char* name; int32_t layer; } cases[] = {
        {"far", CPParticlesManager::kParticleLayer},
        {"near", CPParticlesManager::kParticleLayer + 3},
        {"low", CPParticlesManager::kSpotLayer},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(manager->FindType(c.name) && manager->FindType(c.name)->GetMaterial()) << c.name;
        EXPECT_EQ(manager->FindType(c.name)->GetMaterial()->GetLayer(), c.layer) << c.name;
    }
    EXPECT_TRUE(log.Contains("particles.dat \"far\": layer offset 2147483647 lies beyond 10000; layer 22 is used"));
    EXPECT_TRUE(log.Contains("spots.dat \"low\": layer offset -2147483648 lies beyond 10000; layer 20 is used"));
    manager.Reset();
    IPMMObject::DeleteReleasedObjects();
    delete materials;
}

// ---- particles: lifetimes, successors, callbacks ----------------------------------------------

TEST_F(ParticleTest, AParticleLivesUntilAnUpdateBeginsPastItsLife)
{
    ASSERT_TRUE(StartWith("p p.tga p.fx 1 1 0 0 0\n"));
    g_frameDelta = 0.25f;
    manager->AddParticle(Desc("p", 1.0f));
    CPPtr<CPParticleRenderObject> type = manager->FindType("p");
    std::vector<float> agesAtUpdate;
    // Ages are recorded before each update. The cap of ten stops the loop if the particle never
    // dies.
    while (type->GetParticleCount() > 0 && agesAtUpdate.size() < 10) {
        agesAtUpdate.push_back(type->GetParticles()[0].age);
        manager->Execute();
    }
    // The update that begins at age 1.0 is not past the life of 1, so it runs and ages the
    // particle to 1.25. The next update begins past the life and removes it.
    EXPECT_EQ(agesAtUpdate, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f}));
    EXPECT_FALSE(type->IsActive());
    EXPECT_TRUE(manager->GetActiveObjects().empty()) << "the emptied object left the active list";

    // Lives of 0 and less go at their second and first update, without dividing by them.
    for (float life : {0.0f, -1.0f}) {
        manager->AddParticle(Desc("p", life));
        // Before any update, a particle with such a life still draws one quad.
        const std::vector<SPVertex> v = Fill(*type);
        EXPECT_EQ(v.size(), 4u);
        int updates = 0;
        while (type->GetParticleCount() > 0) {
            manager->Execute();
            ++updates;
        }
        // With life 0, the first update begins at age 0, which is not past 0, so a second update
        // is needed. With life -1, age 0 is already past, so one update removes it.
        EXPECT_EQ(updates, life == 0.0f ? 2 : 1) << life;
    }
}

TEST_F(ParticleTest, ASuccessorSpawnsOnceAtHalfLifeWhereItsParentIs)
{
    ASSERT_TRUE(StartWith("fire f.tga p.fx 1 1 0 0 0\nsmoke s.tga p.fx 1 1 0 0 0\n"));
    g_frameDelta = 0.25f;
    SPParticleDesc fire = Desc("fire", 1.0f);
    // At 4 units a second and 0.25 seconds a frame, the parent moves 1 unit along x each update.
    fire.velocity = Vec3(4, 0, 0);
    fire.successor.reset(new SPParticleDesc(Desc("smoke", 3.0f)));
    fire.successor->position = Vec3(0, 0, 1);            // an offset from the parent
    fire.successor->successor.reset(new SPParticleDesc(Desc("fire", 2.0f)));
    manager->AddParticle(fire);
    // Dropping the local chain after adding shows the added particle kept its own. The spawned
    // smoke still carries its "fire" successor below.
    fire.successor.reset();

    CPPtr<CPParticleRenderObject> smoke = manager->FindType("smoke");
    std::vector<size_t> smokeAfterUpdate;
    for (int frame = 0; frame < 6; ++frame) {
        manager->Execute();
        smokeAfterUpdate.push_back(smoke->GetParticleCount());
    }
    // Ages at the updates: 0, .25, .5, .75 (> half of 1: spawns) ...
    EXPECT_EQ(smokeAfterUpdate, (std::vector<size_t>{0, 0, 0, 1, 1, 1}));
    const SPParticle& spawned = smoke->GetParticles()[0];
    ASSERT_TRUE(spawned.successor) << "the chain travels with the successor";
    EXPECT_EQ(spawned.successor->type, "fire");
    // Spawned in the 4th update after the parent moved 4 x 1 unit; aged in the same walk.
    EXPECT_EQ(spawned.position, Vec3(4, 0, 1));
}

// Collects the ages the callback receives.
struct SPCallbackLog {
    std::vector<float> ages;
};
class CPCallbackObject : public IPMMObject {
public:
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPCallbackObject"; }
    SPCallbackLog log;
};
// Matches the callback's signature. The cast holds only because the object registered below is a
// CPCallbackObject.
void RecordAge(IPMMObject* object, SPParticle* particle)
{
    static_cast<CPCallbackObject*>(object)->log.ages.push_back(particle->age);
}

TEST_F(ParticleTest, TheCallbackObjectIsCountedAndCalledEveryFrameOfLife)
{
    ASSERT_TRUE(StartWith("p p.tga p.fx 1 1 0 0 0\n"));
    CPPtr<CPCallbackObject> object(new CPCallbackObject);
    {
        SPParticleDesc desc = Desc("p", 0.5f);
        desc.callback = RecordAge;
        desc.callbackObject = object;
        desc.successor.reset(new SPParticleDesc(Desc("p", 0.5f)));
        SPParticleDesc copy = desc;
        // The copy keeps the successor chain but not the callback.
        EXPECT_EQ(copy.callback, nullptr) << "a copied description has no callback";
        EXPECT_TRUE(copy.successor);
        manager->AddParticle(desc);
    }
    EXPECT_EQ(object->GetRefCount(), 2) << "ours and the particle's";
    g_frameDelta = 0.25f;
    for (int frame = 0; frame < 5; ++frame)
        manager->Execute();
    // The callback sees the age after that frame's aging: 0 becomes 0.25, and so on. The update
    // beginning at 0.75, past the life of 0.5, removes the particle without a call.
    EXPECT_EQ(object->log.ages, (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(object->GetRefCount(), 1) << "the dead particle let go";
}

TEST_F(ParticleTest, TheManagerWalksItsActiveListAndClearsEverything)
{
    ASSERT_TRUE(StartWith("a a.tga p.fx 1 1 0 0 0\nb b.tga p.fx 1 1 0 0 0\n"));
    manager->AddParticle(Desc("nobody", 1.0f));
    // A description whose type the manager does not know leaves no trace.
    EXPECT_TRUE(manager->GetActiveObjects().empty()) << "an unknown type is dropped";
    manager->AddParticle(Desc("a", 1.0f));
    manager->AddParticle(Desc("a", 1.0f));
    ASSERT_EQ(manager->GetActiveObjects().size(), 1u) << "an active object is listed once";

    // An "a" particle that spawns a "b" at its first update: b joins the list during the walk
    // and is updated in the same walk.
    SPParticleDesc parent = Desc("a", -1.0f);
    // A life of -1 is past at the first update, and age 0 is past half of it as well. So the
    // parent both spawns its successor and dies in that update.
    parent.successor.reset(new SPParticleDesc(Desc("b", 1.0f)));
    manager->AddParticle(parent);
    g_frameDelta = 0.25f;
    manager->Execute();
    ASSERT_EQ(manager->GetActiveObjects().size(), 2u);
    // The new "b" particle was added during the walk and still aged by one frame delta.
    EXPECT_FLOAT_EQ(manager->FindType("b")->GetParticles()[0].age, 0.25f);

    manager->ClearParticles();
    EXPECT_TRUE(manager->GetActiveObjects().empty());
    EXPECT_EQ(manager->FindType("a")->GetParticleCount(), 0u);
    EXPECT_FALSE(manager->FindType("b")->IsActive());
}

TEST_F(ParticleTest, FlamesOutsideTheListAreRefused)
{
    // Only the emitter and flame tables hold a line, so the flame list has exactly one entry, at
    // index 0.
    ASSERT_TRUE(StartWith("", "", "a smoke 1 1 0 0 1 0 0 0 1 0 0 0 0 0 0\n", "a;0.1;5;0\n"));
    for (int index : {-1, 1, 1000}) {
        // -1 lies below the list, and 1 and 1000 lie beyond its one entry. Each is refused with
        // its own log line.
        EXPECT_FALSE(manager->GetFlame(index)) << index;
        EXPECT_TRUE(log.Contains("no flame " + std::to_string(index))) << index;
    }
    CPPtr<IPTask> flame = manager->GetFlame(0);
    auto* system = dynamic_cast<CPParticleSystem*>(flame.Get());
    ASSERT_NE(system, nullptr);
    // GetFlame hands out a new system each time, built from the prototype. It has not started, has
    // no owner, and copies the prototype's duration.
    EXPECT_NE(system, manager->GetFlamePrototype(0)) << "a clone";
    EXPECT_FALSE(system->IsRunning());
    EXPECT_EQ(system->GetOwner(), nullptr);
    EXPECT_FLOAT_EQ(system->GetDuration(), 5.0f);
}

// ---- what the objects draw -------------------------------------------------------------------

TEST_F(ParticleTest, AParticleQuadFacesTheCameraByTable)
{
    ASSERT_TRUE(StartWith("p p.tga p.fx 1 1 0 0 0\n"));
    LookAlongY();
    // A particle at (1, 2, 3) with start size 0.5.
    manager->AddParticle(Desc("p", 1.0f, Vec3(1, 2, 3), 0.5f));
    const std::vector<uint16_t> expectedIndices = {10, 12, 11, 10, 13, 12};
    std::vector<uint16_t> indices;
    // A base of 10 offsets every index. The quad's two triangles are 0-2-1 and 0-3-2 before the
    // offset.
    const std::vector<SPVertex> v = Fill(*manager->FindType("p"), 10, &indices);
    // The camera's right axis is -x, its up axis +z.
    const struct { float x, y, z, u, v; } expected[] = {
        {1.5f, 2, 2.5f, 0, 0}, {0.5f, 2, 2.5f, 1, 0}, {0.5f, 2, 3.5f, 1, 1}, {1.5f, 2, 3.5f, 0, 1}};
    ASSERT_EQ(v.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(v[i].z, expected[i].z, 1e-5f) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << i;
        EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu) << i;
        EXPECT_EQ(v[i].specular, 0u);
    }
    EXPECT_EQ(indices, expectedIndices);

    manager->AddParticle(Desc("p", 1.0f));
    manager->AddParticle(Desc("p", 1.0f));
    // Each particle adds four vertices and six indices, so three particles give 12 and 18.
    EXPECT_EQ(manager->FindType("p")->GetVertexCount(), 12);
    EXPECT_EQ(manager->FindType("p")->GetIndexCount(), 18);
}

TEST_F(ParticleTest, ColourSizeAndFrameFollowAgeByTable)
{
    ASSERT_TRUE(StartWith("keyed k.tga p.fx 1 1 0 0 0 1:1:1:1:1,0:1:0:0:3\n"
                          "plain p.tga p.fx 1 1 0 0 0\n"
                          "atlas a.tga p.fx 4 1 0 0 0\n"));
    LookAlongY();
    const struct {
        const char* type;
        float life, age, growth;
        bool fade;
        D3DCOLOR colour;
        float halfSize, left;
    } cases[] = {
        {"keyed", 1, 0.5f, 0, false, 0x7FFF7F7F, 2.0f, 0},   // half-way between the keys
        {"keyed", 1, 0, 0, false, 0xFFFFFFFF, 1.0f, 0},
        {"keyed", 1, 2, 0, false, 0x00FF0000, 3.0f, 0},       // past the end: the last key
        {"plain", 1, 0, 0, true, 0xFFFFFFFF, 0.5f, 0},        // fading, at birth
        {"plain", 1, 0.5f, 0, true, 0x80FFFFFF, 0.5f, 0},
        {"plain", 1, 1, 0, true, 0x00FFFFFF, 0.5f, 0},        // at the end of its life
        {"plain", 1, 0.5f, 0.2f, false, 0xFFFFFFFF, 0.6f, 0}, // size + growth x age
        {"atlas", 2, 1.2f, 0, false, 0xFFFFFFFF, 0.5f, 0.5f}, // 2 frames a second: frame 2
        {"atlas", 2, 2.1f, 0, false, 0xFFFFFFFF, 0.5f, 0},    // frame 4 wraps to 0
    };
    for (const auto& c : cases) {
        CPPtr<CPParticleRenderObject> type = manager->FindType(c.type);
        // The type is emptied so each case draws one particle. Adding to the type directly keeps
        // the age and fields set by hand.
        type->Clear();
        SPParticle p;
        p.size = 0.5f;
        p.life = c.life;
        p.age = c.age;
        p.growth = c.growth;
        p.fade = c.fade;
        type->AddParticle(p);
        const std::vector<SPVertex> v = Fill(*type);
        EXPECT_EQ(v[0].diffuse, c.colour) << c.type << " at " << c.age;
        // The particle sits at the origin and the camera's up axis is +z, so v[0], the lower
        // corner, lies at minus the half size.
        EXPECT_NEAR(v[0].z, -c.halfSize, 1e-5f) << c.type << " at " << c.age;
        // With four frames over a life of 2, 1.2 x 2 = 2.4 gives frame 2 and left 0.5. 2.1 x 2 =
        // 4.2 gives frame 4, which wraps to 0.
        EXPECT_FLOAT_EQ(v[0].u, c.left) << c.type << " at " << c.age;
    }
}

TEST(ParticleKeys, EvaluationStaysInsideTheKeys)
{
    std::vector<SPParticleKey> keys;
    for (int i = 0; i < 6; ++i)
        keys.push_back({1, 1, 1, 1, float(i)});
    float size = 0.0f;
    // Just below 1 the last pair is interpolated, never a pair past the last key.
    CPParticleRenderObject::EvaluateKeys(keys, 0.99999994f, size);
    EXPECT_NEAR(size, 5.0f, 1e-4f);
    CPParticleRenderObject::EvaluateKeys(keys, 0.5f, size);
    // At 0.5 the position falls between keys 2 and 3, giving 2.5.
    EXPECT_FLOAT_EQ(size, 2.5f);
    keys[0].alpha = 1e30f;                       // a wild value gives some colour, no fault
    // No check follows; the call only has to return.
    CPParticleRenderObject::EvaluateKeys(keys, 0.0f, size);
}

TEST_F(ParticleTest, SpotsLieOnTheGroundByTableAndDieAwayFromTheEye)
{
    ASSERT_TRUE(StartWith("", "mark m.tga p.fx 2 1 0 0 0\n"));
    CPPtr<CPParticleRenderObject> marks = manager->FindType("mark");
    // A spot at (10, 20, 7) with size 1, so its corners lie one unit out from x 10 and y 20.
    SPParticleDesc spot = Desc("mark", 10.0f, Vec3(10, 20, 7), 1.0f);
    // For spots, velocity.x picks the frame and velocity.z turns the quad, in radians.
    spot.velocity = Vec3(1, 0, 1.5707964f);       // frame 1, turned a quarter about z
    manager->AddParticle(spot);
    std::vector<uint16_t> indices;
    const std::vector<SPVertex> v = Fill(*marks, 4, &indices);
    // Frame 1 of a two-frame atlas spans u from 0.5 to 1. The quarter turn moves corner 0 to (11,
    // 19).
    const struct { float x, y, u, v; } expected[] = {{11, 19, 0.5f, 0}, {11, 21, 1, 0}, {9, 21, 1, 1}, {9, 19, 0.5f, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.5f) << "the spot's own height is ignored";
        EXPECT_EQ(Vec3(v[i].nx, v[i].ny, v[i].nz), Vec3(0, 0, 1));
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << i;
    }
    // The spot triangles are 0-1-2 and 0-2-3, unlike the particle quad's 0-2-1 and 0-3-2, here
    // offset by the base of 4.
    EXPECT_EQ(indices, (std::vector<uint16_t>{4, 5, 6, 4, 6, 7}));

    // Frames outside the atlas are held to it.
    for (float frame : {-3.0f, 7.0f, 1e30f}) {
        manager->ClearParticles();
        spot.velocity = Vec3(frame, 0, 0);
        manager->AddParticle(spot);
        // -3 is held to frame 0. 7 and 1e30 are held to the last frame, 1, whose left edge is 0.5.
        EXPECT_FLOAT_EQ(Fill(*marks)[0].u, frame < 0 ? 0.0f : 0.5f) << frame;
    }

    // Culling around the eye at (15, 0): x 100 is outside the square, 95 inside.
    manager->ClearParticles();
    LookFrom(Vec3(15, 0, 10));
    manager->AddParticle(Desc("mark", 10.0f, Vec3(100, 0, 0), 1.0f));
    manager->AddParticle(Desc("mark", 10.0f, Vec3(95, 0, 0), 1.0f));
    // The update does the culling: 100 lies 85 units from the eye's x and 95 lies 80 units from
    // it. Only the nearer spot survives, and it gets a quad.
    manager->Execute();
    ASSERT_EQ(marks->GetParticleCount(), 1u);
    EXPECT_FLOAT_EQ(marks->GetParticles()[0].position.x, 95.0f);
    EXPECT_EQ(dynamic_cast<CPSpotsRenderObject*>(marks.Get())->GetQuads().size(), 1u);
}

TEST_F(ParticleTest, AFadingSpotTurnsBlackAndClearOverItsLastFortyPercent)
{
    ASSERT_TRUE(StartWith("", "mark m.tga p.fx 1 1 0 0 0\n"));
    CPPtr<CPParticleRenderObject> marks = manager->FindType("mark");
    const struct { float age; D3DCOLOR colour; } cases[] = {
        {0.0f, 0xFFFFFFFF}, {5.0f, 0xFFFFFFFF}, {8.0f, 0x80000000}, {9.0f, 0x40000000}, {10.0f, 0x00000000}};
    for (const auto& c : cases) {
        marks->Clear();
        SPParticle p;
        p.life = 10.0f;
        p.age = c.age;
        p.fade = true;
        marks->AddParticle(p);
        EXPECT_EQ(Fill(*marks)[0].diffuse, c.colour) << c.age;
    }
}

} // namespace
