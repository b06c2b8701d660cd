// The mission runner "level.lua" as shipped, against stand-ins for the mission and enemy
// functions: how many enemies it keeps alive at normal and at hard, and how fast it releases
// them. The stand-ins keep the enemies alive in the global "alive" (GetAICount) and answer the
// checkpoint's live cap and release interval from the globals "cap" and "interval"; the game is
// hard while "hard" is 1. A pass lasts a quarter of a second.
#include "support/ScriptFixture.h"

#include <algorithm>
#include <string>

namespace {

const char kStandIns[] = R"(
alive, cap, interval, hard = 0, 9, 2, 0
local function Number(global) return tonumber(_G[global]) or 0 end
GetDeltaTime = function() return 0.25 end
GetDifficult = function() return Number("hard") end
GetCheckPointsCount = function() return 3 end
GetCheckPointInfo = function(i) return Number("cap"), Number("interval"), 100, 40 end
GetAICount = function() return Number("alive") end
GetEnemyType = function(group, flag) return "mute", true, 10, 20 end
AddEnemy = function(kind, x, y) alive = Number("alive") + 1 end
SetLevelTime = function() end
Release = function() end
)";

constexpr int kPassesPerSecond = 4;

class LevelScriptTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        ASSERT_TRUE(StartShippedScript("level", "t_level level action_listener", kStandIns));
        Passes(1);
    }
    // The checkpoint's cap and interval and the mode, then the level's start: the runner takes
    // the first checkpoint.
    void Start(int missionCap, int interval, bool hard)
    {
        SetText("level", "cap", std::to_string(missionCap));
        SetText("level", "interval", std::to_string(interval));
        SetText("level", "hard", hard ? "1" : "0");
        manager->SendCommand("level", "add_object", "7");
    }
    int Alive() { return int(Number("level", "alive")); }
};

}   // namespace

// The checkpoint's cap is the hard game's; the normal game keeps a third of it fewer (rounded
// down) and never more than five.
TEST_F(LevelScriptTest, TheLiveCapIsTheMissionsAtHardAndAThirdFewerAtMostFiveAtNormal)
{
    const struct {
        int  missionCap;
        bool hard;
        int  alive;
    } kCases[] = {
        {9, true, 9}, {9, false, 5}, {14, true, 14}, {14, false, 5},
        {6, true, 6}, {6, false, 4}, {3, false, 2},  {1, false, 1},
    };
    for (const auto& c : kCases) {
        SetText("level", "alive", "0");
        Start(c.missionCap, 1, c.hard);
        Passes(kPassesPerSecond * (c.missionCap + 2));
        EXPECT_EQ(Alive(), c.alive) << "cap " << c.missionCap << (c.hard ? " at hard" : " at normal");
    }
}

// The first enemy of a checkpoint comes at once, then one each interval while fewer than the cap
// live; one that dies while the crowd is full is replaced at once, and no more.
TEST_F(LevelScriptTest, OneEnemyIsReleasedEachIntervalUpToTheCap)
{
    Start(6, 2, true);
    for (int pass = 0; pass < kPassesPerSecond * 14; ++pass) {
        Passes(1);
        const int want = std::min(6, 1 + pass / (2 * kPassesPerSecond));
        ASSERT_EQ(Alive(), want) << "after " << pass + 1 << " passes";
    }
    SetText("level", "alive", "5");
    Passes(1);
    EXPECT_EQ(Alive(), 6);
    Passes(kPassesPerSecond * 4);
    EXPECT_EQ(Alive(), 6);
}
