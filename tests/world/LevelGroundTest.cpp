// The generated scenery of a level: the fog ring's tiles, the land carpet's tiles with their
// texture coordinates and shared material, and the ground quad handed to the physics.
#include "LevelTestSupport.h"

#include "Render/objects/PRenderObjectLoader.h"
#include "app/PEngine.h"
#include "core/PRandom.h"
#include "physics/PPhysics.h"
#include "support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Each test runs inside the build's game folder with a recording device and an engine that has
// only the material and loader services. The fixture restores the old folder afterwards.
class LevelGroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        previousDir = cwd;
        ASSERT_EQ(chdir(KORSAVIA_GAME_DIR), 0) << "the build's game folder holds the scenery models";
        // The device is installed before the engine is made and removed only after the engine is
        // gone, as TearDown does.
        device = InstallRecordingDevice();
        SPEngineDef def;
        def.services = kServiceMaterials | kServiceLoader;
        engine = std::make_unique<CPEngine>(def);
        loader = engine->Loader();
    }
    void TearDown() override
    {
        engine.reset();
        UninstallRecordingDevice(device);
        EXPECT_EQ(chdir(previousDir.c_str()), 0);
    }

    static CPRenderObject* Mesh(const CPPtr<CPGameObject>& node)
    {
        // This assumes the node's drawable is a CPRenderObject, which holds for the loader-built
        // tiles used here.
        return static_cast<CPRenderObject*>(node->GetDrawable().Get());
    }
    static Vec3 Placed(const CPPtr<CPGameObject>& node)
    {
        // The translation row of the world matrix is the node's placed centre.
        const D3DXMATRIX& w = node->GetWorldMatrix();
        return Vec3(w._41, w._42, w._43);
    }

    std::string           previousDir;
    CPRecordingDevice*    device = nullptr;
    std::unique_ptr<CPEngine> engine;          // the materials and the model loader
    CPRenderObjectLoader* loader = nullptr;
};

}   // namespace

TEST_F(LevelGroundTest, FogEdgesFollowTheWidth)
{
    // The expected edge tiles run from 25 - hw to hw - 25 in steps of 10. Width 60 gives -5 and 5,
    // width 50 gives only 0, and widths 40 and 30 give none.
    const struct { float width; std::vector<float> xs; } cases[] = {
        {50, {0}},
        {60, {-5, 5}},
        {40, {}},
        {30, {}},
    };
    for (const auto& c : cases) {
        CPLevel level;
        level.SetExtent(c.width, 40);        // depth 40: no edge tiles along y
        level.BuildFogBorder();
        const auto& tiles = level.GetStaticObjects();
        // The 4 corners come first, then one pair of tiles per x: the +y tile, then the -y tile.
        ASSERT_EQ(tiles.size(), 4 + 2 * c.xs.size()) << c.width;
        const float hw = c.width / 2;
        // At depth 40 the corners sit at y ±15, 5 inside the edges at ±20, and likewise 5 inside
        // hw on x.
        EXPECT_EQ(Placed(tiles[0]), Vec3(5 - hw, -15, 0.2f)) << "first corner";
        EXPECT_EQ(Placed(tiles[2]), Vec3(hw - 5, 15, 0.2f)) << "third corner";
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_EQ(Placed(tiles[4 + 2 * i]), Vec3(c.xs[i], 15, 0.2f)) << c.width;
            EXPECT_EQ(Placed(tiles[5 + 2 * i]), Vec3(c.xs[i], -15, 0.2f)) << c.width;
        }
    }

    CPLevel wide;
    wide.SetExtent(400, 400);
    wide.BuildFogBorder();
    const auto& tiles = wide.GetStaticObjects();
    // At 400 by 400 there are 36 tiles along each direction, on two sides each.
    ASSERT_EQ(tiles.size(), 4u + 4u * 36u);
    EXPECT_EQ(Placed(tiles[4]), Vec3(-175, 195, 0.2f));
    EXPECT_EQ(Placed(tiles[4 + 2 * 35]), Vec3(175, 195, 0.2f));
    // Index 76 comes right after the 72 tiles along x, so the y edges follow, +x before -x.
    EXPECT_EQ(Placed(tiles[4 + 72]), Vec3(195, -175, 0.2f)) << "then along y, the +x edge first";
    EXPECT_EQ(Placed(tiles[4 + 73]), Vec3(-195, -175, 0.2f));
    // The fog's inner half lets shots through; its outer half is the border's wall, 6 high.
    SPLevelQuery inner;
    inner.start = Vec3(-175, 180, 3);
    inner.direction = Vec3(0, 1, 0);
    // From y 180 a length of 14.5 reaches only y 194.5, short of the wall.
    inner.length = 14.5f;
    EXPECT_FALSE(tiles[4]->Pick(inner)) << "shots pass through the clear fog";
    SPLevelQuery outer = inner;
    outer.length = 30;
    ASSERT_TRUE(tiles[4]->Pick(outer)) << "the wall stops them";
    // The hit comes at length 15, at y 195, the tile's centre line.
    EXPECT_NEAR(outer.length, 15.0f, 1e-3f) << "5 units inside the edge";
    SPLevelQuery over = outer;
    // At z 6.5 the ray passes above the wall's height of 6.
    over.start.z = 6.5f;
    over.length = 30;
    EXPECT_FALSE(tiles[4]->Pick(over)) << "over the wall";
}

TEST_F(LevelGroundTest, FogTilesFaceOutOfTheLevel)
{
    // A tile's local -x is its outer side: its thick, high edge lies toward the level's edge.
    CPLevel level;
    level.SetExtent(60, 60);
    level.BuildFogBorder();
    // At 60 by 60 the edge tiles are x -5 (+y, -y) and x 5 (+y, -y), then y -5 (+x, -x) and y 5
    // (+x, -x). The first row of the world matrix is the tile's local x axis.
    const Vec3 outward[] = {{0, 1, 0}, {0, -1, 0}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
    const auto& tiles = level.GetStaticObjects();
    ASSERT_EQ(tiles.size(), 12u);
    for (size_t i = 0; i < 8; ++i) {
        const D3DXMATRIX& w = tiles[4 + i]->GetWorldMatrix();
        const Vec3 minusX(-w._11, -w._12, -w._13);
        EXPECT_NEAR(minusX.distance(outward[i]), 0.0f, 1e-5f) << "edge tile " << i;
    }
}

TEST_F(LevelGroundTest, LandTilesCarpetTheLevelUnderOneMaterial)
{
    SeedRand(7);
    bool shifts[4];
    for (bool& s : shifts)
        s = float(Rand()) / float(kRandMax) > 0.5f;

    CPPtr<CPGameObject> plain;
    loader->Load(plain, "land.rdf", 20);
    ASSERT_TRUE(plain);
    const std::vector<SPVertex> loaded = Mesh(plain)->GetSourceVertices();

    // Reseeding makes the level's draws match shifts.
    SeedRand(7);
    CPLevel level;
    level.SetExtent(400, 200);
    level.BuildLandTiles("demo");
    const auto& tiles = level.GetStaticObjects();
    // With 10-unit tiles, 400 by 200 gives 40 columns and 20 rows, which is 800 tiles, and the
    // parking grid has the same shape.
    ASSERT_EQ(tiles.size(), 800u);
    EXPECT_EQ(level.GetParkingGrid().GetColumns(), 40);
    EXPECT_EQ(level.GetParkingGrid().GetRows(), 20);
    // Centres sit 5 in from the corner and advance along x first.
    EXPECT_EQ(Placed(tiles.front()), Vec3(-195, -95, 0));
    EXPECT_EQ(Placed(tiles[1]), Vec3(-185, -95, 0)) << "row by row";
    EXPECT_EQ(Placed(tiles.back()), Vec3(195, 95, 0));

    const CPPtr<CPMaterial> material = Mesh(tiles.front())->GetMaterial();
    ASSERT_TRUE(material);
    for (const CPPtr<CPGameObject>& tile : tiles) {
        // Every tile points to one material object, not to copies of it.
        ASSERT_EQ(Mesh(tile)->GetMaterial(), material);
        ASSERT_FALSE(tile->IsStatic());
        ASSERT_EQ(Mesh(tile)->GetDrawMode(), 0);
        ASSERT_EQ(Mesh(tile)->GetDrawnVertices().size(), loaded.size());
        ASSERT_FALSE(tile->GetPhysicData());
    }

    // Colour coordinates once over the level: (0, 1) at (-hw, -hd), (1, 0) at (hw, hd); detail
    // coordinates shifted by the random draws, du first.
    const struct { size_t tile; float px, py, u, v; } corners[] = {
        {0, -5, -5, 0, 1}, {0, 5, 5, 10.0f / 400, 1 - 10.0f / 200}, {799, 5, 5, 1, 0}, {799, -5, -5, 390.0f / 400, 10.0f / 200},
    };
    for (const auto& c : corners) {
        const std::vector<SPVertex>& vertices = Mesh(tiles[c.tile])->GetSourceVertices();
        bool found = false;
        for (size_t i = 0; i < vertices.size(); ++i) {
            if (std::fabs(vertices[i].x - c.px) > 1e-4f || std::fabs(vertices[i].y - c.py) > 1e-4f)
                continue;
            found = true;
            EXPECT_NEAR(vertices[i].u, c.u, 1e-5f) << c.tile;
            EXPECT_NEAR(vertices[i].v, c.v, 1e-5f) << c.tile;
            // Only tile 0 is checked against the first two draws. loaded[i] assumes the tile keeps
            // the plain model's vertex order.
            if (c.tile == 0) {
                EXPECT_FLOAT_EQ(vertices[i].u2, loaded[i].u + (shifts[0] ? 0.5f : 0.0f));
                EXPECT_FLOAT_EQ(vertices[i].v2, loaded[i].v + (shifts[1] ? 0.5f : 0.0f));
            }
        }
        EXPECT_TRUE(found) << "a corner vertex of tile " << c.tile;
    }
    const std::vector<SPVertex>& second = Mesh(tiles[1])->GetSourceVertices();
    // Tile 1 takes the third and fourth draws.
    EXPECT_FLOAT_EQ(second[0].u2 - loaded[0].u, shifts[2] ? 0.5f : 0.0f) << "two draws a tile";
    EXPECT_FLOAT_EQ(second[0].v2 - loaded[0].v, shifts[3] ? 0.5f : 0.0f);
}

TEST_F(LevelGroundTest, TheGroundQuadBecomesThePhysicsTerrain)
{
    CPPhysics physics;
    CPLevel level;
    level.SetExtent(400, 200);
    CPPtr<CPGameObject> quad = level.BuildGroundQuad();
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->GetName(), "terrain");
    const std::vector<SPVertex>& vertices = Mesh(quad)->GetSourceVertices();
    ASSERT_EQ(vertices.size(), 4u);
    // The quad spans the whole extent: -hw is -200 and hd is 100.
    EXPECT_EQ(vertices[0].x, -200.0f);
    EXPECT_EQ(vertices[2].y, 100.0f);
    EXPECT_EQ(Mesh(quad)->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // The quad is handed to the physics, not listed among the level's drawn objects.
    EXPECT_TRUE(level.GetStaticObjects().empty()) << "not drawn by the level";

    quad.Reset();
    IPMMObject::DeleteReleasedObjects();           // the node goes; the physics keeps the mesh
    ASSERT_TRUE(physics.Init());
    // The physics, made before the quad was built, builds its world on Init with the quad's two
    // triangles as terrain.
    EXPECT_EQ(physics.GetWorld()->GetTerrainTriangleCount(), 2);
}
