// The level object: one current level, its defaults, the enemy list, the parking grid and the
// order in which it lets go of what it holds.
#include "LevelRunFixture.h"
#include "LevelTestSupport.h"

#include "Render/cameras/PCurrentCamera.h"
#include "physics/PPlayerCar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Function-local static, so the log exists before its first use. Counted and LogWatchedReleases
// both append to it, and LetsGoOfWhatItHoldsInOrder compares the order of its tags.
std::vector<std::string>& ReleaseLog()
{
    static std::vector<std::string> log;
    return log;
}

// Objects the test cannot wrap, in the order they are expected to go, each logged once it is
// found released.
std::vector<std::pair<std::string, const IPMMObject*>>& Watched()
{
    static std::vector<std::pair<std::string, const IPMMObject*>> watched;
    return watched;
}

// Appends the name of each watched object that reports IsReleased, then drops it from the list, so
// each object is logged once. It runs only from a Counted release, so a watched object appears
// just before the tag of the first marker whose last release finds it already released.
void LogWatchedReleases()
{
    auto& watched = Watched();
    for (auto it = watched.begin(); it != watched.end();) {
        if (it->second->IsReleased()) {
            ReleaseLog().push_back(it->first);
            // erase hands back the next element, so the iterator moves on only in the else branch.
            it = watched.erase(it);
        } else {
            ++it;
        }
    }
}

// Logs its tag at every release that drops the last reference.
template <class Base>
class Counted : public Base {
public:
    template <class... Args>
    explicit Counted(std::string tag, Args&&... args) : Base(std::forward<Args>(args)...), m_tag(std::move(tag)) {}
    void Release() override
    {
        // A count of one means this call drops the last reference. The watched objects are scanned
        // first so that anything already let go is logged ahead of this marker.
        if (this->GetRefCount() == 1) {
            LogWatchedReleases();
            ReleaseLog().push_back(m_tag);
        }
        // The base release comes after the logging because it may free this object along with
        // m_tag.
        Base::Release();
    }

private:
    std::string m_tag;
};

class LevelReleaseTest : public LevelRunFixture {
protected:
    void TearDown() override
    {
        // Watched holds raw pointers into the level just deleted, so it is emptied before the
        // fixture tears down and before the next test.
        Watched().clear();
        LevelRunFixture::TearDown();
    }
    static void Watch(const char* name, const IPMMObject* object)
    {
        // ASSERT_TRUE inside a void helper returns from Watch only; the test itself carries on
        // with the fatal failure recorded.
        ASSERT_TRUE(object) << name;
        Watched().emplace_back(name, object);
    }
};

}   // namespace

TEST(Level, OneLevelIsCurrentAndAnOlderOneNeverClearsANewer)
{
    EXPECT_EQ(CPLevel::GetInstance(), nullptr);
    auto* older = new CPLevel;
    EXPECT_EQ(CPLevel::GetInstance(), older);
    // A new level defaults to 10 by 10 and has no camera.
    EXPECT_EQ(older->GetWidth(), 10.0f);
    EXPECT_EQ(older->GetDepth(), 10.0f);
    EXPECT_EQ(older->GetClassName(), "CPLevel");
    EXPECT_FALSE(older->GetCamera());
    auto* newer = new CPLevel;
    EXPECT_EQ(CPLevel::GetInstance(), newer);
    // Deleting the older level leaves GetInstance on the newer one.
    delete older;
    EXPECT_EQ(CPLevel::GetInstance(), newer) << "the newer level keeps its place";
    delete newer;
    EXPECT_EQ(CPLevel::GetInstance(), nullptr);
}

TEST(Level, BacksThePhysicsViewOfThePlayersCar)
{
    EXPECT_FALSE(GetPlayerCar());
    {
        CPLevel level;
        EXPECT_FALSE(GetPlayerCar()) << "a level without a car";
        CPPtr<CPPlayer> car = new CPPlayer();
        level.SetPlayer(car);
        // GetPlayerCar hands back the same car as the level's player, and after the level's scope
        // ends it is empty again.
        EXPECT_EQ(GetPlayerCar().Get(), car.Get());
    }
    EXPECT_FALSE(GetPlayerCar()) << "no level, no car";
    IPMMObject::DeleteReleasedObjects();
}

TEST(Level, CameraAndEnemyList)
{
    CPLevel level;
    level.CreateCamera();
    CPPtr<CPCamera> camera = level.GetCamera();
    ASSERT_TRUE(camera);
    // One reference is held by the level and one by the local CPPtr; a second CreateCamera keeps
    // the same camera.
    EXPECT_EQ(camera->GetRefCount(), 2) << "the level's and ours";
    level.CreateCamera();
    EXPECT_EQ(level.GetCamera(), camera) << "made once";

    CPPtr<CPGameObject> a = BoxNode("a", Vec3()), b = BoxNode("b", Vec3());
    level.AddEnemyObject(a);
    level.AddEnemyObject(b);
    // a is added twice, and the single RemoveEnemyObject below drops both entries. A second
    // removal of an absent object changes nothing.
    level.AddEnemyObject(a);
    level.RemoveEnemyObject(a);
    EXPECT_EQ(Names(level.GetEnemyObjects()), (std::vector<std::string>{"b"})) << "every entry of it";
    level.RemoveEnemyObject(a);
    EXPECT_EQ(level.GetEnemyObjects().size(), 1u);
    SetCurrentCamera(CPPtr<CPPerspectiveCamera>());
}

TEST(Level, ParksObjectsByTheirCell)
{
    CPLevel level;
    // A 400 by 200 extent gives cells of 10 units, 40 columns by 20 rows, centred on the origin.
    level.SetExtent(400, 200);
    ASSERT_EQ(level.GetParkingGrid().GetColumns(), 40);
    ASSERT_EQ(level.GetParkingGrid().GetRows(), 20);
    // Cell is column * rows + row. For example, (-189.5, -95) is column 1, row 0, giving 20, and
    // (199.9, 99.9) gives 39 * 20 + 19 = 799. The high edges are outside, but points up to one
    // cell past the low edges, such as -200.5 or -100.5, still count as the first column or row,
    // while -211 is outside.
    const struct { float x, y; int cell; } cases[] = {
        {-200, -100, 0},            {-195, -95, 0},         {-189.5f, -95, 20},
        {-195, -85, 1},             {199.9f, 99.9f, 799},   {200, 0, -1},
        {0, 100, -1},               {-200.5f, 0, 10},       {-211, 0, -1},
        {5, -100.5f, 20 * 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(level.GetParkingGrid().GetCell(c.x, c.y), c.cell) << c.x << ", " << c.y;

    // Part cells are dropped (55 gives 5 columns, 39.9 gives 3 rows). A negative or NaN width
    // gives no columns and cell -1, and huge extents are capped at 50.
    const struct { float width, depth; int columns, rows; } sizes[] = {
        {55, 39.9f, 5, 3}, {-10, 20, 0, 2}, {std::nanf(""), 20, 0, 2}, {1e9f, 1e30f, 50, 50},
    };
    for (const auto& s : sizes) {
        CPLevel sized;
        sized.SetExtent(s.width, s.depth);
        EXPECT_EQ(sized.GetParkingGrid().GetColumns(), s.columns) << s.width;
        EXPECT_EQ(sized.GetParkingGrid().GetRows(), s.rows) << s.depth;
        // The expected cell of the origin is the middle one, for example (40 / 2) * 20 + 20 / 2 =
        // 410.
        EXPECT_EQ(sized.GetParkingGrid().GetCell(0, 0), s.columns ? (s.columns / 2) * s.rows + s.rows / 2 : -1) << s.width;
    }

    // Both boxes lie in cell 0 and keep their parking order. The one at y = 500 is outside, so the
    // level takes no reference to it.
    CPPtr<CPGameObject> first = BoxNode("first", Vec3(-195, -95, 0)), second = BoxNode("second", Vec3(-191, -91, 0));
    CPPtr<CPGameObject> outside = BoxNode("outside", Vec3(0, 500, 0));
    level.ParkObject(first);
    level.ParkObject(second);
    level.ParkObject(outside);
    EXPECT_EQ(Names(level.GetParkingGrid().GetParked(0)), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(outside->GetRefCount(), 1) << "not parked";
    level.FreeParkingGrid();
    EXPECT_TRUE(level.GetParkingGrid().GetParked(0).empty());
}

// The level's own operations take the markers (the car, an enemy, an awake and a parked object);
// what the load makes (the camera, the tree, the level model, the shown checkpoint) is seen let
// go between the markers around it.
TEST_F(LevelReleaseTest, LetsGoOfWhatItHoldsInOrder)
{
    SPLevelSource source = Plain();
    source.Add("chk1_a", 30.0f, 0.0f, 0.0f);
    WriteLevel("release", source);
    CPLevel* level = Load("release");
    level->ShowNextCheckpoint();
    Watch("camera", level->GetCamera().Get());
    Watch("root", level->GetRootBranch().Get());
    Watch("model", level->GetLevelModel().Get());
    Watch("current", level->GetCurrentCheckpoint().Get());
    // After the temporary CPPtr goes, each marker is held only by the level, so the level's own
    // release is the last one and logs the tag.
    level->SetPlayer(CPPtr<CPPlayer>(new Counted<CPPlayer>("player")));
    level->AddEnemyObject(CPPtr<CPGameObject>(new Counted<CPGameObject>("enemy", "enemy")));
    level->AddActiveObject(CPPtr<CPGameObject>(new Counted<CPGameObject>("active", "active")));
    level->ParkObject(CPPtr<CPGameObject>(new Counted<CPGameObject>("parked", "parked")));
    // Clearing the log here leaves only what DeleteLevel lets go of.
    ReleaseLog().clear();
    CPLevel::DeleteLevel();
    EXPECT_EQ(ReleaseLog(), (std::vector<std::string>{"player", "camera", "enemy", "active", "root", "model",
                                                      "current", "parked"}));
}
