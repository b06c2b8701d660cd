// The render-object loader on fixtures written by the model kit: geometry layouts (p3d and
// plain), the physics records and the orientation rules, the fall-back on missing and damaged
// files, the nodes of the sprite and light lists, and the element keys of the sections.
#include "FrameTestSupport.h"

#include "ModelTestSupport.h"
#include "PGeometryWriter.h"
#include "PMeshBuilder.h"
#include "PModelSource.h"
#include "Render/materials/PEffect.h"
#include "Render/objects/PGeometryReader.h"
#include "Render/PLight.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PNodeDrawables.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Render/objects/PSprite.h"
#include "Render/textures/PTexture.h"
#include "Render/textures/PTextureBlock.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Default layer handed to the loader; a node's material layer is this value plus its `type` key
// (kLayer + 3 further down).
constexpr int32_t kLayer = 20;

// Fixture that gives each test a started render, a fresh loader and a saved fall-back model named
// "wrong".
class LoaderTest : public CPStartedRenderTest {
protected:
    void SetUp() override
    {
        CPStartedRenderTest::SetUp();
        loader.reset(new CPRenderObjectLoader);
        // The fall-back model is written anew before every test, so missing or damaged
        // descriptions have a target. Deleting wrong.rdf in one test therefore leaves the others
        // unaffected.
        SaveModel(DemoModel("wrong"));
    }
    void TearDown() override
    {
        // Releases the loader before the base tear-down, the reverse of the set-up order.
        loader.reset();
        CPStartedRenderTest::TearDown();
    }
    // The loader fills an out parameter, so a failed load comes back as a null pointer rather than
    // an exception.
    CPPtr<CPGameObject> Load(const std::string& name, int32_t layer = kLayer)
    {
        CPPtr<CPGameObject> root;
        loader->Load(root, name, layer);
        return root;
    }
    // Parses a model source and writes it.
    static SPModel Source(const std::string& text)
    {
        SPModel model;
        std::string error;
        // EXPECT rather than ASSERT: a failed parse is reported with its error text, but the model
        // is still saved and returned.
        EXPECT_TRUE(CPModelSource::Parse(text, "test.model", model, error)) << error;
        SaveModel(model);
        return model;
    }
    // The path must match exactly as logged, with backslashes and the letter case the loader used.
    // The tests check both "Data\\Meshes\\..." and a lowered "data\\meshes\\...".
    bool LoggedCannotLoad(const std::string& path) const
    {
        return log.Contains("Невозможно загрузить файл - " + path);
    }

    // Owned per test: recreated in SetUp and destroyed in TearDown.
    std::unique_ptr<CPRenderObjectLoader> loader;
};

// Absolute tolerance of 1e-4, meant for values near unit size; for example 1.00005 counts as near
// 1.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

// q and -q are the same orientation.
bool SameOrientation(const float* a, const D3DXQUATERNION& b)
{
    // For unit quaternions the dot product is the cosine of half the angle between them. So
    // (0,0,0,1) against (0,0,0,-1) gives -1, whose magnitude 1 still matches.
    const float dot = a[0] * b.x + a[1] * b.y + a[2] * b.z + a[3] * b.w;
    return std::fabs(std::fabs(dot) - 1.0f) < 1e-4f;
}

// Transforms a point as a row vector by a D3DX matrix, taking the translation from the fourth row.
// For example (1,0,0) with an identity matrix whose _41 is 5 gives (6,0,0).
D3DXVECTOR3 Place(const D3DXVECTOR3& p, const D3DXMATRIX& m)
{
    return D3DXVECTOR3(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
                       p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43);
}

// One node carrying a position, a 90-degree turn about z, mass, inertia, and a box and a cylinder
// shape record, each with its own placement and turn.
const char kTiltedSource[] = "geometry = tilted.p3d\n"
                             "[node Body]\n"
                             "position = 1, 2, 3\n"
                             "rotation = 0, 0, 90\n"
                             "mass = 5\n"
                             "inertia = 2, 3, 1\n"
                             "solidbox = 2, 1, 2, 0, 0, 1, 30, 0, 20\n"
                             "solidcylinder = 0.5, 2, 12, 1, 0, 1, 90, 0, 30\n";

TEST_F(LoaderTest, AP3dNodeCarriesItsOrientationPhysicsAndBoxes)
{
    const SPModel model = Source(kTiltedSource);
    CPPtr<CPGameObject> body = Load("test.rdf");
    ASSERT_TRUE(body);
    // The node name comes back lower-cased: "Body" in the source becomes "body".
    EXPECT_EQ(body->GetName(), "body");
    EXPECT_TRUE(Near(body->GetPosition().x, 1) && Near(body->GetPosition().y, 2) && Near(body->GetPosition().z, 3));
    EXPECT_TRUE(SameOrientation(body->GetRotation(), model.nodes[0].orientation)) << "the file holds the conjugate";

    const SPPhysicsDesc* physics = body->GetPhysicsDesc();
    ASSERT_NE(physics, nullptr);
    // The inertia key gives a box-kind inertia with x 2, y 3 and height 1, matching "inertia = 2,
    // 3, 1".
    EXPECT_EQ(physics->inertiaKind, kShapeBox);
    EXPECT_FLOAT_EQ(physics->inertiaX, 2.0f);
    EXPECT_FLOAT_EQ(physics->inertiaY, 3.0f);
    EXPECT_FLOAT_EQ(physics->inertiaHeight, 1.0f);
    EXPECT_FLOAT_EQ(physics->mass, 5.0f);
    // One shape per solid record, in source order: the box first, then the cylinder.
    ASSERT_EQ(physics->shapes.size(), 2u);

    // Box: centred half its height above the stored base, sizes x, height, y.
    const SPShapeRecord& box = physics->shapes[0];
    EXPECT_EQ(box.kind, kShapeBox);
    EXPECT_TRUE(Near(box.position[0], 0) && Near(box.position[1], 0) && Near(box.position[2], 1));
    EXPECT_TRUE(Near(box.size[0], 2) && Near(box.size[1], 2) && Near(box.size[2], 1));
    // Cylinder: at its centre, the physics' spans, its diameter.
    const SPShapeRecord& cylinder = physics->shapes[1];
    EXPECT_EQ(cylinder.kind, kShapeCylinder);
    EXPECT_TRUE(Near(cylinder.position[0], 1) && Near(cylinder.position[2], 1));
    EXPECT_TRUE(Near(cylinder.size[0], 5) && Near(cylinder.size[1], 2) && Near(cylinder.size[2], 5));
    EXPECT_FLOAT_EQ(cylinder.diameter, 1.0f);

    // The physics turns each shape by the conjugate of its record: the box ends up oriented as
    // its mesh part, the cylinder's shape frame with its y axis on the mesh cylinder's z axis.
    const float* q = physics->shapes[0].rotation;
    // Negating the vector part conjugates a unit quaternion, which undoes the turn the physics
    // applies.
    const float turned[4] = {-q[0], -q[1], -q[2], q[3]};
    EXPECT_TRUE(SameOrientation(turned, model.nodes[0].shapes[0].orientation));
    const float* c = physics->shapes[1].rotation;
    const D3DXQUATERNION cylinderTurn(-c[0], -c[1], -c[2], c[3]);
    D3DXMATRIX frame, part;
    // Rows of a D3DX rotation matrix are the images of the x, y and z axes. Comparing row 2 of the
    // frame with row 3 of the mesh part checks that the shape's y axis lies on the part's z axis.
    D3DXMatrixRotationQuaternion(&frame, &cylinderTurn);
    D3DXMatrixRotationQuaternion(&part, &model.nodes[0].shapes[1].orientation);
    EXPECT_TRUE(Near(frame._21, part._31) && Near(frame._22, part._32) && Near(frame._23, part._33))
        << "the cylinder's axis";

    // The collision box of the box record covers the box's mesh part corner for corner.
    ASSERT_EQ(body->GetCollisionBoxes().size(), 1u);
    const CPObb& obb = body->GetCollisionBoxes()[0];
    const std::vector<SPVertex>& mesh = model.nodes[0].mesh.vertices;
    // Each of the 8 corners is the half size with every sign combination, placed by the box's
    // local matrix. Each corner must coincide with a vertex of the mesh part.
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            for (int sz : {-1, 1}) {
                const D3DXVECTOR4& h = obb.GetHalfSize();
                const D3DXVECTOR3 corner = Place(D3DXVECTOR3(sx * h.x, sy * h.y, sz * h.z), obb.GetLocalMatrix());
                bool found = false;
                for (size_t v = 0; v < 24 && !found; ++v)   // the box part's 24 vertices come first
                    found = Near(mesh[v].x, corner.x) && Near(mesh[v].y, corner.y) && Near(mesh[v].z, corner.z);
                EXPECT_TRUE(found) << "corner " << sx << sy << sz;
            }
}

// A shape record of unknown kind 7 is put in front of the node's records. The reader must skip it
// by its stored length and still finish at the end of the file.
TEST_F(LoaderTest, UnknownRecordKindsAreConsumedAndChildrenFollowTheirParent)
{
    SPModel model = Source("geometry = kinds.p3d\n"
                           "[node root]\nbox = 1, 1, 1\ncollisionbox = 1, 1, 1\n"
                           "[node child]\nparent = root\nbox = 1, 1, 1\n");
    SPModelShape odd;
    odd.kind = 7;
    model.nodes[0].shapes.insert(model.nodes[0].shapes.begin(), odd);
    SaveModel(model);

    CPFile file("Data\\Meshes\\kinds.p3d");
    ASSERT_EQ(file.Load(), 0);
    // The first header int is skipped. The second is the root count, the same field the
    // damaged-file test patches at offset 4.
    file.ReadInt();
    ASSERT_EQ(file.ReadInt(), 1);
    CPRenderDescription sections;
    std::vector<std::string> applied;
    // Every vertex gets this colour. The callback records the order in which node sections are
    // applied.
    CPGeometryReader reader(file, sections, 0xFF404040,
                            [&](const CPPtr<CPGameObject>& node, CPElementTable&) { applied.push_back(node->GetName()); });
    CPPtr<CPGameObject> root;
    ASSERT_TRUE(reader.ReadP3dNode(root));
    // Ending exactly at the file's length shows the unknown record was consumed whole, with no
    // bytes left over or overread.
    EXPECT_EQ(file.GetPosition(), file.GetLength());
    EXPECT_EQ(applied, (std::vector<std::string>{"child", "root"})) << "a child's section comes first";
    ASSERT_TRUE(root->GetChild("child"));
    // The unknown record leaves no shape behind, so only the box record counts. The collisionbox
    // record yields the single collision box.
    EXPECT_EQ(root->GetPhysicsDesc()->shapes.size(), 1u);
    EXPECT_EQ(root->GetCollisionBoxes().size(), 1u);
    for (const SPVertex& v : GetRenderObject(*root)->GetSourceVertices())
        EXPECT_EQ(v.diffuse, 0xFF404040u) << "every vertex takes the loader's colour";
}

// A plain .msh file gives no physics description. Its collision box is taken as stored: centre
// (1,2,3) and half sizes (4/2, 2/2, 1/2) = (2,1,0.5). The mesh is drawn static.
TEST_F(LoaderTest, APlainFileGivesBoxesAsStoredAndNoPhysics)
{
    Source("geometry = land.msh\n[node land]\nbox = 4, 2, 1\ncollisionbox = 4, 2, 1, 1, 2, 3, 0, 0, 45\n");
    CPPtr<CPGameObject> land = Load("test.rdf");
    ASSERT_TRUE(land);
    EXPECT_EQ(land->GetPhysicsDesc(), nullptr);
    ASSERT_EQ(land->GetCollisionBoxes().size(), 1u);
    const CPObb& box = land->GetCollisionBoxes()[0];
    EXPECT_TRUE(Near(box.GetCentre().x, 1) && Near(box.GetCentre().y, 2) && Near(box.GetCentre().z, 3));
    EXPECT_TRUE(Near(box.GetHalfSize().x, 2) && Near(box.GetHalfSize().y, 1) && Near(box.GetHalfSize().z, 0.5f));
    EXPECT_EQ(GetRenderObject(*land)->GetDrawMode(), CPDrawable::kDrawStatic);
}

TEST_F(LoaderTest, SeveralRootsMakeAGroupNamedAsRequested)
{
    // Two passes, without and with a named-matrix table, so the grouping does not depend on that
    // trailing table.
    for (bool matrices : {false, true}) {
        SPModel model = OneBoxModel("three.p3d", "a");
        model.descriptionFile = "Three.rdf";
        for (const char* name : {"b", "c"}) {
            // Copies root "a" twice, renamed "b" and "c", which gives three roots in one file.
            model.nodes.push_back(model.nodes[0]);
            model.nodes.back().name = name;
        }
        if (matrices)
            model.namedMatrices = {"Hook", "tail"};
        SaveModel(model);
        CPPtr<CPGameObject> group = Load("Three.rdf");
        ASSERT_TRUE(group) << matrices;
        // The group keeps the requested description name with its letter case, unlike node names.
        EXPECT_EQ(group->GetName(), "Three.rdf");
        EXPECT_EQ(group->GetDrawableKind(), kDrawableGroup);
        EXPECT_EQ(group->GetChildren().size(), 3u);
    }
}

// The parent column of the list records decides where they hang: an empty parent means the root
// for a sprite but drops a light. An unknown parent ("nowhere") drops the node, and a particle
// system hangs on the root.
TEST_F(LoaderTest, ListNodesHangUnderTheirParents)
{
    Source("geometry = lamp.p3d\n"
           "sprite = at_root, 0, 0, 1, 0.5, lamp\n"
           "sprite = no_parent, 0, 0, 1, 0.5\n"
           "sprite = deep, 0, 0, 1, 0.5, shade\n"
           "sprite = lost, 0, 0, 1, 0.5, nowhere\n"
           "light = bulb, shade, -, 0.5, 0, 2, 1, 0.8, 0.6, 0.1, 30\n"
           "light = no_parent_light, , -, 0, 0, 0, 1, 1, 1, 0, 5\n"
           "psystem = smoke, lamp, 0, 0, 3, 0.1, smoke\n"
           "[node Lamp]\nbox = 1, 1, 1\n"
           "[node post]\nparent = Lamp\nbox = 1, 1, 1\n"
           "[node shade]\nparent = post\nbox = 1, 1, 1\n"
           "[elements deep]\neffectfile = glow.fx\n");
    CPPtr<CPGameObject> lamp = Load("test.rdf");
    ASSERT_TRUE(lamp);
    EXPECT_TRUE(lamp->GetChild("at_root"));
    EXPECT_TRUE(lamp->GetChild("no_parent")) << "an empty parent is the root for a sprite";
    EXPECT_TRUE(lamp->FindChild("shade")->GetChild("deep"));
    EXPECT_FALSE(lamp->FindChild("lost"));
    EXPECT_FALSE(lamp->FindChild("no_parent_light")) << "but not for a light";
    ASSERT_TRUE(lamp->GetChild("smoke")) << "a particle system hangs on the root";
    EXPECT_EQ(lamp->GetChild("smoke")->GetDrawableKind(), kDrawableParticles);

    CPPtr<CPGameObject> deep = lamp->FindChild("deep");
    EXPECT_EQ(deep->GetDrawableKind(), kDrawableSprite);
    // A sprite casts no shadow and gets no shadow material. Its own material comes from its
    // `[elements deep]` section.
    EXPECT_FALSE(deep->CastsShadow());
    EXPECT_FALSE(deep->GetShadowMaterial());
    ASSERT_TRUE(dynamic_cast<CPSprite*>(deep->GetDrawable().Get())->GetMaterial());
    EXPECT_EQ(dynamic_cast<CPSprite*>(deep->GetDrawable().Get())->GetMaterial()->GetEffect()->GetName(), "glow.fx");

    CPPtr<CPGameObject> bulb = lamp->FindChild("bulb");
    ASSERT_TRUE(bulb);
    EXPECT_EQ(bulb->GetDrawableKind(), kDrawableLight);
    CPLight* light = dynamic_cast<CPLight*>(bulb->GetDrawable().Get());
    ASSERT_NE(light, nullptr);
    const D3DLIGHT9& record = *light->GetLight();
    // The light record reads as a point light with colour components (1, 0.8, 0.6), attenuation
    // (0, 0.1, 0) and range 30. Its bounding box's half size equals that range.
    EXPECT_EQ(record.Type, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(record.Diffuse.g, 0.8f);
    EXPECT_FLOAT_EQ(record.Ambient.b, 0.6f);
    EXPECT_FLOAT_EQ(record.Specular.a, 0.0f);
    EXPECT_FLOAT_EQ(record.Attenuation0, 0.0f);
    EXPECT_FLOAT_EQ(record.Attenuation1, 0.1f);
    EXPECT_FLOAT_EQ(record.Attenuation2, 0.0f);
    EXPECT_FLOAT_EQ(record.Range, 30.0f);
    EXPECT_FLOAT_EQ(bulb->GetBoundingObb().GetHalfSize().x, 30.0f);
    // The light sits at (0.5, 0, 2) under "shade"; the lamp's nodes have no offsets, so its world
    // z is 2.
    EXPECT_FLOAT_EQ(record.Position.z, 2.0f) << "placed at once, below a root that did not move";

    D3DXMATRIX moved;
    // Moving the root 10 along x and updating matrices must carry the light with it: 0.5 + 10 =
    // 10.5.
    lamp->SetBaseMatrix(*D3DXMatrixTranslation(&moved, 10, 0, 0));
    lamp->UpdateMatrices();
    EXPECT_FLOAT_EQ(light->GetLight()->Position.x, 10.5f) << "the light follows its node";
}

TEST_F(LoaderTest, MissingAndDamagedFilesFallBackToWrong)
{
    const SPModel good = OneBoxModel("box.p3d", "box");
    const std::vector<uint8_t> bytes = CPGeometryWriter::WriteGeometry(good);
    // Copies the good bytes and overwrites 4 bytes at the offset with the value, giving one file
    // damaged in a single field.
    auto patched = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> b = bytes;
        std::memcpy(&b[offset], &value, 4);
        return std::string(b.begin(), b.end());
    };
    // Byte offsets of count fields in the written one-box file, each derived from the one before
    // it. A change in the writer's layout shifts all three.
    const size_t vertexCount = 8 + 344, indexCount = vertexCount + 4 + 48 * 24, childCount = indexCount + 4 + 2 * 36 + 4;
    // Every variant must load as the fall-back "wrong" and log "damaged geometry" instead of
    // crashing or reading past the data.
    const struct { const char* what; std::string geometry; } damaged[] = {
        {"cut short", std::string(bytes.begin(), bytes.begin() + long(bytes.size() / 2))},
        {"negative vertex count", patched(vertexCount, -1)},
        {"vertex count beyond the file", patched(vertexCount, 0x7FFFFFFF)},
        {"index count beyond the file", patched(indexCount, 1 << 30)},
        {"index outside the vertices", patched(indexCount + 4, 0x00640064)},
        {"child count beyond the file", patched(childCount, 1000000)},
        {"root count beyond the file", patched(4, 1 << 20)},
        {"trailing named-matrix table cut", std::string(bytes.begin(), bytes.end()) + std::string("\x05\0\0\0", 4)},
    };
    game.Write("Data/Meshes/box.rdf", "mesh = box.p3d\n");
    for (const auto& d : damaged) {
        game.Write("Data/Meshes/box.p3d", d.geometry);
        // The log is cleared per case, so a message from an earlier case cannot satisfy a later
        // one.
        log.Clear();
        CPPtr<CPGameObject> root = Load("box.rdf");
        ASSERT_TRUE(root) << d.what;
        EXPECT_EQ(root->GetName(), "wrong") << d.what;
        EXPECT_TRUE(log.Contains("damaged geometry")) << d.what;
    }

    // A tree nested deeper than the reader takes.
    SPModel deep = OneBoxModel("box.p3d", "n0");
    // Builds a chain of kMaxDepth + 2 nodes, each parented on the one before. The deepest node is
    // one level past what the reader accepts.
    for (int i = 1; i <= CPGeometryReader::kMaxDepth + 1; ++i) {
        deep.nodes.push_back(deep.nodes[0]);
        deep.nodes.back().name = "n" + std::to_string(i);
        deep.nodes.back().parent = i - 1;
    }
    deep.descriptionFile = "box.rdf";
    SaveModel(deep);
    EXPECT_EQ(Load("box.rdf")->GetName(), "wrong");

    // The explicit length of 18 keeps the NUL and control bytes that a C string would cut off
    // after the text.
    game.Write("Data/Meshes/binary.rdf", std::string("mesh = box.p3d\n\0\1\2", 18));
    EXPECT_EQ(Load("binary.rdf")->GetName(), "wrong");
    log.Clear();
    // A missing description falls back to "wrong" and logs its full path.
    EXPECT_EQ(Load("nothing.rdf")->GetName(), "wrong");
    EXPECT_TRUE(LoggedCannotLoad("Data\\Meshes\\nothing.rdf"));
}

// A missing geometry file yields null rather than the fall-back. A missing fall-back yields null
// too, so loading never chains further.
TEST_F(LoaderTest, NoFallBackBeyondWrongAndNoneForAMissingGeometry)
{
    game.Write("Data/Meshes/nomesh.rdf", "mesh = absent.p3d\nsprite = s, 0, 0, 0, 1\n[s]\neffectfile = glow.fx\n");
    log.Clear();
    EXPECT_FALSE(Load("nomesh.rdf"));
    // The geometry path is logged lower-cased, unlike the description path.
    EXPECT_TRUE(LoggedCannotLoad("data\\meshes\\absent.p3d"));
    EXPECT_FALSE(log.Contains("wrong.rdf"));

    // Removes the file SetUp wrote; the next test's SetUp writes it again.
    std::remove("Data/Meshes/wrong.rdf");
    log.Clear();
    EXPECT_FALSE(Load("nothing.rdf"));
    EXPECT_TRUE(LoggedCannotLoad("Data\\Meshes\\wrong.rdf"));
}

// ---- element properties --------------------------------------------------------------------

class ElementTest : public LoaderTest {
protected:
    // One node "box" of a one-box p3d file, read with this section.
    CPPtr<CPGameObject> Node(const std::string& section, int32_t layer = kLayer)
    {
        SPModel model = OneBoxModel("box.p3d", "box");
        // The `[box]` section header addresses the node "box"; the section text follows it.
        std::string text = "mesh = box.p3d\n[box]\n" + section;
        SaveModel(model);
        game.Write("Data/Meshes/box.rdf", text);
        return Load("box.rdf", layer);
    }
    // Texture names of the material's block in slot order, as stored (lower-cased by the loader).
    static std::vector<std::string> Textures(const CPPtr<CPMaterial>& material)
    {
        std::vector<std::string> names;
        for (int i = 0; i < material->GetTextureBlock()->GetCount(); ++i)
            names.push_back(material->GetTextureBlock()->GetTexture(i)->GetName());
        return names;
    }
};

TEST_F(ElementTest, ANodeWithoutKeysBecomesAStaticMeshWithTheDefaultMaterials)
{
    // Passes layer 30 so that the material's layer is seen to come from the Load argument.
    CPPtr<CPGameObject> box = Node("", 30);
    ASSERT_TRUE(box);
    CPRenderObject* mesh = GetRenderObject(*box);
    const CPPtr<CPMaterial> material = mesh->GetMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetLayer(), 30);
    EXPECT_EQ(material->GetEffect()->GetName(), "");
    EXPECT_EQ(material->GetTextureBlock()->GetCount(), 1) << "an empty texture name is passed all the same";
    // Without keys, the node uses the render's shared shadow material and has no fire material.
    EXPECT_EQ(box->GetShadowMaterial(), render->GetShadowMaterial());
    EXPECT_FALSE(box->GetFireMaterial());
    EXPECT_EQ(mesh->GetDrawMode(), CPDrawable::kDrawStatic);
    // The static mesh name is the geometry file name followed directly by the node name, with no
    // separator.
    EXPECT_EQ(mesh->GetStaticMeshName(), "box.p3dbox");
    EXPECT_TRUE(mesh->GetDrawnVertices().empty());
    // All four flags default to true, and the flame type defaults to -1.
    EXPECT_TRUE(box->IsVisible() && box->CastsShadow() && box->HasCollision() && box->IsStatic());
    EXPECT_EQ(box->GetFlameType(), -1);
}

TEST_F(ElementTest, KeysSetMaterialsFlagsAndTexts)
{
    game.Write("Data/Textures/wood_fire.tga", MakeTga(2, 2));
    CPPtr<CPGameObject> box = Node("effectfile = HOLEY.FX\n"
                                   "texturefile1 = Wood.dds\n"
                                   "texturefile3 = third.tga\n"
                                   "type = 3\n"
                                   "visible = 0\n"
                                   "shadow = 0\n"
                                   "param = \"Turret, 2\"\n"
                                   "collision = x\n"
                                   "flametype = 2\n"
                                   "script = nobody\n");
    ASSERT_TRUE(box);
    const CPPtr<CPMaterial> material = GetRenderObject(*box)->GetMaterial();
    // Layer is the Load layer plus the type key: 20 + 3 = 23.
    EXPECT_EQ(material->GetLayer(), kLayer + 3);
    // Effect and texture names are lower-cased ("HOLEY.FX" becomes "holey.fx").
    EXPECT_EQ(material->GetEffect()->GetName(), "holey.fx");
    EXPECT_EQ(material->GetTextureBlock()->GetCount(), 2) << "texturefile1 and texturefile3";
    ASSERT_TRUE(box->GetShadowMaterial()) << "given before the shadow key clears the flag";
    // The shadow material uses layer 16 and the effect name with "_shadow" inserted before its
    // extension.
    EXPECT_EQ(CPMaterial::From(box->GetShadowMaterial())->GetLayer(), 16);
    EXPECT_EQ(CPMaterial::From(box->GetShadowMaterial())->GetEffect()->GetName(), "holey_shadow.fx");
    ASSERT_TRUE(box->GetFireMaterial());
    EXPECT_EQ(CPMaterial::From(box->GetFireMaterial())->GetLayer(), 20);
    EXPECT_EQ(CPMaterial::From(box->GetFireMaterial())->GetEffect()->GetName(), "holey.fx");
    // The fire texture wood_fire.tga, written before the load, is found for Wood.dds. The fire
    // material keeps the node's effect and uses layer 20.
    EXPECT_EQ(Textures(CPMaterial::From(box->GetFireMaterial())), std::vector<std::string>{"wood_fire.tga"});
    // The manager hands out one material per layer, effect and texture list, so asking again
    // returns the same pointer.
    EXPECT_EQ(GetRenderObject(*box)->GetMaterial(), materials->GetMaterial(kLayer + 3, "holey.fx", {"wood.dds", "third.tga"}));
    EXPECT_FALSE(box->IsVisible());
    EXPECT_FALSE(box->CastsShadow());
    EXPECT_FALSE(box->HasCollision()) << "not a number reads 0";
    // Surrounding quotes are stripped and the text is lower-cased.
    EXPECT_EQ(box->GetParam(), "turret, 2");
    EXPECT_EQ(box->GetFlameType(), 2);
    EXPECT_FALSE(box->GetOwner());
    EXPECT_FALSE(box->IsStatic()) << "a script key clears the static flag, known script or not";
}

TEST_F(ElementTest, VertexEffectsKeepTheMeshBatched)
{
    const struct { const char* value; size_t effects; } cases[] = {
        {"movingtex 0.5,0", 1},
        {"movingtex 0.5,0; fade 100", 2},
        {"anim 4, 4, 0.1", 0},                    // the blank ends the parameters: refused
        {"anim 4,4,0.1", 1},
        {"nonsense 1", 0},
    };
    // Every case stays batched whatever the effect count. The node stays static only when no
    // effect was accepted.
    for (const auto& c : cases) {
        CPPtr<CPGameObject> box = Node(std::string("vertexeffect = ") + c.value + "\n");
        ASSERT_TRUE(box) << c.value;
        CPRenderObject* mesh = GetRenderObject(*box);
        EXPECT_EQ(mesh->GetVertexEffectCount(), c.effects) << c.value;
        EXPECT_EQ(mesh->GetDrawMode(), CPDrawable::kDrawBatched) << c.value;
        EXPECT_EQ(box->IsStatic(), c.effects == 0) << c.value;
    }
}

// The answer for a fire texture name is kept only while one description is read.
TEST_F(ElementTest, AFireTextureAddedLaterIsFoundByTheNextDescription)
{
    // The first node finds no fire texture. Because the lookup is redone per description, the file
    // written afterwards is found by the second, despite its upper-case name.
    EXPECT_FALSE(Node("texturefile1 = wood.tga\n")->GetFireMaterial());
    game.Write("Data/Textures/WOOD_fire.tga", MakeTga(2, 2));
    EXPECT_TRUE(Node("texturefile1 = wood.tga\n")->GetFireMaterial()) << "letter case ignored";
}

TEST_F(ElementTest, WildcardsInAFireTextureNameFindNothing)
{
    game.Write("Data/Textures/wood_fire.tga", MakeTga(2, 2));
    // The name is matched literally, so "*" and "?" do not match wood_fire.tga.
    EXPECT_FALSE(Node("texturefile1 = w*.tga\n")->GetFireMaterial());
    EXPECT_FALSE(Node("texturefile1 = w??d.tga\n")->GetFireMaterial());
}

} // namespace
