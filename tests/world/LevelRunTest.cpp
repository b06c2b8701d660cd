// The running level: the timer, checkpoints, the active area, heading and listener, the start's
// kernel order and commands, and every order of start, stop and delete the scripts may choose.
#include "LevelRunFixture.h"

#include <cmath>
#include <functional>

namespace {

using LevelRunTest = LevelRunFixture;

// Looks only in the grid cell of the object's current x and y, and compares by pointer.
bool Parked(const CPLevel& level, const CPGameObject* object)
{
    const Vec3& p = object->GetPosition();
    const CPParkingGrid& grid = level.GetParkingGrid();
    for (const auto& o : grid.GetParked(grid.GetCell(p.x, p.y)))
        if (o.Get() == object)
            return true;
    return false;
}

// Keeps GetActiveObjects' order, so the tests compare the order as well as the places.
std::vector<Vec3> ActivePositions(const CPLevel& level)
{
    std::vector<Vec3> out;
    for (const auto& o : level.GetActiveObjects())
        out.push_back(o->GetPosition());
    return out;
}

}   // namespace

TEST_F(LevelRunTest, TheTimerFailsTheLevelOnce)
{
    WriteLevel("timer", Plain());
    CPLevel* level = Load("timer");
    ASSERT_TRUE(level->Start());
    EXPECT_EQ(level->GetTimeLeft(), 600.0f);
    level->SetTimeLeft(0.5f);
    // A one-second frame against 0.5 s left: the first Update must read exactly 0, so the clock is
    // clamped, not left at -0.5.
    g_frameDelta = 1.0f;
    level->Update();
    EXPECT_EQ(level->GetTimeLeft(), 0.0f);
    EXPECT_TRUE(level->IsFailed());
    // Further frames keep the clock at or below 0 and must not call level_failed a second time.
    level->Update();
    level->Update();
    EXPECT_LE(level->GetTimeLeft(), 0.0f);
    EXPECT_EQ(Count("[main]:level_failed()"), 1);
}

TEST_F(LevelRunTest, ACheckpointWithinTheRadiusIsPassedInOrderWithItsCommands)
{
    // The car stands at the origin; the frame delta is 0, so nothing moves it.
    for (const float distance : {2.9f, 2.8f}) {
        SCOPED_TRACE(distance);
        // The fixture is not rebuilt between the two distances, so the records are cleared here
        // and the level is deleted at the end of each round.
        journal.clear();
        spawns.clear();
        SPLevelSource source = Plain();
        source.Add("chk7_a", 0.0f, distance, 0.0f);
        source.Add("chk8_a", 50.0f, 0.0f, 0.0f);
        WriteLevel("chk", source);
        CPLevel* level = Load("chk");
        ASSERT_TRUE(level->Start());
        CPPtr<CPGameObject> first = level->GetCurrentCheckpoint();
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->IsVisible());
        // Cleared after Start so that only the pass's sparks are counted, not the time bonus the
        // start spawns.
        spawns.clear();
        g_frameDelta = 0.0f;
        level->Update();
        // The split at 2.85 pins the pass radius only to somewhere between 2.8 and 2.9: the
        // checkpoint 2.8 from the car is passed, the one 2.9 away is not.
        const bool passed = distance < 2.85f;
        // The level callback carries the checkpoint number 7 from "chk7_a", then x and y with six
        // decimals.
        EXPECT_EQ(Count("[level]:check_point(7,0.000000," + std::string(passed ? "2.800000" : "2.900000") + ")"),
                  passed ? 1 : 0);
        if (passed) {
            const std::string params = "(7,0.000000,2.800000)";
            // The expected journal order around the pass is the spark spawn, the level callback,
            // the game menu's callback, then say_point, each one place after the other.
            const int level_ = IndexOf("[level]:check_point" + params);
            EXPECT_EQ(IndexOf("spawn:check_sparks"), level_ - 1);
            EXPECT_EQ(IndexOf("gamemenu:check_point" + params), level_ + 1);
            EXPECT_EQ(IndexOf("[main]:say_point()"), level_ + 2);
            ASSERT_EQ(spawns.size(), 1u);
            EXPECT_EQ(spawns[0].direction, Vec3(0, 0, 1));
            EXPECT_EQ(spawns[0].value, -1.0f);
            EXPECT_FALSE(first->IsVisible());
            EXPECT_FALSE(level->GetCurrentCheckpoint()) << "the next is shown when the scripts ask";
            // A second frame must not pass the same checkpoint again.
            level->Update();
            EXPECT_EQ(Count("[main]:say_point()"), 1);
        } else {
            EXPECT_EQ(level->GetCurrentCheckpoint(), first);
        }
        CPLevel::DeleteLevel();
    }
}

TEST(LevelNames, CheckpointNumbersComeFromTheBaseName)
{
    const std::tuple<const char*, const char*, int> cases[] = {
        {"chk1_a", "1", 1}, {"chk12_a", "12", 12}, {"chk12", "", 0}, {"chk-3_b", "-3", -3},
        {"chk", "", 0},     {"chk_7", "", 0},      {"chk2-5x", "2-5", 2}};
    for (const auto& [name, text, number] : cases) {
        const std::string base = CPLevelLoader::BaseName(name);
        EXPECT_EQ(CPLevelLoader::CheckpointNumberText(base), text) << name;
        // The number is atof of the text cut to an int: "2-5" parses as 2, and "" gives 0 just as
        // a name with no number does.
        EXPECT_EQ(int(std::atof(CPLevelLoader::CheckpointNumberText(base).c_str())), number) << name;
    }
    // Trailing digits leave the base name: "tree12" gives "tree" and an all-digit name gives "".
    EXPECT_EQ(CPLevelLoader::BaseName("tree12"), "tree");
    EXPECT_EQ(CPLevelLoader::BaseName("123"), "");
}

TEST_F(LevelRunTest, TheActiveAreaWakesOnlyWhatLiesWithin80AndParksWhatLeavesIt)
{
    SPLevelSource source = Plain();
    source.Add("crate1", 80.0f, 0.0f, 0.8f);      // on the edge: awake
    source.Add("crate2", 80.5f, 0.0f, 0.8f);      // just beyond: parked
    source.Add("crate3", 85.0f, 20.0f, 0.8f);     // its cell is in the window: still parked
    source.Add("crate4", -31.0f, -31.0f, 0.8f);   // two in one cell wake in parking order
    source.Add("crate5", -32.0f, -33.0f, 0.8f);
    WriteLevel("area", source);
    CPLevel* level = Load("area");
    level->UpdateActiveArea();
    // The two crates sharing a cell come first, in parking order, and the crate at x = 80 last;
    // the radius is inclusive, since 80 wakes and 80.5 does not.
    const std::vector<Vec3> awake = {Vec3(-31.0f, -31.0f, 0.8f), Vec3(-32.0f, -33.0f, 0.8f), Vec3(80.0f, 0.0f, 0.8f)};
    EXPECT_EQ(ActivePositions(*level), awake);
    for (const auto& o : level->GetActiveObjects())
        EXPECT_TRUE(o->IsActive());
    const CPParkingGrid& grid = level->GetParkingGrid();
    EXPECT_EQ(grid.GetParked(grid.GetCell(80.5f, 0.0f)).size(), 1u);
    // crate3 at (85, 20) is sqrt(7225 + 400), about 87.3, from the car: its cell is scanned but it
    // lies beyond 80.
    EXPECT_EQ(grid.GetParked(grid.GetCell(85.0f, 20.0f)).size(), 1u) << "no wake and park every frame";
    level->UpdateActiveArea();
    EXPECT_EQ(ActivePositions(*level), awake) << "a second pass changes nothing";

    // The car moves west: the crate at x = 80 is now 85 away, parked and asleep.
    CPPtr<CPGameObject> edge = level->GetActiveObjects().back();
    level->GetPlayer()->SetPosition(Vec3(-5.0f, 0.0f, 2.5f));
    level->UpdateActiveArea();
    EXPECT_FALSE(edge->IsActive());
    EXPECT_TRUE(Parked(*level, edge.Get()));
    // Seen from x = -5, the two crates near (-31, -31) lie about 40 away (26 and 31 apart in x and
    // y), so they stay awake.
    EXPECT_EQ(level->GetActiveObjects().size(), 2u);
}

TEST(LevelHeading, TheHeadingIsTheFlatForwardAxisAngleAndSurvivesANoseDive)
{
    Vec3 flat;
    const float pi = 3.14159265f;
    EXPECT_NEAR(CPLevel::Heading(Vec3(0, -1, 0), 0.0f, &flat), -pi / 2, 1e-6f);
    EXPECT_NEAR(CPLevel::Heading(Vec3(1, 0, 0), 0.0f, &flat), 0.0f, 1e-6f);
    EXPECT_NEAR(CPLevel::Heading(Vec3(-1, 0, 0), 0.0f, &flat), pi, 1e-6f);
    // The flat part (0.3, 0.3) normalised is about (0.707, 0.707), whose angle is pi/4; the height
    // is dropped before the angle is taken.
    EXPECT_NEAR(CPLevel::Heading(Vec3(0.3f, 0.3f, -0.9f), 0.0f, &flat), pi / 4, 1e-5f);
    EXPECT_NEAR(flat.length(), 1.0f, 1e-6f);
    flat = Vec3(7, 7, 7);
    // Straight down has no flat part, so the heading passed in comes back and flat is left
    // untouched.
    const float onNose = CPLevel::Heading(Vec3(0, 0, -1), 1.25f, &flat);
    EXPECT_EQ(onNose, 1.25f) << "the last heading, never NaN";
    EXPECT_EQ(flat, Vec3(7, 7, 7));
}

TEST_F(LevelRunTest, TheListenerFacesAlongTheCarWithItsUpAsTop)
{
    WriteLevel("ears", Plain());
    CPLevel* level = Load("ears");
    ASSERT_TRUE(level->Start());
    g_frameDelta = 0.0f;
    level->Update();
    const DS3DLISTENER& l = audio->GetListenerParameters();
    EXPECT_NEAR(l.vOrientFront.x, 1.0f, 1e-5f);
    EXPECT_NEAR(l.vOrientFront.y, 0.0f, 1e-5f);
    EXPECT_NEAR(l.vOrientTop.z, 1.0f, 1e-5f);
    const Vec3 p = level->GetPlayer()->GetPosition();
    EXPECT_EQ(l.vPosition.x, p.x);
    EXPECT_EQ(l.vPosition.y, p.y);
    EXPECT_NEAR(level->GetHeading(), 0.0f, 1e-5f);
    // The camera aims at the car's x and y but at height 0.1, not at the car's own z.
    EXPECT_EQ(level->GetCamera()->GetTarget(), Vec3(p.x, p.y, 0.1f));
}

TEST_F(LevelRunTest, TheStartOrdersTheKernelAndTellsTheScripts)
{
    gameData->SetMoney(1234.5f);
    const std::string engines = "v8;d_v8;800;1.5;2;-3;0.06;0.1;d_v8_text;1\n";
    gameData->ReadText(EPGameDataFile::Engines, engines.c_str(), int(engines.size()));
    ASSERT_NE(gameData->FindByNameC("v8"), nullptr);
    gameData->GetRealCarSettings().engine = "v8";
    WriteLevel("start", Plain());
    CPLevel* level = Load("start");
    g_frameDelta = 0.7f;
    ASSERT_TRUE(level->Start());
    // Start zeroes the frame delta: the 0.7 set before reads 0 afterwards.
    EXPECT_EQ(g_frameDelta, 0.0f);
    std::vector<std::string> order;
    // Only tasks below priority 10000 are listed, in the kernel's order; CPObjUpdater runs twice,
    // at 30 and at 500.
    for (IPTask* task : kernel->GetActiveTasks())
        if (task->GetPriority() < 10000)
            order.push_back(std::to_string(task->GetPriority()) + " " + task->GetClassName());
    const std::vector<std::string> expected = {"30 CPObjUpdater", "100 AI_Task", "390 CPWeaponsSystem",
                                               "400 CPPhysics", "500 CPObjUpdater"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(log.Contains("CHEECKPOINTS 0"));
    EXPECT_FALSE(level->GetCurrentCheckpoint());
    EXPECT_EQ(level->GetTimeLeft(), 600.0f);
    EXPECT_TRUE(level->GetPlayer()->IsActive());
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].name, "time_bonus");
    // The time bonus appears 10 ahead in both x and y of the car, points up and has no owner.
    EXPECT_EQ(spawns[0].position, level->GetPlayer()->GetPosition() + Vec3(10, 10, 0));
    EXPECT_EQ(spawns[0].direction, Vec3(0, 0, 1));
    EXPECT_FALSE(spawns[0].owner);
    const std::vector<std::string> commands = {"spawn:time_bonus", "gamemenu:set_money(1234.500000)",
                                               "gamemenu:init_game_interface()",
                                               "jeep:set_car_params(1.500000,2.000000,-3.000000)"};
    EXPECT_EQ(journal, commands);
    EXPECT_FALSE(level->Start()) << "a level starts once";
}

TEST_F(LevelRunTest, AnEngineTheTableLacksSendsNoCarParameters)
{
    gameData->GetRealCarSettings().engine = "warp";
    WriteLevel("noengine", Plain());
    ASSERT_TRUE(Load("noengine")->Start());
    for (const std::string& entry : journal)
        EXPECT_EQ(entry.find("set_car_params"), std::string::npos);
    // The missing engine's name is logged instead.
    EXPECT_TRUE(log.Contains("warp"));
}

TEST_F(LevelRunTest, EveryOrderOfTheLevelsLifeLeavesNothingBehind)
{
    SPLevelSource source = Plain();
    source.Add("chk1_a", 40.0f, 0.0f, 0.0f);
    source.Add("crate1", 20.0f, 0.0f, 0.8f);
    source.Add("crate2", 90.0f, 90.0f, 0.8f);
    WriteLevel("life", source);
    using Step = std::function<void()>;
    const Step init = [&] { Load("life"); };
    const Step start = [&] { EXPECT_TRUE(CPLevel::GetInstance()->Start()); };
    const Step refusedStart = [&] { EXPECT_FALSE(CPLevel::GetInstance()->Start()); };
    const Step stop = [&] { CPLevel::GetInstance()->Stop(); };
    const Step del = [&] { CPLevel::DeleteLevel(); };
    const Step run = [&] { Passes(3); };
    // No "missing" level file is written, so InitLevel gives a level in state Failed that Start
    // refuses.
    const Step failed = [&] { CPLevel::InitLevel("missing"); };
    // Each order is run in turn on one fixture; every order must leave no instance, no level
    // object and no level task behind, so a leftover from one order would also fail the next.
    const std::pair<const char*, std::vector<Step>> orders[] = {
        {"init start run stop delete", {init, start, run, stop, run, del}},
        {"init start run delete", {init, start, run, del}},
        {"init delete", {init, del}},
        {"init start stop, start refused, delete", {init, start, run, stop, refusedStart, del}},
        {"failed load, start refused, delete", {failed, refusedStart, del}},
        {"init start, init again, delete", {init, start, run, init, start, run, del}},
        {"init start stop stop delete", {init, start, stop, stop, del}},
    };
    for (const auto& [what, steps] : orders) {
        SCOPED_TRACE(what);
        for (const Step& step : steps)
            step();
        EXPECT_EQ(CPLevel::GetInstance(), nullptr);
        Passes(2);                               // stopped tasks leave the kernel; the sweep
        EXPECT_EQ(LevelObjectsAlive(), std::vector<std::string>());
        // After the sweep only the renderer and the weapons system, both from SetUp, may stay
        // active.
        for (IPTask* task : kernel->GetActiveTasks())
            EXPECT_TRUE(task->GetClassName() == "CPRender" || task->GetClassName() == "CPWeaponsSystem")
                << task->GetClassName();
    }
}

TEST_F(LevelRunTest, TheStopPutsTheAwakeObjectsToSleepBeforeLettingThemGo)
{
    SPLevelSource source = Plain();
    source.Add("crate1", 20.0f, 0.0f, 0.8f);
    WriteLevel("sleep", source);
    CPLevel* level = Load("sleep");
    ASSERT_TRUE(level->Start());
    // One pass wakes the crate, which is 20 away and so within the active area of 80.
    Pass();
    ASSERT_EQ(level->GetActiveObjects().size(), 1u);
    CPPtr<CPGameObject> crate = level->GetActiveObjects().front();
    EXPECT_TRUE(crate->IsActive());
    level->Stop();
    EXPECT_FALSE(crate->IsActive());
    // Going to sleep also takes the crate out of the physics, before the level lets it go.
    EXPECT_FALSE(physics->IsRegistered(crate.Get()));
    EXPECT_TRUE(level->GetActiveObjects().empty());
    EXPECT_FALSE(level->GetPlayer()->IsActive());
    EXPECT_FALSE(level->GetLevelUpdater());
    EXPECT_FALSE(level->GetLightUpdater());
    EXPECT_EQ(level->GetState(), CPLevel::EPState::Stopped);
}
