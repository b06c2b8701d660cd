// Animated descriptions ("anim;name,file;...") and part animations (the "animation" key) through
// the render-object loader, on fixtures written by the model kit.
#include "FrameTestSupport.h"

#include "ModelTestSupport.h"
#include "PGeometryWriter.h"
#include "PModelSource.h"
#include "Render/animation/PAnimatedObject.h"
#include "Render/animation/PAnimationLibrary.h"
#include "Render/objects/PNodeDrawables.h"
#include "Render/animation/PPartAnimation.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The layer passed to every Load call in these tests.
constexpr int32_t kLayer = 20;

// A body with a leg and a tail; the leg swings in "walk". Names carry capitals, as authors
// write them; the loader reads them lower-cased.
const char kBug[] = R"(
animation = idle, bug_idle.anm, 4, 0.1
animation = walk, bug_walk.anm, 2, 0.05
scale = 2
[node Bug]
box = 1, 2, 1, 0, 0, 0.5
collisionbox = 1, 2, 1, 0, 0, 0.5
collisioncylinder = 0.5, 1, 0, 0, 1
mass = 10
effectfile = solid.fx
[node Leg]
parent = Bug
box = 0.2, 0.2, 0.5, 0, 0, 0.25
pivot = 0, 0, 0.5
pose = walk, 0, 20, 0, 0
pose = walk, 2, -20, 0, 0
[node Tail]
parent = Bug
box = 0.2, 1, 0.2, 0, 1.5, 0.5
vertexeffect = movingtex 1,0
)";

class AnimatedLoaderTest : public CPStartedRenderTest {
protected:
    // The "wrong" demo model is saved before each test. A load that fails shows up as a root named
    // "wrong", which the fall-back checks below look for.
    void SetUp() override
    {
        CPStartedRenderTest::SetUp();
        loader.reset(new CPRenderObjectLoader);
        library.reset(new CPAnimationLibrary);
        SaveModel(DemoModel("wrong"));
    }
    // The loader goes first, and released objects are deleted while the animation library still
    // exists; only then is the library reset.
    void TearDown() override
    {
        loader.reset();
        IPMMObject::DeleteReleasedObjects();
        library.reset();
        CPStartedRenderTest::TearDown();
    }
    // The returned pointer is empty when the loader leaves the root unset.
    CPPtr<CPGameObject> Load(const std::string& name)
    {
        CPPtr<CPGameObject> root;
        loader->Load(root, name, kLayer);
        return root;
    }
    // A parse failure fails the test with the parser's message, but the model is still returned,
    // so the caller goes on.
    static SPModel Source(const std::string& text)
    {
        SPModel model;
        std::string error;
        EXPECT_TRUE(CPModelSource::Parse(text, "bug.model", model, error)) << error;
        return model;
    }
    // Turns the writer's byte vector into a string for the temporary game folder.
    void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) const
    {
        game.Write(path, std::string(bytes.begin(), bytes.end()));
    }

    std::unique_ptr<CPRenderObjectLoader> loader;
    std::unique_ptr<CPAnimationLibrary>   library;
};

TEST_F(AnimatedLoaderTest, AnAnimatedDescriptionBuildsAScaledTreeWithEveryAnimation)
{
    // The description is saved through the model kit, so the loader reads "bug.rdf" and its
    // animation files from disk.
    SaveModel(Source(kBug));
    const CPPtr<CPGameObject> bug = Load("bug.rdf");
    ASSERT_TRUE(bug);
    EXPECT_EQ(bug->GetName(), "bug");
    CPAnimatedObject* body = GetAnimatedObject(*bug);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->GetOwnerNode(), bug.Get());
    EXPECT_EQ(body->GetDrawMode(), CPDrawable::kDrawAnimated);
    EXPECT_FLOAT_EQ(body->GetScale(), 2.0f);
    ASSERT_TRUE(body->FindAnimation("idle") && body->FindAnimation("walk"));
    // Animation names join the node name and the animation file with '&'.
    EXPECT_EQ(body->FindAnimation("idle")->GetName(), "bug&bug_idle.anm") << "node name & animation file";
    EXPECT_EQ(body->GetCurrentAnimation(), body->FindAnimation("idle")) << "the first entry plays first";
    EXPECT_EQ(body->FindAnimation("walk")->GetFrameCount(), 2);
    EXPECT_NEAR(body->FindAnimation("walk")->GetFrameTime(), 0.05f, 1e-6f);

    // Every node of the first file got the second file's animation: the capital letters of the
    // child names do not lose the children.
    for (const char* name : {"leg", "tail"}) {
        const CPPtr<CPGameObject> child = bug->GetChild(name);
        ASSERT_TRUE(child) << name;
        CPAnimatedObject* animated = GetAnimatedObject(*child);
        ASSERT_TRUE(animated) << name;
        EXPECT_TRUE(animated->FindAnimation("walk")) << name;
    }

    // Lengths scale by 2, the body's mass does not.
    const SPMesh* mesh = body->FindAnimation("idle")->GetFrame(0)->mesh;
    ASSERT_TRUE(mesh) << "each frame is a static mesh";
    float high = -1e9f;
    for (const SPVertex& v : mesh->vertices)
        high = std::max(high, v.x);
    EXPECT_FLOAT_EQ(high, 1.0f);
    EXPECT_NEAR(bug->GetBoundingObb().GetHalfSize().y, 2.0f, 1e-5f) << "the animation's box, scaled";
    const SPPhysicsDesc* physics = bug->GetPhysicsDesc();
    ASSERT_TRUE(physics);
    // Mass is not a length, so it stays 10 while the shape sizes and positions double.
    EXPECT_FLOAT_EQ(physics->mass, 10.0f);
    EXPECT_FLOAT_EQ(physics->inertiaY, 4.0f);
    ASSERT_EQ(physics->shapes.size(), 2u);
    EXPECT_FLOAT_EQ(physics->shapes[0].position[2], 1.0f) << "a box record's centre, scaled";
    EXPECT_FLOAT_EQ(physics->shapes[0].size[2], 4.0f);
    // The cylinder's 0.5 and the 1 in its last value come out as a diameter of 1 and a z of 2
    // after scaling by 2.
    EXPECT_FLOAT_EQ(physics->shapes[1].diameter, 1.0f);
    EXPECT_FLOAT_EQ(physics->shapes[1].position[2], 2.0f);
    ASSERT_EQ(bug->GetCollisionBoxes().size(), 1u);
    EXPECT_FLOAT_EQ(bug->GetCollisionBoxes()[0].GetHalfSize().z, 1.0f);

    // The tail's texture effect keeps it batched, so it announces its frame.
    CPAnimatedObject* tail = GetAnimatedObject(*bug->GetChild("tail"));
    // The tail's moving-texture effect keeps it in batched draw mode and not static. The test
    // expects 24 vertices for its box.
    EXPECT_EQ(tail->GetDrawMode(), CPDrawable::kDrawBatched);
    EXPECT_EQ(tail->GetEffectCount(), 1u);
    EXPECT_FALSE(bug->GetChild("tail")->IsStatic());
    EXPECT_EQ(tail->GetVertexCount(), 24);

    // A second model from the same description shares the animations.
    const CPPtr<CPGameObject> again = Load("bug.rdf");
    ASSERT_TRUE(again);
    EXPECT_EQ(GetAnimatedObject(*again)->FindAnimation("walk"), body->FindAnimation("walk"));
}

TEST_F(AnimatedLoaderTest, ARecordWhoseNodeTheTreeLacksIsReadPast)
{
    SPModel first = Source(kBug);
    SPModel second = Source(kBug);
    // The second file has a "Horn" before the leg, which the first file's tree lacks.
    SPModelNode horn = second.nodes[2];
    horn.name = "Horn";
    second.nodes.insert(second.nodes.begin() + 1, horn);
    for (SPModelNode& node : second.nodes)
        if (node.parent > 0)
            node.parent = 0;
    // a.anm holds the first model's idle frames and b.anm holds the second model's walk frames,
    // which include a record for the horn.
    WriteBytes("Data/Meshes/a.anm", CPGeometryWriter::WriteAnimation(first, first.animations[0]));
    WriteBytes("Data/Meshes/b.anm", CPGeometryWriter::WriteAnimation(second, second.animations[1]));
    // The third entry reuses a.anm under the name "run".
    game.Write("Data/Meshes/mixed.rdf", "mesh = anim;idle,a.anm;walk,b.anm;run,a.anm\n");
    const CPPtr<CPGameObject> bug = Load("mixed.rdf");
    ASSERT_TRUE(bug);
    EXPECT_EQ(bug->GetName(), "bug") << "not the fall-back";
    // The first entry's tree fixes which nodes exist, so the horn record is skipped and no child
    // is made for it.
    EXPECT_FALSE(bug->GetChild("horn"));
    // Both children must get "walk" from b.anm despite the extra horn record ahead of the leg, and
    // "run" too.
    for (const char* name : {"leg", "tail"}) {
        CPAnimatedObject* animated = GetAnimatedObject(*bug->GetChild(name));
        EXPECT_TRUE(animated->FindAnimation("walk")) << name;
        EXPECT_TRUE(animated->FindAnimation("run")) << name << ": the file stayed aligned";
    }
}

// A later file whose child is as small as a child can be (one triangle in one frame): its
// record is far smaller than its name and a whole empty record together.
TEST_F(AnimatedLoaderTest, ALaterFileWithATinyChildIsRead)
{
    const char kTiny[] = R"(
animation = idle, tiny_idle.anm, 1, 0.1
animation = wave, tiny_wave.anm, 1, 0.1
[node Tiny]
box = 1, 1, 1
effectfile = solid.fx
[node Flag]
parent = Tiny
box = 0.1, 0.1, 0.1
)";
    SPModel model = Source(kTiny);
    // The flag's mesh is cut to one triangle and its shapes removed, so its record in the second
    // file is as small as possible.
    SPModelMesh& flag = model.nodes[1].mesh;
    flag.vertices.resize(3);
    flag.indices = {0, 1, 2};
    model.nodes[1].shapes.clear();
    WriteBytes("Data/Meshes/tiny_idle.anm", CPGeometryWriter::WriteAnimation(model, model.animations[0]));
    WriteBytes("Data/Meshes/tiny_wave.anm", CPGeometryWriter::WriteAnimation(model, model.animations[1]));
    game.Write("Data/Meshes/tiny.rdf", CPGeometryWriter::WriteDescription(model));

    const CPPtr<CPGameObject> tiny = Load("tiny.rdf");
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->GetName(), "tiny") << "not the fall-back";
    // A record this short must not be taken for a truncated file.
    EXPECT_FALSE(log.Contains("damaged geometry"));
    const CPPtr<CPGameObject> child = tiny->GetChild("flag");
    ASSERT_TRUE(child);
    EXPECT_TRUE(GetAnimatedObject(*child)->FindAnimation("wave")) << "the second file reached the child";
}

TEST_F(AnimatedLoaderTest, DamagedOrMissingAnimationFiles)
{
    const SPModel bug = Source(kBug);
    const std::vector<uint8_t> bytes = CPGeometryWriter::WriteAnimation(bug, bug.animations[0]);
    // Only the first half of a valid animation file is kept.
    WriteBytes("Data/Meshes/cut.anm", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 2)));
    WriteBytes("Data/Meshes/good.anm", bytes);
    game.Write("Data/Meshes/cut.rdf", "mesh = anim;idle,cut.anm\n");
    // The first entry's file does not exist, and the second is valid.
    game.Write("Data/Meshes/late.rdf", "mesh = anim;idle,missing.anm;walk,good.anm\n");

    const CPPtr<CPGameObject> cut = Load("cut.rdf");
    ASSERT_TRUE(cut);
    // A damaged file makes the whole load fall back to the "wrong" model and logs "damaged
    // geometry".
    EXPECT_EQ(cut->GetName(), "wrong") << "a damaged animation file shows the fall-back";
    EXPECT_TRUE(log.Contains("damaged geometry"));

    const CPPtr<CPGameObject> late = Load("late.rdf");
    ASSERT_TRUE(late);
    // The root comes from good.anm even though it is listed second. The missing "idle" entry is
    // simply absent.
    EXPECT_EQ(late->GetName(), "bug") << "the first entry that can be read gives the root";
    EXPECT_TRUE(GetAnimatedObject(*late)->FindAnimation("walk"));
    EXPECT_FALSE(GetAnimatedObject(*late)->FindAnimation("idle"));
}

TEST_F(AnimatedLoaderTest, TheTurretsPartsGetTheirLoopingTracks)
{
    // The turret demo model files looping part tracks for its head and barrel but none for its
    // pad.
    SaveModel(DemoModel("turret"));
    const CPPtr<CPGameObject> turret = Load("turret.rdf");
    ASSERT_TRUE(turret);
    EXPECT_FALSE(turret->GetCurrentAnimation()) << "the file has no track for the pad";
    for (const char* name : {"head", "barrel"}) {
        const CPPtr<CPGameObject> part = turret->FindChild(name);
        ASSERT_TRUE(part) << name;
        // The cast is empty when the part's current animation is not a part-animation track.
        auto* track = dynamic_cast<CPPartAnimation*>(part->GetCurrentAnimation().Get());
        ASSERT_TRUE(track) << name;
        EXPECT_TRUE(track->IsLooping()) << "filed as idle";
        EXPECT_EQ(track->GetTarget(), part.Get());
        EXPECT_FALSE(part->IsStatic());
    }
    // Active, the head's track runs in the kernel and turns it.
    turret->Activate(300);
    IPTask* headTrack = turret->FindChild("head")->GetCurrentAnimation().Get();
    const std::vector<IPTask*> tasks = kernel->GetActiveTasks();
    ASSERT_NE(std::find(tasks.begin(), tasks.end(), headTrack), tasks.end());
    // One Execute with a 0.7 s frame delta must turn the head by more than 0.1 about z. The delta
    // is set back to 0 so nothing else sees the elapsed time.
    g_frameDelta = 0.7f;
    headTrack->Execute();
    g_frameDelta = 0.0f;
    EXPECT_GT(std::abs(turret->FindChild("head")->GetRotation().z), 0.1f);
    turret->Deactivate();
}

TEST_F(AnimatedLoaderTest, NodesOfOneNameEachGetTheirOwnTrack)
{
    // Only the arm carries track keys, three of them, with 90 in the last value of the middle key.
    SPModel rig = Source(R"(
geometry = rig.p3d
[node rig]
box = 1, 1, 1
animation = idle, rig.anm
[node a]
parent = rig
box = 1, 1, 1
[node arm]
parent = a
box = 1, 1, 1
track = rig.anm, 1, 0, 0, 0
track = rig.anm, 1, 0, 0, 90
track = rig.anm, 1, 0, 0, 0
)");
    rig.descriptionFile = "rig.rdf";
    SaveModel(rig);
    // A second "arm" under "b", written into the same geometry by hand.
    SPModelNode b = rig.nodes[1];
    b.name = "b";
    SPModelNode arm2 = rig.nodes[2];
    rig.nodes.push_back(b);
    arm2.parent = int(rig.nodes.size()) - 1;
    rig.nodes.push_back(arm2);
    // Both arms' track keys are cleared before the geometry is rewritten by hand, so that file
    // carries no keys of its own.
    rig.nodes[2].trackKeys.clear();
    rig.nodes.back().trackKeys.clear();
    WriteBytes("Data/Meshes/rig.p3d", CPGeometryWriter::WriteGeometry(rig));

    const CPPtr<CPGameObject> root = Load("rig.rdf");
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->GetChild("a") && root->GetChild("b"));
    const CPPtr<CPGameObject> first = root->GetChild("a")->GetChild("arm");
    const CPPtr<CPGameObject> second = root->GetChild("b")->GetChild("arm");
    ASSERT_TRUE(first && second);
    auto* one = dynamic_cast<CPPartAnimation*>(first->GetCurrentAnimation().Get());
    auto* two = dynamic_cast<CPPartAnimation*>(second->GetCurrentAnimation().Get());
    ASSERT_TRUE(one && two);
    // Each arm gets its own track object aimed at itself, but both read the one key vector loaded
    // from the file.
    EXPECT_NE(one, two);
    EXPECT_EQ(one->GetTarget(), first.Get());
    EXPECT_EQ(two->GetTarget(), second.Get());
    EXPECT_EQ(two->GetKeys().size(), 3u);
    EXPECT_EQ(&one->GetKeys(), &two->GetKeys()) << "the file is read once, its keys shared";
}

// i32 parts; per part: string, i32 keys, keys of f32 seconds and 12 f32.
std::string PartFile(const std::string& name, int keys, int declaredKeys)
{
    std::string bytes;
    // Writes v as four little-endian bytes.
    auto i32 = [&bytes](int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char(uint32_t(v) >> (8 * i)));
    };
    // The float's bits are copied into an int and written the same way.
    auto f32 = [&i32](float f) {
        int32_t v;
        std::memcpy(&v, &f, 4);
        i32(v);
    };
    i32(1);
    i32(int32_t(name.size()));
    bytes += name;
    i32(declaredKeys);
    for (int key = 0; key < keys; ++key) {
        // Key k lasts 0.5 + k seconds, and its twelve values are 100·k + 0 through 100·k + 11.
        f32(0.5f + float(key));
        for (int element = 0; element < 12; ++element)
            f32(float(100 * key + element));
    }
    return bytes;
}

TEST_F(AnimatedLoaderTest, PartAnimationFilesFileOneTrackPerLowerCasedPart)
{
    game.Write("Data/Animations/arm.anm", PartFile("Arm", 3, 3));
    game.Write("Data/Animations/cut.anm", PartFile("Arm", 2, 3));
    game.Write("Data/Animations/huge.anm", PartFile("Arm", 1, 0x7FFFFFFF));
    CPPartAnimationTable table(100);
    CPRenderObjectLoader::LoadAnimation("arm.anm", table);
    ASSERT_TRUE(table.Find("arm"));
    const CPPartAnimation& track = **table.Find("arm");
    ASSERT_EQ(track.GetKeys().size(), 3u);
    // Three keys give durations 0.5, 1.5 and 2.5.
    EXPECT_EQ(track.GetDurations(), (std::vector<float>{0.5f, 1.5f, 2.5f}));
    // Key 1 holds 100..111 in the order m11, m21, m31, m41, m12 and so on. Value 0 lands in _11,
    // value 3 in _41, value 4 in _12 and value 11 in _43. The fourth column is not stored, so _14
    // stays 0 and _44 stays 1.
    const D3DXMATRIX& key = track.GetKeys()[1];  // stored m11 m21 m31 m41 m12 ... m43
    EXPECT_EQ(key._11, 100.0f);
    EXPECT_EQ(key._41, 103.0f);
    EXPECT_EQ(key._12, 104.0f);
    EXPECT_EQ(key._43, 111.0f);
    EXPECT_EQ(key._14, 0.0f);
    EXPECT_EQ(key._44, 1.0f);

    // A file declaring 3 keys but holding 2, one declaring 0x7FFFFFFF keys, a missing file and a
    // description file reached by a relative path must each leave the table empty.
    for (const char* file : {"cut.anm", "huge.anm", "missing.anm", "..\\Meshes\\wrong.rdf"}) {
        CPPartAnimationTable other(100);
        CPRenderObjectLoader::LoadAnimation(file, other);
        EXPECT_EQ(other.size(), 0u) << file;
    }
    EXPECT_TRUE(log.Contains("damaged part animation"));
}

// Each entry of a node's "animation" key visits every node of its subtree, and nested nodes of
// one name visit theirs again: a description's part animations visit at most 65,536 nodes. A
// node whose entries would pass the bound gives none (said once); the nodes before it keep theirs.
TEST_F(AnimatedLoaderTest, PartAnimationsVisitAtMost65536NodesADescription)
{
    // The shared file "r" holds one part, "leaf", with three keys.
    game.Write("Data/Animations/r", PartFile("leaf", 3, 3));
    // Two nested "x" over 1200 leaves: 1202 and 1201 visits an entry, 2403 in all. The inner
    // node gives its tracks first; with 28 entries the outer one would pass the bound.
    for (const int entries : {27, 28}) {
        // Node 0 is the root "x", node 1 is a second "x" under it, and 1200 leaves hang under node
        // 1: 1202 nodes in all.
        SPModel model = OneBoxModel("rig.p3d", "x");
        model.nodes.emplace_back();
        model.nodes.back().name = "x";
        model.nodes.back().parent = 0;
        for (int i = 0; i < 1200; ++i) {
            model.nodes.emplace_back();
            model.nodes.back().name = "leaf";
            model.nodes.back().parent = 1;
        }
        // The value reads "idle,r;1,r;2,r;…", one entry per pass of the loop plus the first.
        std::string value = "idle,r";
        for (int i = 1; i < entries; ++i)
            value += ";" + std::to_string(i) + ",r";
        model.nodes[0].elements.push_back({"animation", value});
        SaveModel(model);
        log.Clear();
        const CPPtr<CPGameObject> rig = Load("x.rdf");
        ASSERT_TRUE(rig && rig->GetChild("x"));
        // The inner "x" gives its tracks first, so the last leaf gets one in both runs.
        EXPECT_TRUE(rig->GetChild("x")->GetChildren().back()->GetCurrentAnimation()) << entries << " entries";
        // One entry costs 1202 + 1201 = 2403 visits. 27 entries make 64,881, within 65,536; 28
        // make 67,284, which passes it and must log the message.
        const bool past = entries * 2403 > 65536;
        EXPECT_EQ(log.Contains("MESHES: [Data\\Meshes\\x.rdf] part animations would visit more than 65536 nodes: "
                               "from node \"x\" on none is given"),
                  past) << entries << " entries";
    }
}

} // namespace
