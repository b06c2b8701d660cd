// The demo levels driven headless, checkpoint by checkpoint: the real kernel and physics, the
// recording renderer, a fixed frame delta. A simple driver steers the car toward the shown
// checkpoint at full throttle (easing off in sharp turns) and shows the next one when it is
// passed, as the mission runner does. Every checkpoint must be reached by driving, in order,
// with the car on its wheels on the ground inside the level all the way; every enemy source
// lies more than 60 units from the car's start.
#include "LevelRunFixture.h"

#include <cmath>
#include <filesystem>

namespace {

using DemoLevelsDriveTest = LevelRunFixture;

constexpr float kPi = 3.14159265f;

// The angle from one heading to another, in (-pi, pi].
float Turn(float from, float to)
{
    float d = to - from;
    while (d > kPi)
        d -= 2.0f * kPi;
    while (d <= -kPi)
        d += 2.0f * kPi;
    return d;
}

}   // namespace

TEST_F(DemoLevelsDriveTest, EveryCheckpointIsReachedByDrivingWithTheCarOnTheGround)
{
    struct SPCase {
        const char* level;
        int         checkpoints;
    };
    for (const SPCase& test : {SPCase{"level1", 4}, SPCase{"level2", 3}, SPCase{"level3", 5}}) {
        SCOPED_TRACE(test.level);
        const std::string file = std::string("Data/Levels/") + test.level + ".lvl";
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/" + file, file);
        journal.clear();
        CPLevel* level = Load(test.level);
        ASSERT_EQ(level->GetCheckpointRoute().GetCheckpoints().size(), size_t(test.checkpoints));
        ASSERT_TRUE(level->Start());
        CPPtr<CPPlayer> car = level->GetPlayer();
        Passes(8);                               // the car settles on its wheels
        for (const auto& [key, at] : level->GetSources()) {
            const Vec3 away = at - car->GetPosition();
            EXPECT_GT(std::hypot(away.x, away.y), 60.0f) << "the source " << key << " lies away from the start";
        }

        const float halfWidth = level->GetWidth() * 0.5f, halfDepth = level->GetDepth() * 0.5f;
        int reached = 0, frames = 0;
        float lowest = 1e9f, highest = -1e9f;
        const int limit = 32 * 60 * test.checkpoints;     // a minute a checkpoint at most
        while (reached < test.checkpoints && frames < limit) {
            const SPLevelCheckpoint* target = level->GetTargetCheckpoint();
            ASSERT_TRUE(target);
            const Vec3 to = target->object->GetPosition() - car->GetPosition();
            const float turn = Turn(level->GetHeading(), std::atan2(to.y, to.x));
            // Positive steering turns left, toward a smaller heading.
            const float steering = std::clamp(-turn * 1.5f, -1.0f, 1.0f);
            const float throttle = std::fabs(turn) > 1.2f && level->GetCarSpeed() > 8.0f ? 0.0f : 1.0f;
            car->SetCarParams(throttle, steering);
            Pass();
            ++frames;
            const Vec3 at = car->GetPosition();
            lowest = std::min(lowest, at.z);
            highest = std::max(highest, at.z);
            ASSERT_LT(std::fabs(at.x), halfWidth) << "frame " << frames;
            ASSERT_LT(std::fabs(at.y), halfDepth) << "frame " << frames;
            const std::string passed = "[main]:say_point()";
            if (Count(passed) > reached) {
                ++reached;
                level->ShowNextCheckpoint();     // the runner shows the next one
            }
        }
        EXPECT_EQ(reached, test.checkpoints) << "after " << frames << " frames the car stands at "
                                             << car->GetPosition().x << ", " << car->GetPosition().y;
        // Reported once each, in file order.
        int previous = -1;
        for (int n = 1; n <= test.checkpoints; ++n) {
            const std::string prefix = "[level]:check_point(" + std::to_string(n) + ",";
            int at = -1, count = 0;
            for (size_t i = 0; i < journal.size(); ++i)
                if (journal[i].rfind(prefix, 0) == 0) {
                    at = at < 0 ? int(i) : at;
                    ++count;
                }
            EXPECT_EQ(count, 1) << n;
            EXPECT_GT(at, previous) << n;
            previous = at;
        }
        EXPECT_GT(lowest, 0.0f) << "the car never sinks through the ground";
        EXPECT_LT(highest, 3.0f) << "the car never flies off";
        std::printf("%s: %d checkpoints in %.1f s\n", test.level, reached, double(frames) * kFrame);

        level->Stop();
        car.Reset();
        CPLevel::DeleteLevel();
        Passes(2);
    }
}
