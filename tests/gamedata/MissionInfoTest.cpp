// Mission descriptions read into the game data: checkpoints with their chance lists, the
// sources placed at the level's objects, and what odd lines, missing files and names give.
#include "MissionInfoFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Entry keeps only a chance entry's name and its range, so expected lists can be written as brace
// literals and compared with EXPECT_EQ.
struct Entry {
    std::string name;
    int         low, high;
};

// Entries keeps the list's order and drops every other member of SPChanceEntry, so the comparisons
// check only the name, the range and the order.
std::vector<Entry> Entries(const std::vector<SPChanceEntry>& list)
{
    std::vector<Entry> out;
    for (const SPChanceEntry& e : list)
        out.push_back({e.name, e.low, e.high});
    return out;
}

// These operators sit beside Entry in the anonymous namespace, where gtest finds them for vectors
// of Entry. A failure prints each entry as name[low,high).
bool operator==(const Entry& a, const Entry& b) { return a.name == b.name && a.low == b.low && a.high == b.high; }
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.name << "[" << e.low << "," << e.high << ")"; }

// The fields of a checkpoint line are: value, three integers, the enemy list, the bonus chance and
// the bonus list. Percentages become running ranges, so mute,50;cybe,50 gives [0,50) and [50,100).
// A source line after "sources" gives an object name, a group, a flag, a float and its own list.
// TableWorld places src_a at (1,2,3).
TEST_F(MissionInfoTest, TheExampleLineAndItsSourceLoadWithNothingLogged)
{
    Load("10.5 1 2 3 mute,50;cybe,50 20 bonus_time,100\nsources\nsrc_a 1 1 0.25 mute,100\n");
    // The message is built only when the check fails, and then the log has a front line to show.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    ASSERT_EQ(data.GetCheckPoints().size(), 1u);
    const SPCheckPoint& c = data.GetCheckPoints()[0];
    EXPECT_EQ(c.value, 10.5f);
    EXPECT_EQ(c.integer1, 1);
    EXPECT_EQ(c.integer2, 2);
    EXPECT_EQ(c.integer3, 3);
    EXPECT_EQ(Entries(c.enemies), (std::vector<Entry>{{"mute", 0, 50}, {"cybe", 50, 100}}));
    EXPECT_EQ(c.bonusChance, 20);
    EXPECT_EQ(Entries(c.bonuses), (std::vector<Entry>{{"bonus_time", 0, 100}}));
    // Sources are filed under their group field as text, "1" here.
    const auto* group = Group("1");
    ASSERT_TRUE(group);
    ASSERT_EQ(group->size(), 1u);
    EXPECT_EQ(Vec3((*group)[0].x, (*group)[0].y, (*group)[0].z), Vec3(1, 2, 3));
    EXPECT_TRUE((*group)[0].flag);
    EXPECT_EQ((*group)[0].reserved, 0.25f);
    EXPECT_EQ(Entries((*group)[0].enemies), (std::vector<Entry>{{"mute", 0, 100}}));
}

TEST_F(MissionInfoTest, OddListsAreKeptAndLoggedWithTheWholeLine)
{
    struct Case {
        const char*        what;
        std::string        line;
        std::vector<Entry> enemies;
        int                mustBe100, wrongEnemy;
    };
    // Running ranges make 60+60 end at 120. A missing percentage reads as 0. An overflowing one is
    // held at 2147483647, and every later start stays there. A quoted empty bonus list logs
    // nothing.
    const Case cases[] = {
        {"60 + 60", "1 0 0 0 mute,60;cybe,60 0 b,100", {{"mute", 0, 60}, {"cybe", 60, 120}}, 1, 0},
        {"under 100", "1 0 0 0 mute,30 0 b,100", {{"mute", 0, 30}}, 1, 0},
        {"a wrong type", "1 0 0 0 tank,100 0 b,100", {{"tank", 0, 100}}, 0, 1},
        {"an empty bonus list", "1 0 0 0 mute,100 0 \"\"", {{"mute", 0, 100}}, 1, 0},
        {"no percentage", "1 0 0 0 mute 0 b,100", {{"mute", 0, 0}}, 1, 0},
        {"a huge percentage", "1 0 0 0 mute,99999999999;cybe,1 0 b,100",
         {{"mute", 0, 2147483647}, {"cybe", 2147483647, 2147483647}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.line + "\n");
        ASSERT_EQ(data.GetCheckPoints().size(), 1u);
        EXPECT_EQ(Entries(data.GetCheckPoints()[0].enemies), c.enemies);
        // Logged counts matching lines, so an expected 0 or 1 checks both that the line is absent
        // and that it is not repeated.
        EXPECT_EQ(Logged("MUST BE 100% in " + c.line), c.mustBe100);
        EXPECT_EQ(Logged("WRONG ENEMY IN " + c.line), c.wrongEnemy);
    }
}

TEST_F(MissionInfoTest, ShortLinesReadAsEmptyAndZeroWithFileAndLine)
{
    Load("// a comment\n7 x\n");
    ASSERT_EQ(data.GetCheckPoints().size(), 1u);
    const SPCheckPoint& c = data.GetCheckPoints()[0];
    EXPECT_EQ(c.value, 7.0f);
    EXPECT_EQ(c.integer1, 0);
    EXPECT_TRUE(c.enemies.empty());
    EXPECT_TRUE(c.bonuses.empty());
    EXPECT_EQ(Logged("[Data\\Levels\\m.txt] line 2: 2 of 7 fields"), 1);
    EXPECT_EQ(Logged("line 2: integer 1 \"x\" is no number"), 1);
}

TEST_F(MissionInfoTest, SourcesByFlagGroupAndLevel)
{
    // The group-1 lines check the flag text. The group-2 lines check a source the level lacks and
    // a group that appears twice.
    Load("1 0 0 0 mute,100 0 b,100\nsources\n"
         "src_a 1 0 0 mute,100\n"
         "north 1 00 0 mute,100\n"
         "gone 2 1 0 mute,100\n"
         "src_a 2 1 0 mute,100\n");
    const auto* one = Group("1");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 2u);
    EXPECT_FALSE((*one)[0].flag) << "exactly \"0\" is false";
    EXPECT_TRUE((*one)[1].flag) << "\"00\" is true";
    EXPECT_EQ((*one)[1].x, 20.0f);
    const auto* two = Group("2");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u) << "a group twice keeps both, in file order";
    EXPECT_EQ(Vec3((*two)[0].x, (*two)[0].y, (*two)[0].z), Vec3(0, 0, 0)) << "a source the level lacks";
    EXPECT_EQ((*two)[1].x, 1.0f);
    EXPECT_EQ(Logged("no enemy source \"gone\""), 1);

    // With no level loaded, no source is taken, the ones from the previous load are gone too, and
    // one line says why.
    world.level = false;
    Load("1 0 0 0 mute,100 0 b,100\nsources\nsrc_a 1 1 0 mute,100\nnorth 1 1 0 mute,100\n");
    EXPECT_EQ(data.GetEnemySources().size(), 0u);
    EXPECT_EQ(Logged("no level is loaded"), 1);
}

TEST_F(MissionInfoTest, ReloadsReplaceAndMissingFilesKeepTheSources)
{
    Load("1 0 0 0 mute,100 0 b,100\n2 0 0 0 mute,100 0 b,100\nsources\nsrc_a 1 1 0 mute,100\n");
    ASSERT_EQ(data.GetCheckPoints().size(), 2u);
    // A reload replaces the checkpoints rather than adding to them.
    Load("3 0 0 0 mute,100 0 b,100\n");                     // no "sources": every source goes
    ASSERT_EQ(data.GetCheckPoints().size(), 1u);
    EXPECT_EQ(data.GetCheckPoints()[0].value, 3.0f);
    EXPECT_EQ(data.GetEnemySources().size(), 0u);

    Load("1 0 0 0 mute,100 0 b,100\nsources\nsrc_a 1 1 0 mute,100\n");
    // A missing file and names that climb out of the levels folder with .. end the same way: no
    // checkpoints, the previous sources kept, and at least one line logged.
    for (const char* name : {"missing.txt", "..\\..\\etc\\passwd", "../m.txt"}) {
        SCOPED_TRACE(name);
        log.Clear();
        data.LoadMissionInfo(name, world);
        EXPECT_TRUE(data.GetCheckPoints().empty());
        EXPECT_EQ(data.GetEnemySources().size(), 1u) << "the sources stay as they were";
        EXPECT_FALSE(log.Lines().empty());
    }
}

// A mission that cannot be played is refused with its file named, so the campaign can say so.
TEST_F(MissionInfoTest, MissingEmptyOrCutMissionsAreRefusedByName)
{
    // A null text means the file is removed and not written again. A comment without a newline, or
    // a sources section alone, counts as having no checkpoint line.
    const struct { const char* text; bool played; const char* logged; } cases[] = {
        {nullptr,                              false, "[Data\\Levels\\m.txt] cannot be read"},
        {"",                                   false, "[Data\\Levels\\m.txt] has no checkpoint line"},
        {"// mission1.txt - the first mis",    false, "[Data\\Levels\\m.txt] has no checkpoint line"},
        {"sources\nsrc_a 1 1 0 mute,100\n",    false, "[Data\\Levels\\m.txt] has no checkpoint line"},
        {"1 0 0 0 mute,100 0 b,100\n",         true,  nullptr},
    };
    for (const auto& c : cases) {
        // The file is removed first so that each case starts without it; removing a path that is
        // not there only returns false.
        std::filesystem::remove(dir.Path() + "/Data/Levels/m.txt");
        if (c.text)
            dir.Write("Data/Levels/m.txt", c.text);
        log.Clear();
        EXPECT_EQ(data.LoadMissionInfo("m.txt", world), c.played) << (c.text ? c.text : "(missing)");
        if (c.logged) {
            EXPECT_EQ(Logged(c.logged), 1) << c.logged;
        }
    }
}

// A mission description is read up to 64 KB, as its format's page says: one of exactly that
// length loads, a byte more is not read at all (as a missing file), with a line naming the file,
// its length and the limit. The padding is a comment line after the checkpoint.
TEST_F(MissionInfoTest, AFileOfMoreThan64KBIsNotRead)
{
    // The prefix is 28 bytes, so the first case pads it with 65508 x's to reach exactly 65536.
    const std::string line = "1 0 0 0 mute,100 0 b,100\n// ";
    const struct { size_t bytes; bool read; } cases[] = {{65536, true}, {65537, false}};
    for (const auto& c : cases) {
        Load(line + std::string(c.bytes - line.size(), 'x'));
        EXPECT_EQ(data.GetCheckPoints().size(), c.read ? 1u : 0u) << c.bytes;
        // This expected line names the path in lower case under "Files:", not as Data\Levels like
        // the mission's own lines.
        EXPECT_EQ(Logged("Files: [data\\levels\\m.txt] is " + std::to_string(c.bytes) +
                         " bytes, more than the 65536 a file of its kind may hold: not read"),
                  c.read ? 0 : 1)
            << c.bytes;
    }
}

TEST_F(MissionInfoTest, TheDemoMissionLoadsOnLevel1WithNothingLogged)
{
    // The shipped mission file is read from the source tree. If it cannot be opened the text is
    // empty, and the size assertion below fails.
    std::ifstream in(std::string(KORSAVIA_SOURCE_DIR) + "/game/Data/Levels/mission1.txt");
    std::stringstream text;
    text << in.rdbuf();
    // These are the enemy types and source objects the file uses. With all of them present, any
    // logged line is an error in the file.
    world.types = {"mute", "cybe", "tankjr", "scav", "anubis", "beast", "fat", "junkie",
                   "gunmute", "pgirl", "oran", "shotgunner", "zombie", "snower", "boxer"};
    world.sources = {{"south", Vec3(20, 90, 0)}, {"east", Vec3(95, -30, 0)}, {"west", Vec3(-80, 20, 0)}};
    Load(text.str(), "mission1.txt");
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    ASSERT_EQ(data.GetCheckPoints().size(), 4u) << "one line per checkpoint of level1";
    for (const SPCheckPoint& c : data.GetCheckPoints()) {
        EXPECT_GT(c.value, 0.0f);
        EXPECT_GT(c.integer1, 0);
        EXPECT_GT(c.integer2, 0);
        // A last range ending at 100 means the bonus percentages add up to 100.
        EXPECT_EQ(c.bonuses.back().high, 100);
        for (const SPChanceEntry& bonus : c.bonuses)
            EXPECT_TRUE(bonus.name == "time_bonus" || bonus.name == "money_bonus" ||
                        bonus.name == "armor_bonus" || bonus.name == "super_bonus")
                << bonus.name;
    }
    for (const char* group : {"1", "2", "3", "4"})
        EXPECT_TRUE(Group(group)) << group;
}

}   // namespace
