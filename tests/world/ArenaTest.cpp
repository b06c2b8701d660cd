// The demo's fights on level 1 as a player meets them (docs/playing.md, "The arena"): each of the
// fifteen enemy types meets the parked jeep from four sides for 20 s of game time; every type
// that strikes or shoots damages the car in at least three runs of four, no striker moves the
// parked car more than kPushBound, and the car's own weapon kills each type. Split by type so that
// ctest -j runs them side by side. Figures go to the test's output.
#include "ArenaFixture.h"

#include "AI/AI_Task.h"

#include <cstdio>

namespace {

// How far a striker may move the parked car in 20 s. A parked car (no throttle) rolls along its
// length under every blow's impulse and every touch; a creature that bulldozed it drove it 65 to
// 120 units, off the open ground and toward the level's edge. The bound keeps the fight where it
// began: within 40 units, well inside the open ground round the arena's spot.
constexpr float kPushBound = 40.0f;
constexpr int   kDamagingRunsWanted = 3;

class ArenaTest : public ArenaFixture, public ::testing::WithParamInterface<const char*> {};

}   // namespace

TEST_P(ArenaTest, EachTypeFightsTheParkedCarAndDies)
{
    const std::string type = GetParam();
    const SPAIType* record = ai->GetTypes().Find(type);
    ASSERT_NE(record, nullptr) << type;
    int damaging = 0;
    for (int side = 0; side < kSides; ++side) {
        const SPArenaRun run = Fight(type, side);
        std::printf("arena: %s side %d hits=%d damage=%.1f push=%.2f lowest=%.2f\n", type.c_str(), side, run.hits,
                    run.damage, run.push, run.lowest);
        damaging += run.hits > 0;
        if (!record->canFire)                    // shots roll it too, by their own rule
            EXPECT_LE(run.push, kPushBound) << type << " side " << side;
        EXPECT_GT(run.lowest, -1.0f) << type << " side " << side << ": the car stays on the ground";
    }
    if (record->canMelee || record->canFire)
        EXPECT_GE(damaging, kDamagingRunsWanted) << type;
    const float kill = TimeToKill(type, "mgun");
    std::printf("arena: %s killed by mgun in %.2f s\n", type.c_str(), kill);
    EXPECT_GT(kill, 0.0f) << type << " dies under the car's gun";
}

INSTANTIATE_TEST_SUITE_P(DemoTypes, ArenaTest,
                         ::testing::Values("mute", "cybe", "tankjr", "scav", "anubis", "beast", "fat", "junkie", "gunmute",
                                           "pgirl", "oran", "shotgunner", "zombie", "snower", "boxer"));

