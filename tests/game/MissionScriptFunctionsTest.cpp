// The mission functions from real Lua on a small level: sources near the car, enemy types and
// places drawn on a seeded generator, bonuses on a set clock, the checkpoints' numbers, the
// enemy-type table, and the demo mission on the demo level.
#include "world/LevelRunFixture.h"

#include "AI/PAIScriptFunctions.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "game/PMissionScriptFunctions.h"
#include "gamedata/PEnemiesData.h"
#include "support/FakePlatform.h"
#include "support/LuaTableState.h"
#include "world/level/PLevelScriptFunctions.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace {

// A 400 x 400 level; the car at the origin facing +x; sources 60, 65 and 70 units away and one
// at 65 of another group.
const char kMission[] =
    "10.5 1 2 3 x,50;y,50 0 time_bonus,100\n"
    "20 4 5 6 far,10 30 time_bonus,50;money_bonus,50\n"
    "sources\n"
    "sixty 2 1 0 s60,100\n"
    "mid 2 1 0 u,50;v,50\n"
    "seventy 2 1 0 s70,100\n"
    "held 3 0 0 h,100\n";

class MissionScriptFunctionsTest : public LevelRunFixture {
protected:
    void SetUp() override
    {
        LevelRunFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        enemies = std::make_unique<CPEnemiesData>();
        lua = std::make_unique<CPLuaTableState>(std::initializer_list<const SPLuaFunction*>{
            g_levelScriptFunctions, g_aiScriptFunctions, g_missionScriptFunctions});
        weapons->DefinePrototype("money_bonus", CPRecordingShot::kKeyword, "none");
    }
    void TearDown() override
    {
        lua.reset();
        enemies.reset();
        LevelRunFixture::TearDown();
    }
    CPLevel* Sources()
    {
        SPLevelSource source = Plain(400.0f);
        source.Add("src_sixty1", 60.0f, 0.0f, 0.0f);
        source.Add("src_mid1", 0.0f, 65.0f, 0.0f);
        source.Add("src_seventy1", -70.0f, 0.0f, 0.0f);
        source.Add("src_held1", 0.0f, -65.0f, 0.0f);
        WriteLevel("src", source);
        game->Write("Data/Levels/m.txt", kMission);
        CPLevel* level = Load("src");
        level->GetPlayer()->SetPosition(Vec3(0, 0, 0));    // distances in the ground plane
        Run("LoadMissionInfo('m.txt')");
        return level;
    }
    void Run(const std::string& code) { ASSERT_EQ(lua->Run(code), "") << code; }
    // The remainder of the next draw after seeding.
    static int DrawAfter(uint32_t seed, int draws, int k)
    {
        SeedRand(seed);
        for (int i = 1; i < draws; ++i)
            Rand();
        return Rand() % k;
    }

    std::unique_ptr<CPEnemiesData>   enemies;
    std::unique_ptr<CPLuaTableState> lua;
};

TEST_F(MissionScriptFunctionsTest, SourcesAreNearStrictlyBetween60And70WithTheirFlag)
{
    Sources();
    Run(R"LUA(
        near2 = IsEnemySourceNear(true, 2)          -- 65 away: the only one strictly inside
        near2held = IsEnemySourceNear(false, "2")
        near3 = IsEnemySourceNear(false, 3)
        near3flag = IsEnemySourceNear(true, 3)
        near9 = IsEnemySourceNear(true, 9)
    )LUA");
    EXPECT_TRUE(lua->Flag("near2"));
    EXPECT_FALSE(lua->Flag("near2held"));
    EXPECT_TRUE(lua->Flag("near3"));
    EXPECT_FALSE(lua->Flag("near3flag"));
    EXPECT_FALSE(lua->Flag("near9"));

    CPLevel::GetInstance()->GetPlayer()->SetPosition(Vec3(0, 70, 0));  // all beyond 70 or within 60
    Run("nearNow = IsEnemySourceNear(true, 2)");
    EXPECT_FALSE(lua->Flag("nearNow"));
}

TEST_F(MissionScriptFunctionsTest, GetEnemyTypeDrawsFromTheNearSourceOrTheCheckpoint)
{
    Sources();
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        // A near source: candidate k, then the roll on its list; its position.
        const int r = DrawAfter(seed, 2, 100);
        SeedRand(seed);
        Run("t, found, x, y = GetEnemyType(2, true)");
        EXPECT_EQ(lua->Text("t"), r < 50 ? "u" : "v");
        EXPECT_TRUE(lua->Flag("found"));
        EXPECT_EQ(lua->Number("x"), 0.0);
        EXPECT_EQ(lua->Number("y"), 65.0);

        // No unflagged source of group 2 in range: checkpoint index 1 (the second), whose list
        // adds up to 10 only, at the car.
        const int roll = DrawAfter(seed, 1, 100);
        SeedRand(seed);
        Run("t, found, x, y = GetEnemyType(2, false)");
        EXPECT_EQ(lua->Text("t"), roll < 10 ? "far" : "");
        EXPECT_FALSE(lua->Flag("found"));
        EXPECT_EQ(lua->Number("x"), 0.0);
        EXPECT_EQ(lua->Number("y"), 0.0);
    }
    log.Clear();
    Run("t9, found9 = GetEnemyType(9, true) t0 = GetEnemyType(0, true)");
    EXPECT_EQ(lua->Text("t9"), "");
    EXPECT_EQ(lua->Text("t0"), "");
    EXPECT_TRUE(log.Contains("GetEnemyType: the mission has no checkpoint 8"));
    EXPECT_TRUE(log.Contains("GetEnemyType: the mission has no checkpoint -1"));
    // The lowest integers: the index one below them is still below, not wrapped to the top.
    Run("tl = GetEnemyType(-math.huge, true) tm = GetEnemyType(-2147483648, true)");
    EXPECT_EQ(lua->Text("tl"), "");
    EXPECT_EQ(lua->Text("tm"), "");
    EXPECT_TRUE(log.Contains("GetEnemyType: the mission has no checkpoint -2147483649"));
    EXPECT_FALSE(log.Contains("GetEnemyType: the mission has no checkpoint 2147483647"));
}

TEST_F(MissionScriptFunctionsTest, GetPositionForEnemyTestsAFixedPointOrCirclesTheCar)
{
    CPLevel* level = Sources();
    ASSERT_TRUE(ai->GetTypes().Find("mute"));
    const float h = ai->GetTypes().Find("mute")->despawnRange * 1.05f * 0.5f;
    ASSERT_GT(h, 1.0f);
    Run("okIn, xIn, yIn = GetPositionForEnemy('mute', 0, 1, 10, 20)");
    EXPECT_TRUE(lua->Flag("okIn"));
    EXPECT_EQ(lua->Number("xIn"), 12.0);
    EXPECT_EQ(lua->Number("yIn"), 22.0);
    Run("okOut, xOut, yOut = GetPositionForEnemy('mute', 0, '', 179, 0)");   // bound 180
    EXPECT_FALSE(lua->Flag("okOut"));
    EXPECT_EQ(lua->Number("xOut"), 181.0);
    EXPECT_EQ(lua->Number("yOut"), 2.0);
    Run("okNone, xNone, yNone = GetPositionForEnemy('nobody', 0, nil, 0, 0)");
    EXPECT_FALSE(lua->Flag("okNone"));

    // Standing: every point on the border of the square of side 2h around the car.
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SeedRand(seed);
        Run("ok, x, y = GetPositionForEnemy('mute')");
        ASSERT_TRUE(lua->Flag("ok"));
        const double x = lua->Number("x"), y = lua->Number("y");
        EXPECT_TRUE(std::fabs(std::fabs(x) - h) < 1e-3 || std::fabs(std::fabs(y) - h) < 1e-3) << x << ", " << y;
        EXPECT_LE(std::fabs(x), h + 1e-3);
        EXPECT_LE(std::fabs(y), h + 1e-3);
    }
    // Moving: four times in five half the range straight ahead (+x), a little to one side.
    // The car rolls along its nose for a step; the level's frame copies the speed it has.
    CPPhysicData::For(level->GetPlayer().Get())->GetRigidBody()->SetVelocity(Vec3(10.0f, 0.0f, 0.0f));
    g_frameDelta = kFrame;
    physics->Execute();
    g_frameDelta = 0.0f;
    level->Update();
    ASSERT_GT(level->GetCarSpeed(), 2.0f);
    level->PlaceCar(Vec3(0, 0, 0), level->GetCarStartRotation());
    int ahead = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRand(seed);
        Run("ok, x, y = GetPositionForEnemy('mute')");
        const double x = lua->Number("x"), y = lua->Number("y");
        if (std::fabs(std::hypot(x, y) - h) < 1e-3 && x > 0.9 * h)
            ++ahead;
    }
    EXPECT_GE(ahead, 24);
    EXPECT_LT(ahead, 40);
}

TEST_F(MissionScriptFunctionsTest, SetBonusDropsOnTheClocksRollsOnly)
{
    Sources();
    CPFakePlatform platform;
    // Moves the millisecond clock forward to the next reading whose first roll is wanted.
    auto clockTo = [&](int wanted) {
        uint32_t ms = platform.Clock().TimeGetTime() + 1;
        while (DrawAfter(ms, 1, 100) != wanted)
            ++ms;
        platform.Clock().AdvanceSeconds((ms - platform.Clock().TimeGetTime()) / 1000.0);
        EXPECT_EQ(platform.Clock().TimeGetTime(), ms);
        return ms;
    };
    ASSERT_EQ(gameData->GetCheckPoints()[0].bonusChance, 0);
    spawns.clear();
    clockTo(1);
    Run("SetBonus(3, 4, 0)");
    EXPECT_TRUE(spawns.empty());
    clockTo(0);                                             // chance 0 still drops on a 0
    Run("SetBonus(3, 4, 0)");
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].name, "time_bonus");
    EXPECT_EQ(spawns[0].position, Vec3(3, 4, 0));
    EXPECT_EQ(spawns[0].direction, Vec3(3, 4, 0)) << "the position serves as the direction too";
    EXPECT_EQ(spawns[0].value, -1.0f);

    // Checkpoint 1: chance 30 x coefficient 0.5 = 15; rolls of 15 drop, 16 do not.
    gameData->SetCoefficients({1.0f, 0.5f, 1.0f, 1.0f});
    for (const int wanted : {15, 16}) {
        const int second = DrawAfter(clockTo(wanted), 2, 100);
        spawns.clear();
        Run("SetBonus(1, 1, 1)");
        ASSERT_EQ(spawns.size(), wanted <= 15 ? 1u : 0u) << wanted;
        if (!spawns.empty()) {
            EXPECT_EQ(spawns[0].name, second < 50 ? "time_bonus" : "money_bonus");
        }
    }
    spawns.clear();
    log.Clear();
    Run("SetBonus(1, 1, 2) SetBonus(1, 1, -1)");
    EXPECT_TRUE(spawns.empty());
    EXPECT_TRUE(log.Contains("SetBonus: the mission has no checkpoint 2"));
}

// At a fixed frame delta a run must repeat: the drop reseeds from the game's clock (its
// milliseconds), so the wall clock changes neither the roll nor any draw after it.
TEST_F(MissionScriptFunctionsTest, SetBonusAtTheFixedDeltaDrawsFromTheGameClockNotTheWallClock)
{
    Sources();
    CPFakePlatform platform;
    ASSERT_TRUE(CPGlobalTimer::SetFixedDelta(0.05));
    std::vector<int> draws;
    for (const double wall : {0.0, 3.217, 0.001}) {
        platform.Clock().AdvanceSeconds(wall);
        g_totalTime = 12.35;
        Run("SetBonus(1, 1, 1)");
        draws.push_back(Rand());
    }
    g_totalTime = 13.5;
    Run("SetBonus(1, 1, 1)");
    const int later = Rand();
    CPGlobalTimer::SetFixedDelta(0.0);
    g_totalTime = 0.0;
    EXPECT_EQ(draws, std::vector<int>(3, draws[0]));
    // Seeded with the game's milliseconds: the roll (55) is above the chance, so one draw went.
    EXPECT_EQ(later, DrawAfter(13500, 2, 32768));
}

TEST_F(MissionScriptFunctionsTest, CheckpointNumbersCountsAndTheEnemyTable)
{
    Sources();
    const std::string table = "mute 1;enemy_mute;1;enemy_mute_text;enemy_mute_hint\n";
    enemies->Read(table.data(), int(table.size()), "enemies.dat");
    Run(R"LUA(
        count = GetCheckPointsCount()
        i1, i2, i3, value = GetCheckPointInfo(0)
        outside = select('#', GetCheckPointInfo(2))
        v1, t2, v3, t4, t5 = GetEnemyData("mute")
        u1, u2 = GetEnemyData("unknown")
        strict = pcall(GetEnemyData)
        AddEnemy('mute', 30, 30)
        ai = GetAICount()
    )LUA");
    EXPECT_EQ(lua->Number("count"), 2.0);
    EXPECT_EQ(lua->Number("i1"), 1.0);
    EXPECT_EQ(lua->Number("i2"), 2.0);
    EXPECT_EQ(lua->Number("i3"), 3.0);
    EXPECT_EQ(lua->Number("value"), 10.5);
    EXPECT_EQ(lua->Number("outside"), 0.0);
    EXPECT_EQ(lua->Number("v1"), 1.0);
    EXPECT_EQ(lua->Text("t2"), "enemy_mute");
    EXPECT_EQ(lua->Number("v3"), 1.0);
    EXPECT_EQ(lua->Text("t5"), "enemy_mute_hint");
    EXPECT_EQ(lua->Number("u1"), 0.0);
    EXPECT_EQ(lua->Text("u2"), "");
    EXPECT_FALSE(lua->Flag("strict"));
    EXPECT_EQ(lua->Number("ai"), 1.0);
}

TEST_F(MissionScriptFunctionsTest, WithoutALevelNothingIsNearAndPlacesAreZero)
{
    game->Write("Data/Levels/m.txt", kMission);
    Run(R"LUA(
        LoadMissionInfo('m.txt')
        near = IsEnemySourceNear(true, 2)
        t, found, x, y = GetEnemyType(1, true)
        ok, px, py = GetPositionForEnemy('mute', 0, 1, 10, 10)
    )LUA");
    EXPECT_FALSE(lua->Flag("near"));
    EXPECT_FALSE(lua->Flag("found"));
    EXPECT_EQ(lua->Number("x") + lua->Number("y"), 0.0);
    EXPECT_FALSE(lua->Flag("ok"));
    EXPECT_EQ(lua->Number("px") + lua->Number("py"), 0.0);
    EXPECT_EQ(gameData->GetEnemySources().size(), 0u);
    EXPECT_TRUE(log.Contains("no level is loaded"));
}

TEST_F(MissionScriptFunctionsTest, TheDemoMissionsLoadOnTheirLevelsWithNothingLogged)
{
    struct SPDemo {
        const char* level;
        const char* mission;
        int         checkpoints;
    };
    std::set<std::string> everyType;
    float previousLife = 0.0f;
    for (const SPDemo& demo : {SPDemo{"level1", "mission1.txt", 4}, SPDemo{"level2", "mission2.txt", 3},
                               SPDemo{"level3", "mission3.txt", 5}}) {
        SCOPED_TRACE(demo.mission);
        const std::string level = std::string("Data/Levels/") + demo.level + ".lvl";
        const std::string mission = std::string("Data/Levels/") + demo.mission;
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/" + level, level);
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/" + mission, mission);
        log.Clear();
        Run(std::string("InitLevel('") + demo.level + "')");
        ASSERT_EQ(CPLevel::GetInstance()->GetState(), CPLevel::EPState::Loaded);
        // The level's own load notes only its particle systems' steps: every model was found.
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.rfind("DTime - ", 0), 0u) << line;
        log.Clear();
        Run(std::string("LoadMissionInfo('") + demo.mission + "') count = GetCheckPointsCount()");
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        EXPECT_EQ(lua->Number("count"), double(demo.checkpoints));
        EXPECT_EQ(size_t(demo.checkpoints), CPLevel::GetInstance()->GetCheckpointRoute().GetCheckpoints().size());
        // Every group has a source, and every source lies at an object of the level.
        for (int group = 1; group <= demo.checkpoints; ++group) {
            const auto* sources = gameData->GetEnemySources().Find(std::to_string(group));
            ASSERT_TRUE(sources) << group;
            for (const SPEnemySource& source : *sources) {
                EXPECT_NE(Vec3(source.x, source.y, 0), Vec3(0, 0, 0)) << group;
                for (const SPChanceEntry& entry : source.enemies)
                    everyType.insert(entry.name);
            }
        }
        // At least five types a mission, and a harder mix (more life on average) than before.
        std::set<std::string> types;
        float life = 0.0f;
        for (const SPCheckPoint& checkpoint : gameData->GetCheckPoints())
            for (const SPChanceEntry& entry : checkpoint.enemies) {
                types.insert(entry.name);
                life += ai->GetTypes().Find(entry.name)->life * float(entry.high - entry.low) / 100.0f;
            }
        life /= float(demo.checkpoints);
        EXPECT_GE(types.size(), 5u);
        EXPECT_GT(life, previousLife);
        previousLife = life;
        everyType.insert(types.begin(), types.end());
        Run("DeleteLevel()");
    }
    EXPECT_EQ(everyType.size(), ai->GetTypes().size()) << "every type of ai.dat plays in some mission";
    EXPECT_EQ(ai->GetTypes().size(), 15u);
}

}   // namespace
