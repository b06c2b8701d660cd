// Particle systems: emission on the fixed step, the duration and the burnt look, the emitters'
// chain and directions, bad data that must not hang or divide by zero; the nodes of "psystem"
// lines and CreateParticleSystem; flames caught once; a system stopped and restarted in one frame.
#include "ModelTestSupport.h"
#include "ParticleTestSupport.h"
#include "RenderTestSupport.h"

#include "PModelSource.h"
#include "Render/objects/PRenderObject.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/PRandom.h"
#include "scene/PGameObject.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

// One emitter line: name, type, life 1, no size, no fade, the speed, cone and direction.
std::string Emitter(const std::string& name, const std::string& type, float speed = 0, int cone = 0,
                    const char* direction = "0 0 1", const char* spread = "0 0 0")
{
    // The four fields after the type are fixed; std::to_string prints the speed with six decimals,
    // so 2.0f becomes "2.000000", and the direction and spread are pasted in as written.
    return name + " " + type + " 1 0.5 0 0 " + std::to_string(speed) + " " + std::to_string(cone) + " " + direction +
           " 0 0 0 " + spread + "\n";
}

class ParticleSystemTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // Three particle types a, b and c, no spots, and five emitters: "ea", "eb" and "ec" emit
        // one type each, while "up" and "side" both emit type a at speed 2, "side" along "3 0 0".
        ASSERT_TRUE(StartWith("a a.tga p.fx 1 1 0 0 0\nb b.tga p.fx 1 1 0 0 0\nc c.tga p.fx 1 1 0 0 0\n", "",
                              Emitter("ea", "a") + Emitter("eb", "b") + Emitter("ec", "c") +
                                  Emitter("up", "a", 2.0f) + Emitter("side", "a", 2.0f, 0, "3 0 0")));
    }
    // The system is started but never added to the kernel, so each test drives it with Execute or
    // Emit; a negative duration means it never stops on time, and owner may be null.
    CPPtr<CPParticleSystem> System(const std::vector<std::string>& names, float step, float duration = -1.0f,
                                   CPGameObject* owner = nullptr)
    {
        CPPtr<CPParticleSystem> system(new CPParticleSystem(owner, names));
        system->SetTimeStep(step);
        system->SetDuration(duration);
        system->Start();
        return system;
    }
    // Particles the system emitted so far (they wait in the type of "ea" unmoved).
    size_t Emitted() const { return manager->FindType("a")->GetParticleCount(); }
};

TEST_F(ParticleSystemTest, EmissionFollowsTheFixedStep)
{
    // Step 0.1 against a frame of 0.35: three steps, with 0.05 left in the accumulator.
    CPPtr<CPParticleSystem> system = System({"ea"}, 0.1f);
    g_frameDelta = 0.35f;
    system->Execute();
    EXPECT_EQ(Emitted(), 3u);
    EXPECT_NEAR(system->GetAccumulator(), 0.05f, 1e-6f) << "carried to the next frame";
    EXPECT_NEAR(system->GetElapsed(), 0.35f, 1e-6f);
    system->Execute();
    EXPECT_EQ(Emitted(), 7u) << "0.05 + 0.35 holds four steps";

    // Start on a running system returns false but still zeroes the elapsed time and the
    // accumulator.
    EXPECT_FALSE(system->Start()) << "already running";
    EXPECT_FLOAT_EQ(system->GetElapsed(), 0.0f) << "but the timers restart";
    EXPECT_FLOAT_EQ(system->GetAccumulator(), 0.0f);
}

// Counts the ApplyFireMaterial calls, so the test sees how many times the burn reaches the root's
// mesh drawable.
class CPBurnProbe : public CPRenderObject {
public:
    void ApplyFireMaterial(CPPtr<IPMaterial>) override { ++burnt; }
    int burnt = 0;
};
// A minimal material that exists only to be passed to SetFireMaterial.
class CPProbeMaterial : public IPMaterial {
public:
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPProbeMaterial"; }
};

TEST_F(ParticleSystemTest, TheDurationStopsTheSystemAndHalfOfItBurnsTheRootOwner)
{
    // The system's owner is the child flameNode, while the mesh and the fire material sit on its
    // parent root, so the burn has to go up from the owner to the root.
    CPPtr<CPGameObject> root(new CPGameObject("root")), flameNode(new CPGameObject("flame"));
    CPPtr<CPBurnProbe> body(new CPBurnProbe);
    root->SetDrawable(kDrawableMesh, body);
    root->SetFireMaterial(CPPtr<IPMaterial>(new CPProbeMaterial));
    root->AddChild(flameNode);

    // The step equals the frame delta, 0.25, and the duration is four steps, 1.0.
    CPPtr<CPParticleSystem> system = System({"ea"}, 0.25f, 1.0f, flameNode.Get());
    g_frameDelta = 0.25f;
    std::vector<size_t> emitted;
    std::vector<int> burnt;
    std::vector<bool> stopped;
    for (int frame = 0; frame < 5; ++frame) {
        system->Execute();
        emitted.push_back(Emitted());
        burnt.push_back(body->burnt);
        stopped.push_back(system->IsStopRequested());
    }
    // No step in the first frame (the accumulator only equals the step), then one a frame at
    // elapsed 0.5, 0.75, 1.0 and 1.25; the last one passes the duration.
    EXPECT_EQ(emitted, (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(burnt, (std::vector<int>{0, 1, 1, 1, 1})) << "the second frame crosses half the duration";
    EXPECT_EQ(stopped, (std::vector<bool>{false, false, false, false, true}));

    // A negative duration has no half-way point, so after 100 frames the count stays at the 1 left
    // by the first system.
    CPPtr<CPParticleSystem> forever = System({"ea"}, 0.25f, -1.0f, flameNode.Get());
    for (int frame = 0; frame < 100; ++frame)
        forever->Execute();
    EXPECT_FALSE(forever->IsStopRequested());
    EXPECT_EQ(body->burnt, 1) << "no half-way without a duration";
}

// Steps of 0 or less, not a number, or so small that a frame would hold billions of them.
TEST_F(ParticleSystemTest, BadTimeStepsNeverHang)
{
    // With 0.1 per frame the duration of 1.0 runs out within about eleven frames, so elapsed ends
    // just above 1.0 and below 1.11; the limit of 20 frames only guards against a system that
    // never stops.
    g_frameDelta = 0.1f;
    for (float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // The particles are cleared each round, so Emitted counts only the current step value.
        manager->ClearParticles();
        CPPtr<CPParticleSystem> system = System({"ea"}, step, 1.0f);
        for (int frame = 0; frame < 20 && !system->IsStopRequested(); ++frame)
            system->Execute();
        EXPECT_EQ(Emitted(), 0u) << step;
        EXPECT_TRUE(system->IsStopRequested()) << "the duration still runs out: " << step;
        EXPECT_GT(system->GetElapsed(), 1.0f) << step;
        EXPECT_LT(system->GetElapsed(), 1.11f) << step;
    }
    EXPECT_TRUE(log.Contains("a time step of 0.000000 emits nothing"));

    manager->ClearParticles();
    // No duration here: one frame of 0.1 over a step of 1e-9 is capped at kMaxStepsPerFrame
    // emissions, the rest of the accumulator is dropped to less than one step, and elapsed still
    // advances the full 0.1.
    CPPtr<CPParticleSystem> tiny = System({"ea"}, 1e-9f);
    tiny->Execute();
    EXPECT_EQ(Emitted(), size_t(CPParticleSystem::kMaxStepsPerFrame));
    EXPECT_LT(tiny->GetAccumulator(), 1e-9f);
    EXPECT_NEAR(tiny->GetElapsed(), 0.1f, 1e-6f);
}

TEST_F(ParticleSystemTest, EmittersChainIntoSuccessors)
{
    // "nobody" is kept among the names but yields no emitter.
    CPPtr<CPParticleSystem> system = System({"ea", "nobody", "eb", "ec"}, 0.5f);
    EXPECT_EQ(system->GetEmitters().size(), 3u) << "an unknown name is skipped";
    EXPECT_EQ(system->GetNames().size(), 4u);
    // One direct Emit makes a single head particle of type a that carries b and then c as a chain
    // of successors; nothing enters type b yet.
    system->Emit();
    ASSERT_EQ(Emitted(), 1u);
    const SPParticle& head = manager->FindType("a")->GetParticles()[0];
    ASSERT_TRUE(head.successor);
    EXPECT_EQ(head.successor->type, "b");
    ASSERT_TRUE(head.successor->successor);
    EXPECT_EQ(head.successor->successor->type, "c");
    EXPECT_FALSE(head.successor->successor->successor);
    EXPECT_EQ(manager->FindType("b")->GetParticleCount(), 0u) << "b waits for a's half life";

    // A system whose only name is unknown has no emitters at all.
    CPPtr<CPParticleSystem> empty = System({"nobody"}, 0.5f);
    empty->Emit();                               // an empty description, dropped
    EXPECT_TRUE(empty->GetEmitters().empty());
}

TEST(ParticleDirections, TheConeAxisTurnsPlusZOntoTheDirection)
{
    // The directions cover each axis, the opposite of +z, two tilted unit vectors and one just off
    // +z.
    const Vec3 directions[] = {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, -1),
                               Vec3(0.6f, 0, 0.8f), Vec3(0, -0.6f, -0.8f), Vec3(0.001f, 0, 0.9999995f)};
    for (const Vec3& d : directions) {
        // A vector of length 2 along +z must come out as 2 times d, component by component.
        const Vec3 v = CPParticleSystem::TurnOntoDirection(Vec3(0, 0, 2), d);
        // Near +z the angle comes from the arc cosine of a float close to 1: less exact there.
        const float tolerance = d.z > 0.999f ? 1e-4f : 1e-5f;
        EXPECT_NEAR(v.x, 2 * d.x, tolerance) << d.x << " " << d.y << " " << d.z;
        EXPECT_NEAR(v.y, 2 * d.y, tolerance) << d.x << " " << d.y << " " << d.z;
        EXPECT_NEAR(v.z, 2 * d.z, tolerance) << d.x << " " << d.y << " " << d.z;
    }
}

TEST_F(ParticleSystemTest, TheConeTiltsByUpToHalfItsAngle)
{
    // Cones of magnitude 2 or less give no tilt at all, and a cone of 90 or -90 reaches between 42
    // and 44.01 degrees over 300 draws, so the sign of the cone does not matter.
    const struct { int cone; float maxTilt; } cases[] = {{0, 0}, {1, 0}, {-1, 0}, {2, 0}, {90, 44}, {-90, 44}};
    for (const auto& c : cases) {
        // The copy lets the test change the direction and the cone without touching the manager's
        // table.
        SPParticleEmitter emitter = *manager->FindEmitter("side");   // along +x after the build
        emitter.direction = Vec3(1, 0, 0);
        emitter.coneAngle = c.cone;
        // A system with no names, used only to call MakeParticleDesc.
        CPPtr<CPParticleSystem> system = System({}, 0.5f);
        float largest = 0.0f;
        for (int i = 0; i < 300; ++i) {
            const Vec3 v = system->MakeParticleDesc(emitter, true).velocity;
            // The cone only turns the velocity; its length stays at the emitter's speed of 2.
            EXPECT_NEAR(v.length(), 2.0f, 1e-4f);
            // The angle to +x in degrees (0.017453292 is pi/180); the min stops rounding from
            // pushing the cosine above 1, where acos would give NaN.
            const float tilt = float(std::acos(std::min(1.0f, v.x / v.length()))) / 0.017453292f;
            largest = std::max(largest, tilt);
        }
        EXPECT_LE(largest, c.maxTilt + 0.01f) << c.cone;
        EXPECT_GE(largest, c.maxTilt - 2.0f) << c.cone;
    }
}

TEST_F(ParticleSystemTest, TheOwnerPlacesAndTurnsOnlyTheHead)
{
    CPPtr<CPGameObject> owner(new CPGameObject("owner"));
    D3DXMATRIX turn, move, base;
    // The owner is turned a quarter turn about z and then moved to x = 5.
    D3DXMatrixRotationZ(&turn, 1.5707964f);
    D3DXMatrixTranslation(&move, 5, 0, 0);
    owner->SetBaseMatrix(*D3DXMatrixMultiply(&base, &turn, &move));
    owner->UpdateMatrices();
    // Two "side" entries give a head and one successor.
    CPPtr<CPParticleSystem> system = System({"side", "side"}, 0.5f, -1.0f, owner.Get());
    // The table's "3 0 0" was scaled to unit length when it was read.
    EXPECT_EQ(manager->FindEmitter("side")->direction, Vec3(1, 0, 0)) << "the table's entry was normalised";
    system->Emit();
    const SPParticle& head = manager->FindType("a")->GetParticles()[0];
    // The head starts at the owner's origin, and its +x velocity of 2 is turned onto +y.
    EXPECT_NEAR(head.position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(head.velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(head.velocity.y, 2.0f, 1e-5f) << "+x turned a quarter about z";
    ASSERT_TRUE(head.successor);
    // The successor's position is not moved by the owner, but its velocity is turned like the
    // head's.
    EXPECT_EQ(head.successor->position, Vec3(0, 0, 0)) << "a successor's position is an offset";
    EXPECT_NEAR(head.successor->velocity.y, 2.0f, 1e-5f);
}

TEST_F(ParticleSystemTest, ACloneKeepsTheEmittersItWasBuiltWith)
{
    CPPtr<CPParticleSystem> system = System({"ea"}, 0.2f, 7.0f);
    const std::string redefined = Emitter("ea", "b");
    // "ea" is redefined in the manager after the system was built.
    manager->ReadEmitters(redefined.data(), int(redefined.size()));
    EXPECT_EQ(manager->FindEmitter("ea")->type, "b");
    CPPtr<IPTask> clone = system->Clone();
    auto* copy = dynamic_cast<CPParticleSystem*>(clone.Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetEmitters().size(), 1u);
    EXPECT_EQ(copy->GetEmitters()[0].type, "a");
    EXPECT_FLOAT_EQ(copy->GetTimeStep(), 0.2f);
    EXPECT_FLOAT_EQ(copy->GetDuration(), 7.0f);
    // A clone does not start running, and it takes the default priority rather than the
    // original's.
    EXPECT_FALSE(copy->IsRunning());
    EXPECT_EQ(copy->GetPriority(), kDefaultTaskPriority);
}

// ---- nodes, flames and the kernel -------------------------------------------------------------

class ParticleNodeTest : public CPRenderTest {
protected:
    void SetUp() override
    {
        CPRenderTest::SetUp();
        // A fixed seed makes the random draws repeat from run to run.
        SeedRand(1);
        game.Write("Data/particles.dat", "a a.tga p.fx 1 1 0 0 0\n");
        game.Write("Data/spots.dat", "");
        game.Write("Data/particlesystems.dat", Emitter("smoke", "a"));
        // The flame table has one line, so only flame type 0 exists.
        game.Write("Data/flames.dat", "smoke;0.1;0;0\n");
        manager = new CPParticlesManager;
        ASSERT_TRUE(manager->Start());
        loader.reset(new CPRenderObjectLoader);
        g_frameDelta = 0.1f;
    }
    void TearDown() override
    {
        g_frameDelta = 0.0f;
        loader.reset();
        // The loader is reset before the manager is dropped, and the base teardown comes last.
        Drop(manager);
        CPRenderTest::TearDown();
    }
    // The source is parsed under the name test.model, and its description is loaded back as
    // test.rdf on layer 20; root stays null if that load fails.
    CPPtr<CPGameObject> LoadSource(const std::string& source)
    {
        SPModel model;
        std::string error;
        EXPECT_TRUE(CPModelSource::Parse(source, "test.model", model, error)) << error;
        SaveModel(model);
        CPPtr<CPGameObject> root;
        loader->Load(root, "test.rdf", 20);
        return root;
    }
    size_t Emitted() const { return manager->FindType("a")->GetParticleCount(); }
    // Counts how often the task appears among the kernel's active tasks, so an entry added twice
    // shows as 2.
    int Entries(const IPTask* task) const
    {
        int n = 0;
        for (IPTask* t : kernel->GetActiveTasks())
            n += t == task;
        return n;
    }

    CPPtr<CPParticlesManager>             manager;
    std::unique_ptr<CPRenderObjectLoader> loader;
};

TEST_F(ParticleNodeTest, PsystemLinesBuildNodesUnderTheRootAndItsChildren)
{
    // Each psystem line gives a name, a parent, a position, a step and the emitter names: "SMOKE"
    // has to be lower-cased, "nobody" is unknown, "bare" names no emitters, "deep" hangs under a
    // grandchild of the root, and "stalled" has a step of 0.
    CPPtr<CPGameObject> house = LoadSource("geometry = house.p3d\n"
                                           "psystem = chimney, house, 1, 2, 3, 0.25, SMOKE, nobody\n"
                                           "psystem = bare, roof, 0, 0, 0, 0.5\n"
                                           "psystem = deep, tile, 0, 0, 0, 0.5, smoke\n"
                                           "psystem = stalled, house, 0, 0, 0, 0, smoke\n"
                                           "[node house]\nbox = 1, 1, 1\n"
                                           "[node roof]\nparent = house\nbox = 1, 1, 1\n"
                                           "[node tile]\nparent = roof\nbox = 1, 1, 1\n");
    ASSERT_TRUE(house);
    CPPtr<CPGameObject> chimney = house->GetChild("chimney");
    ASSERT_TRUE(chimney);
    EXPECT_EQ(chimney->GetDrawableKind(), kDrawableParticles);
    EXPECT_FALSE(chimney->CastsShadow());
    // A particle node gets a bounding box with a half size of 0.5.
    EXPECT_FLOAT_EQ(chimney->GetBoundingObb().GetHalfSize().x, 0.5f);
    EXPECT_EQ(chimney->GetPosition(), Vec3(1, 2, 3));
    EXPECT_FALSE(chimney->IsActive()) << "nothing starts the system but the activation";
    // The node's system has the node itself as its owner.
    auto* system = dynamic_cast<CPParticleSystem*>(chimney->GetDrawableTask());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetOwner(), chimney.Get());
    EXPECT_EQ(system->GetNames(), (std::vector<std::string>{"smoke", "nobody"})) << "names lower-cased";
    EXPECT_EQ(system->GetEmitters().size(), 1u);
    EXPECT_FLOAT_EQ(system->GetTimeStep(), 0.25f);
    EXPECT_TRUE(log.Contains("DTime - 0.250000"));
    EXPECT_FALSE(system->IsRunning());

    ASSERT_TRUE(house->FindChild("roof")->GetChild("bare")) << "a direct child of the root is a parent";
    EXPECT_TRUE(dynamic_cast<CPParticleSystem*>(house->FindChild("bare")->GetDrawableTask())->GetNames().empty());
    EXPECT_FALSE(house->FindChild("deep")) << "a grandchild of the root is not";

    // A step of 0 runs without emitting and without hanging.
    house->Activate(5000);
    g_frameDelta = 0.3f;
    kernel->RunPass();
    kernel->RunPass();
    EXPECT_GT(Emitted(), 0u) << "the chimney smokes once activated";
    EXPECT_TRUE(dynamic_cast<CPParticleSystem*>(house->GetChild("stalled")->GetDrawableTask())->IsRunning());
    // Deactivating stops the systems before teardown drops the manager.
    house->Deactivate();
}

TEST_F(ParticleNodeTest, CreateParticleSystemGivesIndependentNodes)
{
    CPPtr<CPGameObject> a, b;
    // Each call makes a new root node named "psystem", with no parent and its own drawable.
    CPRenderObjectLoader::CreateParticleSystem(a, {"smoke"}, 0.3f);
    CPRenderObjectLoader::CreateParticleSystem(b, {"smoke"}, 0.3f);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->GetName(), "psystem");
    EXPECT_EQ(b->GetName(), "psystem");
    EXPECT_FALSE(a->GetParent());
    EXPECT_NE(a->GetDrawable().Get(), b->GetDrawable().Get());
    EXPECT_EQ(dynamic_cast<CPParticleSystem*>(a->GetDrawableTask())->GetOwner(), a.Get());
    EXPECT_FLOAT_EQ(dynamic_cast<CPParticleSystem*>(b->GetDrawableTask())->GetTimeStep(), 0.3f);
}

// Deactivating and activating a node in the same frame stops and restarts its system before
// the kernel reaches it: it must keep one entry and emit once per step, not twice.
TEST_F(ParticleNodeTest, AStopAndRestartInOneFrameRunsTheSystemOncePerFrame)
{
    CPPtr<CPGameObject> node;
    // 0.125 and 0.1875 are exact in binary, so the counts below do not depend on rounding; Start
    // zeroes the accumulator, so the restart does not carry the 0.0625 left over from the first
    // pass.
    CPRenderObjectLoader::CreateParticleSystem(node, {"smoke"}, 0.125f);
    IPTask* system = node->GetDrawableTask();
    node->Activate(5000);
    g_frameDelta = 0.1875f;
    kernel->RunPass();
    EXPECT_EQ(Emitted(), 1u);
    // Both calls come before the kernel's next pass, so the task must still appear only once.
    node->Deactivate();
    node->Activate(5000);
    EXPECT_EQ(Entries(system), 1);
    kernel->RunPass();
    EXPECT_EQ(Emitted(), 2u) << "restarted: one step, not two runs";
    kernel->RunPass();
    EXPECT_EQ(Emitted(), 3u);
    EXPECT_EQ(Entries(system), 1);
    node->Deactivate();
    // A stopped system leaves the active list on the next pass, not at Deactivate.
    kernel->RunPass();
    EXPECT_EQ(Entries(system), 0) << "the stopped system left the kernel";
}

TEST_F(ParticleNodeTest, ABurningNodeCatchesItsFlameOnce)
{
    CPPtr<CPGameObject> drum = LoadSource("geometry = drum.p3d\n"
                                          "[node drum]\nbox = 1, 1, 1\n"
                                          "[node lid]\nparent = drum\nposition = 0, 0, 2\nbox = 1, 1, 0.1\nflametype = 0\n"
                                          "[node side]\nparent = drum\nbox = 1, 1, 1\nflametype = 3\n");
    ASSERT_TRUE(drum);
    D3DXMATRIX at;
    // The drum sits at x = 10, and the lid 2 above it, so its flame should start at (10, 0, 2).
    drum->SetBaseMatrix(*D3DXMatrixTranslation(&at, 10, 0, 0));
    drum->UpdateMatrices();
    // A second AddFlame must not add a second flame node.
    drum->AddFlame(1.0f);
    drum->AddFlame(1.0f);
    CPPtr<CPGameObject> lid = drum->FindChild("lid");
    ASSERT_EQ(lid->GetChildren().size(), 1u) << "burns once";
    CPPtr<CPGameObject> flame = lid->GetChild("flame");
    ASSERT_TRUE(flame);
    EXPECT_TRUE(drum->FindChild("side")->GetChildren().empty()) << "flame type 3 is beyond the list";
    EXPECT_TRUE(log.Contains("\"side\" has flame type 3, but 1 flames exist"));

    auto* system = dynamic_cast<CPParticleSystem*>(flame->GetDrawableTask());
    ASSERT_NE(system, nullptr);
    // The flame's system is already in the kernel at its flame priority, without any call to
    // Activate.
    EXPECT_EQ(Entries(system), 1);
    EXPECT_EQ(system->GetPriority(), CPGameObject::kFlamePriority);
    g_frameDelta = 0.15f;
    kernel->RunPass();
    ASSERT_EQ(Emitted(), 1u);
    const SPParticle& p = manager->FindType("a")->GetParticles()[0];
    EXPECT_NEAR(p.position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.position.z, 2.0f, 1e-5f) << "the flame burns on the lid";
}

} // namespace
