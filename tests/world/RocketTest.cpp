// The rockets on a code-built level: the ballistic curve and where it lands, the trail, the
// guided rocket's wedge, target and turn, the query of each side, the 100-unit end and the
// "shot" report.
#include "ShotLevelFixture.h"

#include "script/PObjectText.h"
#include "world/shots/PRocket.h"
#include "world/shots/PSRocket.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Used for the lob's launch angle, which the direction's z carries in radians.
constexpr float kPi = 3.14159265f;

// model; side; speed; damage; explosion; trail; size 1; size 3; interval; look-ahead; sound
std::string RocketLine(const char* side, float speed, float interval = 0.05f, float lookAhead = 1.0f)
{
    char text[160];
    // %g prints the speed, interval and look-ahead compactly. The other fields stay fixed for
    // every prototype.
    std::snprintf(text, sizeof(text), "missing.rdf;%s;%g;60;boom;trail;0.5;2;%g;%g;none", side, speed, interval, lookAhead);
    return text;
}

void ExpectVec(const Vec3& a, const Vec3& b, const std::string& what, float tolerance = 1e-3f)
{
    // Each axis is compared on its own, so a failure names the component that is off.
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class RocketTest : public ShotLevelFixture {
protected:
    void SetUp() override
    {
        ShotLevelFixture::SetUp();
        Define("lob", "rocket", RocketLine("player", 20));
        Define("enemy_lob", "rocket", RocketLine("enemy", 20));
        Define("guided", "s_rocket", RocketLine("player", 20));
        Define("enemy_guided", "s_rocket", RocketLine("enemy", 20));
    }
    // Frames of the delta until no shot flies (or max); the frames run.
    int Run(int max, float delta = kFrame)
    {
        for (int frame = 1; frame <= max; ++frame) {
            Frame(delta);
            if (weapons->GetLiveShots().empty())
                return frame;
        }
        return max;
    }
    CPSRocket* Guided(const char* name, const Vec3& at, const Vec3& direction)
    {
        // Fire returns the spawned shot, and the prototypes used here are of the s_rocket kind.
        return static_cast<CPSRocket*>(Fire(name, at, direction));
    }
};

} // namespace

TEST_F(RocketTest, ALobbedRocketLandsWhereItsCurveComesDown)
{
    // Speed 20 at 45 degrees gives a horizontal speed of about 14.14. Over the flight time of 2 ×
    // 1.443 s that carries the rocket about 40.8 along x.
    Fire("lob", Vec3(0, 0, 3), Vec3(1, 0, kPi / 4), 33.0f);
    const int frames = Run(400);
    // The tolerance allows one frame either way.
    EXPECT_NEAR(frames * kFrame, 1.443f, kFrame) << "flight time runs at twice the frame time";
    const std::vector<SPSpawn> booms = SpawnsOf("boom");
    ASSERT_EQ(booms.size(), 1u);
    EXPECT_NEAR(booms[0].position.x, 40.8f, 0.5f);
    EXPECT_EQ(booms[0].position.z, 0.0f);
    EXPECT_EQ(booms[0].value, 33.0f) << "the launch value goes on to the explosion";
    ExpectVec(booms[0].direction, Vec3(1, 0, 0), "facing the heading");

    spawns.clear();                               // flat: under the muzzle at once
    // With elevation 0 the rocket is put at height 0 in its first frame and explodes there. By
    // then it has moved y 20 × 2 × kFrame.
    Fire("lob", Vec3(7, 5, 2), Vec3(0, 1, 0));
    EXPECT_EQ(Run(5), 1);
    ASSERT_EQ(SpawnsOf("boom").size(), 1u);
    ExpectVec(SpawnsOf("boom")[0].position, Vec3(7, 5 + 20 * 2 * kFrame, 0), "explodes once at height 0");

    spawns.clear();                               // no heading at all: along -y
    // x and y are both 0, so there is no heading; the rocket falls back to -Y.
    auto* upright = static_cast<CPRocket*>(Fire("lob", Vec3(0, 0, 0), Vec3(0, 0, 1)));
    ExpectVec(upright->GetDirection(), Vec3(0, -1, 0), "the heading of a launch straight up");
    Run(400);
    EXPECT_EQ(SpawnsOf("boom").size(), 1u);
}

TEST_F(RocketTest, TheTrailFollowsTheFlightTime)
{
    auto* lob = static_cast<CPRocket*>(Fire("lob", Vec3(0, 0, 0), Vec3(1, 0, kPi / 4)));
    // The interval is 0.05, so 0.2 s of flight leaves four particles, at curve times 0, 0.05, 0.1
    // and 0.15.
    Frame(0.1f);                                  // 0.2 s of flight time
    std::vector<Vec3> trail = TrailPositions();
    ASSERT_EQ(trail.size(), 4u);
    for (size_t i = 0; i < trail.size(); ++i)
        ExpectVec(trail[i], lob->CurvePoint(0.05f * float(i)), "a particle on the curve");
    particles->ClearParticles();
    weapons->ClearShots();

    // The guided rocket: its first particle at the launch point, even for a used instance.
    Guided("guided", Vec3(150, 150, 1), Vec3(1, 0, 0));
    // The first guided rocket is left to finish, so the next Guided call can take an instance that
    // has already flown.
    Run(200, 0.1f);
    particles->ClearParticles();
    Guided("guided", Vec3(-150, -150, 1), Vec3(0, 1, 0));
    Frame(0.1f);
    trail = TrailPositions();
    ASSERT_EQ(trail.size(), 4u);
    for (size_t i = 0; i < trail.size(); ++i)
        ExpectVec(trail[i], Vec3(-150, -150 + 2.0f * 0.25f * float(i), 1), "spread over the frame's stretch");
    particles->ClearParticles();
    weapons->ClearShots();

    // No trail: an interval of 0 and the prototype "srocket3".
    Define("no_trail", "s_rocket", RocketLine("player", 20, 0.0f));
    Define("srocket3", "s_rocket", RocketLine("enemy", 20));
    Define("flat_lob", "rocket", RocketLine("player", 20, -1.0f));
    Guided("no_trail", Vec3(150, 150, 1), Vec3(1, 0, 0));
    Guided("srocket3", Vec3(150, -150, 1), Vec3(1, 0, 0));
    Fire("flat_lob", Vec3(-150, 150, 0), Vec3(1, 0, 1.0f));
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(TrailPositions().empty());
}

TEST_F(RocketTest, AGuidedRocketPicksTheNearestInItsWedgeAndKeepsItsTarget)
{
    // The rocket at (100, 0) flies along +y: the wedge holds what lies within 45 degrees of it.
    const CPPtr<CPGameObject> ahead = Enemy("ahead", Vec3(100, 40, 1));
    // The distance is about 31.6 and the angle from +Y about 18 degrees: nearer than "ahead" at
    // 40, and inside the wedge.
    const CPPtr<CPGameObject> nearest = Enemy("nearest", Vec3(110, 30, 1));
    const CPPtr<CPGameObject> behind = Enemy("behind", Vec3(100, -20, 1));
    // The -1.0f argument gives this enemy no physic data. At about 5 degrees off +Y it is inside
    // the wedge.
    const CPPtr<CPGameObject> noPhysics = Enemy("no_physics", Vec3(95, 60, 1), -1.0f);
    CPSRocket* rocket = Guided("guided", Vec3(100, 0, 1), Vec3(0, 1, 0));
    Frame();
    EXPECT_EQ(rocket->GetTarget().Get(), nearest.Get());
    EXPECT_NEAR(Velocity(ahead).z, CPSRocket::kLift / BodyMass(ahead), 1e-3f) << "every candidate scanned is lifted";
    EXPECT_GT(Velocity(nearest).z, 0.0f);
    EXPECT_EQ(Velocity(behind).z, 0.0f) << "outside the wedge";

    // This enemy is added after the target, at about 10 units, so the scan stops at the target
    // before it gets here.
    const CPPtr<CPGameObject> nearer = Enemy("nearer", Vec3(101, 10, 1));   // after the target
    Frame();
    EXPECT_EQ(rocket->GetTarget().Get(), nearest.Get()) << "meeting the current target ends the scan";
    EXPECT_EQ(Velocity(nearer).z, 0.0f) << "not scanned";

    level->RemoveEnemyObject(ahead);
    level->RemoveEnemyObject(nearest);
    level->RemoveEnemyObject(nearer);
    Frame();
    EXPECT_EQ(rocket->GetTarget().Get(), noPhysics.Get()) << "without physic data: no lift, still a target";
    level->RemoveEnemyObject(noPhysics);
    Frame();
    // "behind" is the only enemy left, and it lies outside the wedge.
    EXPECT_EQ(rocket->GetTarget().Get(), nullptr) << "nothing left in the wedge";
}

TEST_F(RocketTest, AGuidedRocketTurnsAtMostThreeAndAHalfRadiansASecond)
{
    // At about 44 degrees from the rocket's heading, the enemy is just inside the wedge.
    Enemy("side", Vec3(110, 10.5f, 1));
    CPSRocket* rocket = Guided("guided", Vec3(100, 0, 1), Vec3(0, 1, 0));
    Frame(0.1f);
    // 3.5 rad/s × 0.1 s = 0.35 rad, turned from +Y toward +X.
    ExpectVec(rocket->GetDirection(), Vec3(std::sin(0.35f), std::cos(0.35f), 0), "0.35 rad toward the target");
    CPSRocket* enemyRocket = Guided("enemy_guided", Vec3(100, 0, 1), Vec3(0, 1, 0));
    Frame(0.1f);
    EXPECT_EQ(enemyRocket->GetTarget().Get(), nullptr) << "an enemy's rocket never takes a target";
    ExpectVec(enemyRocket->GetDirection(), Vec3(0, 1, 0), "and flies straight");
}

TEST_F(RocketTest, EachKindAndSideAsksTheLevelItsOwnWay)
{
    const CPPtr<CPGameObject> enemy = Enemy("enemy", Vec3(0, -10, 1));
    const struct {
        const char* shot;
        Vec3        start, direction;
        const char* hits;        // "" when it flies on
    } cases[] = {
        {"lob", {-5, 0, 0}, {1, 0, 0.3f}, ""},              // over the car: never the car
        {"enemy_lob", {-5, 0, 0}, {1, 0, 0.3f}, "PLAYER"},
        {"lob", {-5, -10, 0}, {1, 0, 0.3f}, "enemy"},
        {"enemy_lob", {-5, -10, 0}, {1, 0, 0.3f}, ""},      // through the enemies
        {"guided", {-5, 0, 1}, {1, 0, 0}, ""},
        {"enemy_guided", {-5, 0, 1}, {1, 0, 0}, "PLAYER"},
        {"enemy_guided", {-5, -10, 1}, {1, 0, 0}, "enemy"},
        {"guided", {-5, -10, 1}, {1, 0, 0}, "enemy"},
    };
    for (const auto& c : cases) {
        spawns.clear();
        Fire(c.shot, c.start, c.direction);
        // At most 20 frames, or until the rocket is gone.
        for (int frame = 0; frame < 20 && !weapons->GetLiveShots().empty(); ++frame)
            Frame();
        const bool exploded = !SpawnsOf("boom").empty();
        const std::vector<std::string> carShots = Commands(CPPtr<CPGameObject>(car.Get()));
        const std::vector<std::string> enemyShots = Commands(enemy);
        // The car is checked first, so a case that hits both counts as PLAYER.
        const std::string hit = !carShots.empty() ? "PLAYER" : (!enemyShots.empty() ? "enemy" : "");
        EXPECT_EQ(hit, c.hits) << c.shot << " from x " << c.start.x << ", y " << c.start.y;
        // A case that expects a hit must also have exploded.
        if (*c.hits) {
            EXPECT_TRUE(exploded) << c.shot;
        }
        // Clearing the shots keeps a rocket still flying from carrying over into the next case.
        weapons->ClearShots();
    }
}

TEST_F(RocketTest, AHitIsReportedAsShotWithHandlesAndDamageOnlyToAReceiver)
{
    const CPPtr<CPGameObject> crate = Crate("crate", Vec3(0, 10, 1));
    CPPtr<CPGameObject> lid = BoxNode("lid", Vec3(0, 0, 1.5f), Vec3(1, 1, 0.5f));
    // The child is added before the crate moves, so UpdateMatrices also puts the lid at world z 2
    // + 1.5 = 3.5, the rocket's height.
    crate->AddChild(lid);                          // the node hit; the crate owns it
    crate->SetPosition(Vec3(0, 10, 2));
    crate->UpdateMatrices();
    Guided("guided", Vec3(0, 5, 3.5f), Vec3(0, 1, 0));
    Run(20);
    // The report names the owner, then the node hit, then the line's damage of 60.
    EXPECT_EQ(Commands(crate), std::vector<std::string>{"shot " + ObjectToText(crate.Get()) + "," +
                                                        ObjectToText(lid.Get()) + ",60.000000"});
    ASSERT_EQ(SpawnsOf("boom").size(), 1u);
    EXPECT_NEAR(SpawnsOf("boom")[0].position.y, 9.0f, 1e-3f) << "at the query's end point";

    spawns.clear();                                // an owner without receiver: no command
    const CPPtr<CPGameObject> mute = Crate("mute", Vec3(20, 10, 1));
    // A null script leaves the crate with no receiver, so the rocket sends no command.
    mute->SetOwner(CPPtr<CPLuaScript>());
    Guided("guided", Vec3(20, 5, 1), Vec3(0, 1, 0));
    Run(20);
    EXPECT_EQ(SpawnsOf("boom").size(), 1u) << "the explosion still comes";
    EXPECT_TRUE(Entity(mute)->hits.empty()) << "the rocket leaves the damage to its explosion";
}

TEST_F(RocketTest, AGuidedRocketEndsAfterAHundredUnitsWithoutReport)
{
    Define("fast", "s_rocket", RocketLine("player", 64, 0.05f, 0.0f));
    Guided("fast", Vec3(-150, 150, 1), Vec3(1, 0, 0));
    // At one unit per frame, frame 101 is the first that passes 100 units, and the explosion is at
    // -150 + 101 = -49.
    EXPECT_EQ(Run(200), 101);
    ASSERT_EQ(SpawnsOf("boom").size(), 1u);
    ExpectVec(SpawnsOf("boom")[0].position, Vec3(-49, 150, 1), "at the head");

    spawns.clear();                               // a hit in the frame that passes 100
    // The wall's face lies at y -49.5, within the frame that passes 100 units.
    const CPPtr<CPGameObject> wall = Scenery("wall", Vec3(-150, -150 + 101.5f, 1), Vec3(5, 1, 5));
    BuildTree();
    Guided("fast", Vec3(-150, -150, 1), Vec3(0, 1, 0));
    EXPECT_EQ(Run(200), 101);
    ASSERT_EQ(SpawnsOf("boom").size(), 1u);
    ExpectVec(SpawnsOf("boom")[0].position, Vec3(-150, -49.5f, 1), "at the head, where it hit");
    EXPECT_TRUE(Commands(wall).empty()) << "no report";
}

TEST_F(RocketTest, WithoutALevelARocketFinishesAtOnce)
{
    Fire("lob", Vec3(0, 0, 0), Vec3(1, 0, 0.5f));
    Guided("guided", Vec3(0, 0, 1), Vec3(1, 0, 0));
    // Without a level both rockets end on the next frame, and neither explodes.
    level.reset();
    Frame();
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_TRUE(spawns.empty()) << "nothing explodes";
}
