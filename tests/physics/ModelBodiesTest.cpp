// Bodies of models as the content tool writes them and the model loader reads them: the collision
// shapes of tilted parts lie on their mesh parts, and the demo crate dropped on the ground rests
// on its bottom face.
#include "PhysicsFixture.h"

#include "PGeometryWriter.h"
#include "PModelSource.h"
#include "Render/objects/PNodeDrawables.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

D3DXVECTOR3 Row(const D3DXMATRIX& m, int row) { return D3DXVECTOR3(m.m[row][0], m.m[row][1], m.m[row][2]); }

D3DXVECTOR3 Place(const D3DXVECTOR3& p, const D3DXMATRIX& m)
{
    return p.x * Row(m, 0) + p.y * Row(m, 1) + p.z * Row(m, 2) + Row(m, 3);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const D3DXVECTOR3& a) { return std::sqrt(Dot(a, a)); }

class ModelBodiesTest : public PhysicsFixture {
protected:
    ModelBodiesTest() { services |= kServiceLoader; }
    // The node's physic data, made from the description the loader gave it.
    static CPPhysicData* Physic(const CPPtr<CPGameObject>& node) { return CPPhysicData::For(node.Get()); }
    // Writes the model source with the content tool into the game folder and loads it with the
    // model loader.
    CPPtr<CPGameObject> WriteAndLoad(const std::string& source, const std::string& description)
    {
        SPModel model;
        std::string error;
        EXPECT_TRUE(CPModelSource::Parse(source, description, model, error)) << error;
        EXPECT_EQ(CPGeometryWriter::Save(model), 0);
        return Load(description);
    }
    CPPtr<CPGameObject> Load(const std::string& description)
    {
        CPPtr<CPGameObject> root;
        engine->Loader()->Load(root, description, 20);
        EXPECT_TRUE(root) << description;
        return root;
    }
    // The node's mesh in world coordinates.
    static std::vector<D3DXVECTOR3> WorldMesh(CPGameObject& node)
    {
        node.UpdateMatrices();
        std::vector<D3DXVECTOR3> points;
        if (const CPRenderObject* mesh = GetRenderObject(node))
            for (const SPVertex& v : mesh->GetSourceVertices())
                points.push_back(Place(D3DXVECTOR3(v.x, v.y, v.z), node.GetWorldMatrix()));
        return points;
    }
    // The frame of the node's first geometry in the world: rows axes, then centre.
    static D3DXMATRIX GeometryInWorld(CPGameObject& node)
    {
        CPPhysicData* data = CPPhysicData::For(&node);
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        if (!data || !data->GetRigidBody() || !data->GetGeometry(0)) {
            ADD_FAILURE() << node.GetName() << " has no body with a geometry";
            return world;
        }
        const D3DXMATRIX body = data->GetRigidBody()->GetTransform();
        D3DXMatrixMultiply(&world, &data->GetGeometry(0)->GetTransform(), &body);
        return world;
    }

    CPTempDir            game;
};

TEST_F(ModelBodiesTest, TiltedBoxAndCylinderLieOnTheirMeshParts)
{
    physics->Init();
    // A turned node with a box part turned in it, placed away from the origin.
    CPPtr<CPGameObject> box = WriteAndLoad("geometry = tiltedbox.p3d\n"
                                           "[node Box]\n"
                                           "rotation = 0, 0, 30\n"
                                           "mass = 2\n"
                                           "solidbox = 1.2, 0.8, 0.5, 0.3, -0.2, 0.4, 25, 40, 10\n",
                                           "tiltedbox.rdf");
    ASSERT_TRUE(box);
    box->SetPosition(Vec3(5, -3, 2));
    Physic(box)->Enable();
    const D3DXMATRIX boxFrame = GeometryInWorld(*box);
    ASSERT_EQ(Physic(box)->GetGeometry(0)->GetKind(), CPPhysicsGeometry::kBox);
    const Vec3 size = Physic(box)->GetGeometry(0)->GetBoxSize();
    const std::vector<D3DXVECTOR3> boxMesh = WorldMesh(*box);
    ASSERT_EQ(boxMesh.size(), 24u);
    // Every corner of the physics box is a corner of the mesh box.
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            for (int sz : {-1, 1}) {
                const D3DXVECTOR3 corner = Place(D3DXVECTOR3(sx * size.x / 2, sy * size.y / 2, sz * size.z / 2), boxFrame);
                float nearest = 1e9f;
                for (const D3DXVECTOR3& p : boxMesh)
                    nearest = std::min(nearest, Length(p - corner));
                EXPECT_LT(nearest, 1e-4f) << "corner " << sx << sy << sz;
            }

    // A turned node with a cylinder part turned in it: the capsule's axis (its frame's y) runs
    // along the mesh cylinder, its straight part spans the mesh and its radius is the mesh's.
    CPPtr<CPGameObject> drum = WriteAndLoad("geometry = tiltedcylinder.p3d\n"
                                            "[node Drum]\n"
                                            "rotation = 10, 0, 45\n"
                                            "mass = 2\n"
                                            "solidcylinder = 0.4, 1.5, 16, 0.2, 0.1, 0.9, 35, 20, 0\n",
                                            "tiltedcylinder.rdf");
    ASSERT_TRUE(drum);
    drum->SetPosition(Vec3(-4, 6, 1));
    Physic(drum)->Enable();
    const D3DXMATRIX drumFrame = GeometryInWorld(*drum);
    const CPPhysicsGeometry* cylinder = Physic(drum)->GetGeometry(0);
    ASSERT_EQ(cylinder->GetKind(), CPPhysicsGeometry::kCylinder);
    EXPECT_FLOAT_EQ(cylinder->GetDiameter(), 0.8f);
    EXPECT_FLOAT_EQ(cylinder->GetHeight(), 1.5f);

    // The part's own axis in the world: its z turned by the part's and the node's orientation.
    D3DXMATRIX part, partInWorld;
    const D3DXQUATERNION partTurn = CPModelSource::Orientation(35, 20, 0);
    D3DXMatrixRotationQuaternion(&part, &partTurn);
    drum->UpdateMatrices();
    D3DXMatrixMultiply(&partInWorld, &part, &drum->GetWorldMatrix());
    const D3DXVECTOR3 axis = Row(drumFrame, 1);
    EXPECT_NEAR(Length(axis), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(axis, Row(partInWorld, 2)), 1.0f, 1e-5f) << "the capsule lies along the mesh cylinder";

    const D3DXVECTOR3 centre = Row(drumFrame, 3);
    float furthestAlong = 0.0f, furthestOut = 0.0f;
    for (const D3DXVECTOR3& p : WorldMesh(*drum)) {
        const float along = Dot(p - centre, axis);
        const float out = Length(p - centre - along * axis);
        furthestAlong = std::max(furthestAlong, std::fabs(along));
        furthestOut = std::max(furthestOut, out);
    }
    EXPECT_NEAR(furthestAlong, 0.75f, 1e-4f);
    EXPECT_NEAR(furthestOut, 0.4f, 1e-4f);
}

TEST_F(ModelBodiesTest, DemoCrateDroppedOnTheGroundRestsOnItsBottomFace)
{
    // The crate the build wrote into the game folder.
    for (const char* file : {"crate.rdf", "crate.p3d"}) {
        std::ifstream in(std::string(KORSAVIA_GAME_DIR) + "/Data/Meshes/" + file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        game.Write(std::string("Data/Meshes/") + file, bytes.str());
    }
    CPPtr<CPGameObject> crate = Load("crate.rdf");
    ASSERT_TRUE(crate);
    const SPPhysicsDesc* desc = crate->GetPhysicsDesc();
    ASSERT_NE(desc, nullptr);
    EXPECT_GT(desc->mass, 0.0f) << "the crate moves";
    ASSERT_EQ(desc->shapes.size(), 1u);
    EXPECT_EQ(desc->shapes[0].kind, kShapeBox);

    InitWithGround();
    const D3DXVECTOR3 up(0, 0, 1);
    D3DXQUATERNION turn;
    crate->SetRotation(*D3DXQuaternionRotationAxis(&turn, &up, 0.4f));
    crate->SetPosition(Vec3(2, 3, 3));
    physics->AddObject(crate);
    Physic(crate)->Enable();
    ASSERT_NE(Physic(crate)->GetRigidBody(), nullptr);
    StepFrames(450);

    // The box of side 1.2 stands upright with its centre at half its height; the node's origin
    // is the crate's centre of mass, the middle of the box, where the crate was dropped (it
    // lands on a corner first and slides a little).
    const D3DXMATRIX frame = GeometryInWorld(*crate);
    EXPECT_NEAR(Row(frame, 3).z, 0.6f, 0.02f);
    EXPECT_NEAR(std::fabs(Row(frame, 2).z), 1.0f, 1e-3f);
    EXPECT_NEAR(crate->GetPosition().z, 0.6f, 0.02f);
    EXPECT_NEAR(crate->GetPosition().x, 2.0f, 0.25f);
    EXPECT_NEAR(crate->GetPosition().y, 3.0f, 0.25f);
    const Vec3 velocity = Physic(crate)->GetRigidBody()->GetVelocity();
    EXPECT_LT(Length(D3DXVECTOR3(velocity.x, velocity.y, velocity.z)), 0.05f);
}

}   // namespace
