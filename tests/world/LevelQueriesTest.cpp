// The level's queries on one fixture level: static objects in the tree, moving objects awake
// and parked, enemies and the player's car.
#include "LevelTestSupport.h"

#include "world/level/PLevelBranch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Names_t = std::vector<std::string>;

// Every test starts from one hand-built level with the car at the origin, rather than a loaded
// file.
class LevelQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The extent is 400 x 400.
        level.SetExtent(400, 400);
        // Along y = 20 east of the car: a moving barrel, a rock of the tree, an enemy.
        level.AddStaticObject(BoxNode("rock", Vec3(30, 20, 0)));
        // Each box node reaches 1 unit from its centre. A segment from x = 0 meets the barrel at
        // 19.
        level.AddActiveObject(BoxNode("barrel", Vec3(20, 20, 0)));
        level.AddEnemyObject(BoxNode("enemy", Vec3(40, 20, 0)));
        // Parked near the car.
        level.ParkObject(BoxNode("crate", Vec3(-20, -20, 0)));
        // 100 units beside the car: a tree object and an enemy on one line.
        level.AddStaticObject(BoxNode("far rock", Vec3(10, 100, 0)));
        level.AddEnemyObject(BoxNode("far enemy", Vec3(-10, 100, 0)));
        // About 200 units from the car, everything at once.
        level.AddStaticObject(BoxNode("tower", Vec3(150, 150, 0)));
        level.AddActiveObject(BoxNode("stray barrel", Vec3(150, 140, 0)));
        level.ParkObject(BoxNode("stray crate", Vec3(140, 150, 0)));
        level.AddEnemyObject(BoxNode("stray enemy", Vec3(155, 150, 0)));
        // The tree is built once every static object has been added.
        level.BuildTree();

        // The car's box also reaches 1 unit: a ray from x = -10 meets it at 9, that is at x = -1.
        car = new CPPlayer();
        car->SetBoundingObb(LevelBox(Vec3(), Vec3(1, 1, 1)));
        car->GetCollisionBoxes().push_back(LevelBox(Vec3(), Vec3(1, 1, 1)));
        // The gun sits 3 units above the car with half-size 0.5, so the ray at z = 3 meets it at
        // 9.5, which is x = -0.5.
        gun = BoxNode("gun", Vec3(0, 0, 3), Vec3(0.5f, 0.5f, 0.5f));
        car->AddChild(gun);
        car->UpdateMatrices();
        level.SetPlayer(car);
    }

    // Builds a query from a start, a unit direction and a length. The crossing calls shorten the
    // length to the hit distance.
    static SPLevelQuery Segment(const Vec3& start, const Vec3& direction, float length)
    {
        SPLevelQuery q;
        q.start = start;
        q.direction = direction;
        q.length = length;
        return q;
    }
    // Returns the names in the order the level reports them.
    Names_t InRadius(const Vec3& centre, float radius)
    {
        CPObjectList found;
        level.GetObjectsInRadius(&centre, radius, &found);
        return Names(found);
    }

    CPLevel level;
    CPPtr<CPPlayer> car;
    CPPtr<CPGameObject> gun;
};

// kSegment calls CrossSegment. The two ray kinds call CrossRay, passing true only for
// kRayWithEnemies.
enum Kind { kSegment, kRay, kRayWithEnemies };

}   // namespace

// Each case checks the hit flag, the object met and the distance.
TEST_F(LevelQueriesTest, TheNearestHitWinsAcrossTheLists)
{
    const Vec3 east(1, 0, 0), west(-1, 0, 0);
    const struct {
        const char* what;
        Kind kind;
        Vec3 start, direction;
        float length;
        const char* hit;             // null: nothing
        float distance;
    } cases[] = {
        {"moving object before the tree", kSegment, {0, 20, 0}, east, 100, "barrel", 19},
        {"tree before the enemy", kSegment, {25, 20, 0}, east, 100, "rock", 4},
        {"enemy before the tree", kSegment, {35, 20, 0}, east, 100, "enemy", 4},
        {"the ray skips enemies unless asked", kRay, {35, 20, 0}, east, 100, nullptr, 100},
        {"the ray with enemies", kRayWithEnemies, {35, 20, 0}, east, 100, "enemy", 4},
        {"a shot across the car misses it", kSegment, {-10, 0, 0}, east, 20, nullptr, 20},
        {"a ray across the car finds it", kRay, {-10, 0, 0}, east, 20, "PLAYER", 9},
        {"a ray meets the car's gun", kRay, {-10, 0, 3}, east, 20, "gun", 9.5f},
        {"100 beside the car: no enemy, the tree", kRayWithEnemies, {-30, 100, 0}, east, 60, "far rock", 39},
        {"100 beside the car, the other way", kSegment, {30, 100, 0}, west, 60, "far rock", 19},
        {"too short to reach", kSegment, {0, 20, 0}, east, 18.5f, nullptr, 18.5f},
    };
    // Whether it hits or misses, endPoint must equal start + direction * length.
    for (const auto& c : cases) {
        SPLevelQuery q = Segment(c.start, c.direction, c.length);
        const bool hit = c.kind == kSegment ? level.CrossSegment(q) : level.CrossRay(q, c.kind == kRayWithEnemies);
        EXPECT_EQ(hit, c.hit != nullptr) << c.what;
        // The hit object's name is compared only for cases that expect a hit.
        if (c.hit && q.hitObject) {
            EXPECT_EQ(q.hitObject->GetName(), c.hit) << c.what;
        }
        EXPECT_NEAR(q.length, c.distance, 1e-3f) << c.what;
        const Vec3 end = c.start + c.direction * q.length;
        EXPECT_NEAR(q.endPoint.distance(end), 0.0f, 1e-4f) << c.what;
    }
}

// The ray at z = 3 meets the gun, a child of the car.
TEST_F(LevelQueriesTest, AHitOnAPartReportsItsOwnerAndAnIgnoredNodeHidesItsChildren)
{
    SPLevelQuery q = Segment(Vec3(-10, 0, 3), Vec3(1, 0, 0), 20);
    ASSERT_TRUE(level.CrossRay(q, true));
    EXPECT_EQ(q.hitObject, gun);
    EXPECT_EQ(q.hitOwner.Get(), car.Get()) << "the topmost node when none has an owner";

    SPLevelQuery ignored = Segment(Vec3(-10, 0, 3), Vec3(1, 0, 0), 20);
    // Ignoring the car also ignores its gun, so the ray that met the gun now meets nothing.
    ignored.ignored = car;
    EXPECT_FALSE(level.CrossRay(ignored, true));
    EXPECT_FALSE(ignored.hitObject);
}

// Whatever the query held before is kept when both calls miss.
TEST_F(LevelQueriesTest, AMissKeepsTheLengthAndTheHitFields)
{
    SPLevelQuery q = Segment(Vec3(0, -50, 0), Vec3(0, -1, 0), 30);
    CPPtr<CPGameObject> earlier = BoxNode("earlier", Vec3());
    q.hitObject = earlier;
    q.hitOwner = earlier;
    q.hitPlane = D3DXPLANE(1, 2, 3, 4);
    EXPECT_FALSE(level.CrossSegment(q));
    EXPECT_FALSE(level.CrossRay(q, true));
    EXPECT_EQ(q.length, 30.0f);
    EXPECT_EQ(q.hitObject, earlier);
    EXPECT_EQ(q.hitOwner, earlier);
    EXPECT_EQ(q.hitPlane.d, 4.0f);
    // From (0, -50, 0), going 30 along -y ends at (0, -80, 0).
    EXPECT_EQ(q.endPoint, Vec3(0, -80, 0));
}

TEST_F(LevelQueriesTest, RadiusResultsComeInOrderEachOnce)
{
    // Results come grouped: tree, car, awake, parked, enemies. In the third case the car's centre
    // is 150 x sqrt 2, about 212.13, from (-150, -150); its corner at (-1, -1) is about 210.7,
    // within 212. The crate is about 183.8 away.
    const struct { const char* what; Vec3 centre; float radius; Names_t found; } cases[] = {
        {"tree, car, awake, parked, enemies", {0, 0, 0}, 50, {"rock", "PLAYER", "barrel", "crate", "enemy"}},
        {"200 from the car: tree and enemies only", {150, 150, 0}, 20, {"tower", "stray enemy"}},
        {"the car and the parked crate from afar", {-150, -150, 0}, 212, {"PLAYER", "crate"}},
        {"nothing", {-150, -150, 0}, 5, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InRadius(c.centre, c.radius), c.found) << c.what;
    }

    // A radius of 1000 from the origin covers every object added in SetUp.
    Names_t all = InRadius(Vec3(), 1000);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << "each object once";
    EXPECT_EQ(std::count(all.begin(), all.end(), "stray crate"), 0) << "parked outside the car's window";
    EXPECT_EQ(all.size(), 10u) << "3 in the tree, the car, 2 awake, 1 parked near, 3 enemies";
}

// A separate empty level holds only the six enemies.
TEST_F(LevelQueriesTest, TheWedgeIsStrictOnBothLines)
{
    CPLevel wedge;
    const struct { const char* name; Vec3 at; } enemies[] = {
        {"inside", {-5, 5, 0}}, {"on line 1", {-5, 0, 0}}, {"on line 2", {0, 5, 0}},
        {"outside 2", {5, 5, 0}}, {"outside 1", {-5, -5, 0}}, {"inside, high", {-1, 1, 50}},
    };
    for (const auto& e : enemies)
        wedge.AddEnemyObject(BoxNode(e.name, e.at));
    const float line1[3] = {0, 1, 0};      // y > 0
    const float line2[3] = {1, 0, 0};      // x < 0
    CPObjectList found;
    // Enemies on either line are left out. Height plays no part: the one at z = 50 is inside.
    wedge.GetObjectsBetweenPlanes(line1, line2, &found);
    EXPECT_EQ(Names(found), (Names_t{"inside", "inside, high"}));
}

TEST_F(LevelQueriesTest, ALevelWithoutACarAnswersFromTheTreeAlone)
{
    // Clears the player, so the level has no car.
    level.SetPlayer(CPPtr<CPPlayer>());
    SPLevelQuery q = Segment(Vec3(0, 20, 0), Vec3(1, 0, 0), 100);
    // With no car, the ray from x = 0 passes the barrel at 20 and meets the rock at 30.
    ASSERT_TRUE(level.CrossRay(q, true));
    EXPECT_EQ(q.hitObject->GetName(), "rock");
    SPLevelQuery s = Segment(Vec3(35, 20, 0), Vec3(1, 0, 0), 100);
    // With no car, the segment from 35 finds no enemy.
    EXPECT_FALSE(level.CrossSegment(s));
    EXPECT_EQ(InRadius(Vec3(), 50), (Names_t{"rock"}));
}

// Only mesh nodes with collision on give boxes.
TEST_F(LevelQueriesTest, CollectsTheBoxesOfTheTreesColliders)
{
    std::vector<CPObb> boxes;
    level.CollectBoxes(&boxes);
    EXPECT_TRUE(boxes.empty()) << "box nodes are groups: in neither of the tree's lists";

    CPLevel meshes;
    CPPtr<CPMaterial> material = KeyMaterial(20);
    // Each mesh reaches 1 unit: boxes[0] starts at x = -6 from the mesh at -5, and boxes[1] at x =
    // 4 from the mesh at 5.
    meshes.AddStaticObject(MeshNode("moving", Vec3(5, 0, 0), material, false));
    meshes.AddStaticObject(MeshNode("static", Vec3(-5, 0, 0), material));
    CPPtr<CPGameObject> ghost = MeshNode("ghost", Vec3(0, 9, 0), material);
    ghost->SetCollision(false);
    meshes.AddStaticObject(ghost);
    meshes.BuildTree();
    meshes.CollectBoxes(&boxes);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].GetWorldMin().x, -6.0f, 1e-4f) << "static meshes first";
    EXPECT_NEAR(boxes[1].GetWorldMin().x, 4.0f, 1e-4f);
}

// The sphere skips the columns of the car's window where nothing is parked: a column emptied by
// waking its crate and parked in again is asked again.
TEST_F(LevelQueriesTest, ParkedObjectsAreFoundAfterTheirColumnEmptiedAndFilledAgain)
{
    // The crate at (-20, -20) is near the car, so the update wakes it.
    level.UpdateActiveArea();                                     // the crate wakes
    EXPECT_EQ(InRadius(Vec3(-20, -20, 0), 3), Names_t({"crate"})) << "awake now";
    // The second crate is parked in the column the woken crate left empty.
    level.ParkObject(BoxNode("second crate", Vec3(-18, -25, 0))); // the crate's column
    EXPECT_EQ(InRadius(Vec3(-18, -25, 0), 3), Names_t({"second crate"}));
    // After the grid lets go, none of its parked objects are found.
    level.FreeParkingGrid();
    EXPECT_EQ(InRadius(Vec3(-18, -25, 0), 3), Names_t({})) << "the grid let go";
    level.ParkObject(BoxNode("third crate", Vec3(-18, -25, 0)));
    EXPECT_EQ(InRadius(Vec3(-18, -25, 0), 3), Names_t({"third crate"}));
}
