// The demo level driven headless: the real kernel and physics, the recording renderer, the null
// sound back-end and a fixed frame delta. The car drives full throttle along the road to the
// first checkpoint; crates wake ahead of it and park behind it; a short level time fails the
// level once; the stop and the delete leave nothing of the level alive.
#include "LevelRunFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using LevelDriveTest = LevelRunFixture;

bool AwakeAt(const CPLevel& level, float x, float y)
{
    for (const auto& o : level.GetActiveObjects())
        if (std::fabs(o->GetPosition().x - x) < 3.0f && std::fabs(o->GetPosition().y - y) < 3.0f)
            return true;
    return false;
}

}   // namespace

TEST_F(LevelDriveTest, TheJeepDrivesToTheFirstCheckpointOfLevel1)
{
    std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/level1.lvl", "Data/Levels/level1.lvl");
    CPLevel* level = Load("level1");
    ASSERT_EQ(level->GetCheckpointRoute().GetCheckpoints().size(), 4u);
    ASSERT_TRUE(level->Start());
    CPPtr<CPPlayer> car = level->GetPlayer();

    Passes(8);                                   // the car settles on its wheels
    EXPECT_TRUE(AwakeAt(*level, -104.0f, -110.0f)) << "a crate beside the start is awake";
    EXPECT_FALSE(AwakeAt(*level, -5.0f, -112.0f)) << "the crate by the first checkpoint sleeps";
    car->SetCarParams(1.0f, 0.0f);

    const std::string reached = "[level]:check_point(1,-76.000000,-100.000000)";
    int frames = 0;
    while (Count(reached) == 0 && frames < 32 * 40) {
        Pass();
        ++frames;
    }
    ASSERT_EQ(Count(reached), 1) << "the car stands at " << car->GetPosition().x << ", " << car->GetPosition().y;
    const int at = IndexOf(reached);
    EXPECT_EQ(IndexOf("gamemenu:check_point(1,-76.000000,-100.000000)"), at + 1);
    EXPECT_EQ(IndexOf("[main]:say_point()"), at + 2);
    EXPECT_GT(level->GetCarSpeed(), 5.0f);

    // On along the straight: the crate ahead wakes as the car comes, the one behind is parked.
    while (car->GetPosition().x < -15.0f && frames < 32 * 60) {
        Pass();
        ++frames;
    }
    ASSERT_GE(car->GetPosition().x, -15.0f);
    EXPECT_TRUE(AwakeAt(*level, -5.0f, -112.0f)) << "the crate ahead woke as the car came";
    EXPECT_FALSE(AwakeAt(*level, -104.0f, -110.0f)) << "the crate behind went back to the grid";
    EXPECT_EQ(Count("[level]:check_point(2,50.000000,-60.000000)"), 0) << "the second is not shown yet";

    // A short level time: one "level_failed".
    level->SetTimeLeft(0.1f);
    Passes(16);
    EXPECT_EQ(Count("[main]:level_failed()"), 1);

    level->Stop();
    car.Reset();
    CPLevel::DeleteLevel();
    Passes(2);
    EXPECT_EQ(LevelObjectsAlive(), std::vector<std::string>());
}
