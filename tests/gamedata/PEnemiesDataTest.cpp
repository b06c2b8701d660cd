/*
 * Tests the enemy type table, which reads lines of a type name, a blank and five ';'-separated
 * fields into a record per type. The cases cover how fields split, quote and fail to parse, and
 * which log line each fault gives. A later line for the same name replaces the earlier one, and an
 * unknown name asked through GetEnemyData is added with default values. Load reads a file from the
 * temporary game folder and returns a status code, logging when the file is missing.
 */
#include "gamedata/PEnemiesData.h"

#include "base/PWinTypes.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EnemiesDataTest : public ::testing::Test {
protected:
    // The last argument is the name the log lines use.
    void Read(const std::string& text) { table.Read(text.data(), static_cast<int>(text.size()), "test.dat"); }

    CPTempDir     dir;
    CPLogCapture  log;
    CPEnemiesData table;
};

TEST_F(EnemiesDataTest, LinesGiveFiveValuesInFileOrder)
{
    const struct {
        const char* line;
        float       value1;
        const char* text2;
        float       value3;
        const char* text4;
        const char* text5;
        const char* logged;                      // fragment of a log line, or ""
    } cases[] = {
        {"t 1.5;name;2.5;desc;hint", 1.5f, "name", 2.5f, "desc", "hint", ""},
        {"t", 0, "", 0, "", "", "line 1: 0 of 5 fields"},                      // name only
        {"t 1;a b;2;c;d", 1, "a", 0, "", "", "a blank outside quotes ends the data"},
        {"t \"1;a b;2;c;d\"", 1, "a b", 2, "c", "d", ""},                        // quoted blank
        {"t 1;x;2", 1, "x", 2, "", "", "3 of 5 fields"},
        {"t 1;x;2;y;z;extra", 1, "x", 2, "y", "z", "more than 5 fields"},
        {"t many;x;1e99;y;z", 0, "x", 3.40282347e38f, "y", "z", "value 1 \"many\" is no number"},
    };
    for (const auto& c : cases) {
        log.Clear();
        Read(c.line);
        const SPEnemyData* data = table.Find("t");
        ASSERT_NE(data, nullptr) << c.line;
        EXPECT_EQ(data->value1, c.value1) << c.line;
        EXPECT_EQ(data->text2, c.text2) << c.line;
        EXPECT_EQ(data->value3, c.value3) << c.line;
        EXPECT_EQ(data->text4, c.text4) << c.line;
        EXPECT_EQ(data->text5, c.text5) << c.line;
        if (*c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << c.line;
        else
            EXPECT_TRUE(log.Lines().empty()) << c.line << ": " << log.Lines()[0];
    }
}

TEST_F(EnemiesDataTest, TheLaterLineOfATypeWinsAndNamesAreExact)
{
    // The comment and bracket lines make no types. Names are case-sensitive, so the table holds
    // mute and Mute.
    Read("// types\n[section]\nmute 1;first;1;a;b\nMute 2;other;2;c;d\nmute 3;second;3;e;f\n");
    EXPECT_EQ(table.GetTypes().size(), 2u);
    EXPECT_EQ(table.Find("mute")->text2, "second");
    EXPECT_EQ(table.Find("mute")->value1, 3.0f);
    EXPECT_EQ(table.Find("Mute")->text2, "other");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EnemiesDataTest, AnUnknownTypeGetsADefaultRecord)
{
    Read("mute 1;name;1;desc;hint\n");
    // Unlike Find, GetEnemyData adds a default record for an unknown name, which is why the table
    // grows to two.
    SPEnemyData& unknown = table.GetEnemyData("nobody");
    EXPECT_EQ(unknown.value1, 0.0f);
    EXPECT_EQ(unknown.value3, 0.0f);
    EXPECT_EQ(unknown.text2, "");
    EXPECT_EQ(unknown.text4, "");
    EXPECT_EQ(unknown.text5, "");
    EXPECT_EQ(table.GetTypes().size(), 2u);      // the look-up added it
    EXPECT_EQ(table.GetEnemyData("mute").text2, "name");
}

TEST_F(EnemiesDataTest, LoadReadsTheFileOrLogsItsAbsence)
{
    EXPECT_EQ(CPEnemiesData::GetInstance(), &table);
    // The missing file gives E_FAIL and leaves the table empty. After the file is written as
    // Data/Enemies.dat, the same lower-case, backslash name loads it.
    EXPECT_EQ(table.Load("data\\enemies.dat"), E_FAIL);
    EXPECT_TRUE(table.GetTypes().empty());
    EXPECT_TRUE(log.Contains("Enemies: [data\\enemies.dat] cannot be read"));

    dir.Write("Data/Enemies.dat", "zombie 1;enemy_zombie;1;t;h\n");
    EXPECT_EQ(table.Load("data\\enemies.dat"), S_OK);
    ASSERT_NE(table.Find("zombie"), nullptr);
    EXPECT_EQ(table.Find("zombie")->text5, "h");
}

} // namespace
