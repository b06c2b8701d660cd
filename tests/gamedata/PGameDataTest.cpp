/*
 * Checks the game data that CPGameData loads from the game folder, through a fixture that supplies
 * the data object, a log capture and the Write and Read helpers keyed by EPGameDataFile. The tests
 * cover the defaults left when no file can be read and a single Load over all eleven files. They
 * also cover the field order of each semicolon-separated part table, malformed weapon lines and
 * the one log line each produces, repeated keys, and a second read of the same file. Load is
 * expected to reset the score counter. Each unreadable file adds one log line naming its path.
 */
#include "gamedata/GameDataFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using GameDataTest = CPGameDataFixture;

TEST_F(GameDataTest, WithoutFilesTheDefaultsStand)
{
    // The fixture's data object is the one GetInstance returns, so code that reaches the data
    // through the singleton sees whatever these tests load.
    EXPECT_EQ(CPGameData::GetInstance(), &data);
    EXPECT_EQ(data.Load(), 0);

    // Expected default scores in table order, highest first, falling from 4000 to 200 over the
    // twelve rows.
    const int32_t scores[] = {4000, 3500, 3000, 2500, 2000, 1800, 1600, 1400, 1200, 1000, 500, 200};
    ASSERT_EQ(data.GetScoreTable().size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(data.GetScoreTable()[i].name, "\xC8\xC3\xD0\xCE\xCA");  // "ИГРОК" in CP1251
        EXPECT_EQ(data.GetScoreTable()[i].score, scores[i]);
    }
    EXPECT_EQ(data.GetCurrentMission(), 1);
    EXPECT_EQ(data.GetMoney(), 0.0f);
    EXPECT_EQ(data.GetScoreCounter(), 0);
    EXPECT_FALSE(data.IsDifficult());
    // Summing the line counts of all seven part tables checks in one expectation that none of them
    // holds a line.
    EXPECT_EQ(data.GetWeapons().GetLineCount() + data.GetMines().GetLineCount() +
                  data.GetSuperWeapons().GetLineCount() + data.GetBumpers().GetLineCount() +
                  data.GetEquipment().GetLineCount() + data.GetArmor().GetLineCount() +
                  data.GetEngines().GetLineCount(),
              0u);
    EXPECT_TRUE(data.GetStrings().empty());
    EXPECT_TRUE(data.GetShopRows().empty());
    EXPECT_EQ(data.GetCarSettings(), SPCarSettings());
    EXPECT_EQ(data.GetRealCarSettings(), SPCarSettings());
    const SPDifficultyCoefficients& k = data.GetCoefficients();
    EXPECT_EQ(k.enemyLife, 1.0f);
    EXPECT_EQ(k.bonusChance, 1.0f);
    EXPECT_EQ(k.damage, 1.0f);
    EXPECT_EQ(k.levelTime, 1.0f);
    // One line for each of the eleven files, naming it.
    EXPECT_EQ(log.Lines().size(), 11u);
    // The log quotes each path as the loader spells it, keeping its own capitalisation and
    // backslash separators.
    EXPECT_TRUE(log.Contains("[Data\\w_info.dat] cannot be read"));
    EXPECT_TRUE(log.Contains("[DATA\\player.dat] cannot be read"));
}

// One valid line goes into each of the eleven files, so a single Load must fill every table and
// log nothing.
TEST_F(GameDataTest, LoadReadsEveryFileFromTheGameFolder)
{
    Write(EPGameDataFile::Coefficients, "2\n3\n4\n5\n");
    Write(EPGameDataFile::Weapons, "lgun;w_lgun;500;1;60;0;4;8;60;8;0.9;w_lgun_text;1\n");
    Write(EPGameDataFile::Mines, "mine_a;m;300;1;60;0.1;5;1;3;0;mt;1\n");
    Write(EPGameDataFile::Bumpers, "bamper1;b;400;10;bt;1\n");
    Write(EPGameDataFile::SuperWeapons, "smart;s;2500;st;2\n");
    Write(EPGameDataFile::Equipment, "laser;e;600;0;et;1\n");
    Write(EPGameDataFile::Armor, "armor1;a;600;150;at;1\n");
    Write(EPGameDataFile::Engines, "engine1;d;800;20;1;1;0.06;0.1;dt;1\n");
    Write(EPGameDataFile::Player, "lgun\nnone\nnone\nmine_a\narmor1\nbamper1\nengine1\nnone\n0\nlaser\nnone\n");
    Write(EPGameDataFile::Strings, "w_lgun~Gun\n");
    Write(EPGameDataFile::Shop, "lgun;none;none;laser;none;bamper1;engine1;armor1;1;mine_a\n");
    // A counter set before Load shows that Load puts it back to 0.
    data.SetScoreCounter(7);

    data.Load();

    // gtest streams the message only when the expectation fails, which is exactly when Lines()[0]
    // exists, so the first complaint is shown.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
    EXPECT_EQ(data.GetScoreCounter(), 0);
    // levelTime comes from the fourth line of the coefficients file, 5.
    EXPECT_EQ(data.GetCoefficients().levelTime, 5.0f);
    EXPECT_NE(data.GetWeapons().Find("lgun"), nullptr);
    EXPECT_NE(data.GetMines().Find("mine_a"), nullptr);
    // Bumpers, armour and engines are looked up through FindByNameA, FindByNameB and FindByNameC.
    // The fields read below show which record type each returns.
    EXPECT_NE(data.FindByNameA("bamper1"), nullptr);
    EXPECT_NE(data.GetSuperWeapons().Find("smart"), nullptr);
    EXPECT_NE(data.GetEquipment().Find("laser"), nullptr);
    EXPECT_EQ(data.FindByNameB("armor1")->carHealth, 150.0f);
    EXPECT_EQ(data.FindByNameC("engine1")->coolingRate, 0.1f);
    // The player file's fourth line is the mine slot, so the loaded car settings carry "mine_a".
    EXPECT_EQ(data.GetRealCarSettings().mine, "mine_a");
    // A strings line splits at the tilde into a key and its text.
    EXPECT_EQ(*data.GetStrings().Find("w_lgun"), "Gun");
    ASSERT_EQ(data.GetShopRows().size(), 1u);
    // No shop field spells "smart", yet the row reports that key, the only one in the super weapon
    // table.
    EXPECT_EQ(data.GetShopRows()[0].superWeapon, "smart");
}

TEST_F(GameDataTest, EachTableReadsItsFieldsInFileOrder)
{
    // Weapon columns in order, thirteen fields: key, name key, price, shot cost, script value 1,
    // script value 2, damage, regeneration, capacity, fire rate, script value 3, text key,
    // availability mission. The values are distinct and some are fractional, so a swapped column
    // or a float read as an int fails.
    Read(EPGameDataFile::Weapons, "lgun;w_name;500;2;60.5;7;4.25;8.5;60;8;0.9;w_text;3\n");
    const SPWeaponInfo* w = data.GetWeapons().Find("lgun");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->nameKey, "w_name");
    EXPECT_EQ(w->price, 500);
    EXPECT_EQ(w->shotCost, 2);
    EXPECT_EQ(w->scriptValue1, 60.5f);
    EXPECT_EQ(w->scriptValue2, 7);
    EXPECT_EQ(w->damage, 4.25f);
    EXPECT_EQ(w->regeneration, 8.5f);
    EXPECT_EQ(w->capacity, 60);
    EXPECT_EQ(w->fireRate, 8.0f);
    EXPECT_EQ(w->scriptValue3, 0.9f);
    EXPECT_EQ(w->textKey, "w_text");
    EXPECT_EQ(w->availabilityMission, 3);

    // Mine columns, twelve fields: key, name key, price, shot cost, script value 1, regeneration,
    // capacity, fire rate, trigger radius, script value 2, text key, availability mission.
    Read(EPGameDataFile::Mines, "mine_x;m_name;300;2;60;0.5;5;1.5;3.25;9;m_text;4\n");
    const SPMineInfo* m = data.GetMines().Find("mine_x");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nameKey, "m_name");
    EXPECT_EQ(m->price, 300);
    EXPECT_EQ(m->shotCost, 2);
    EXPECT_EQ(m->scriptValue1, 60.0f);
    EXPECT_EQ(m->regeneration, 0.5f);
    EXPECT_EQ(m->capacity, 5);
    EXPECT_EQ(m->fireRate, 1.5f);
    EXPECT_EQ(m->triggerRadius, 3.25f);
    EXPECT_EQ(m->scriptValue2, 9.0f);
    EXPECT_EQ(m->textKey, "m_text");
    EXPECT_EQ(m->availabilityMission, 4);

    // Engine columns, ten fields: key, name key, price, three car parameters, heating rate,
    // cooling rate, text key, availability mission.
    Read(EPGameDataFile::Engines, "engine1;d_name;800;20;1.5;2.5;0.06;0.1;d_text;2\n");
    const SPEngineInfo* d = data.FindByNameC("engine1");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameKey, "d_name");
    EXPECT_EQ(d->price, 800);
    EXPECT_EQ(d->carParameter1, 20.0f);
    EXPECT_EQ(d->carParameter2, 1.5f);
    EXPECT_EQ(d->carParameter3, 2.5f);
    EXPECT_EQ(d->heatingRate, 0.06f);
    EXPECT_EQ(d->coolingRate, 0.1f);
    EXPECT_EQ(d->textKey, "d_text");
    EXPECT_EQ(d->availabilityMission, 2);

    // The four short tables: key; name key; price; [value;] text key; availability.
    Read(EPGameDataFile::SuperWeapons, "smart;sw;2500;sw_t;2\n");
    Read(EPGameDataFile::Bumpers, "bamper1;b;400;10.5;b_t;1\n");
    Read(EPGameDataFile::Equipment, "repair;e;1500;1.25;e_t;5\n");
    Read(EPGameDataFile::Armor, "armor1;a;600;150;a_t;3\n");
    // The four record types convert to SPPartInfo pointers, so the shared price, name key, text
    // key and mission are checked through one loop. Each case also pairs its part with its own
    // extra value. The super weapon has none, so 0 is compared with 0.
    const struct { const SPPartInfo* part; float value; float expected; int price; int mission; } cases[] = {
        {data.GetSuperWeapons().Find("smart"), 0, 0, 2500, 2},
        {data.FindByNameA("bamper1"), data.FindByNameA("bamper1")->bumperValue, 10.5f, 400, 1},
        {data.GetEquipment().Find("repair"), data.GetEquipment().Find("repair")->effectValue, 1.25f, 1500, 5},
        {data.FindByNameB("armor1"), data.FindByNameB("armor1")->carHealth, 150.0f, 600, 3},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.part, nullptr);
        EXPECT_EQ(c.part->price, c.price) << c.part->nameKey;
        EXPECT_EQ(c.value, c.expected) << c.part->nameKey;
        // Every text key here is its name key with "_t" appended, so this one check covers all
        // four tables.
        EXPECT_EQ(c.part->textKey, c.part->nameKey + "_t");
        EXPECT_EQ(c.part->availabilityMission, c.mission) << c.part->nameKey;
    }
    // None of these well-formed lines may log.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GameDataTest, PartLinesOfEveryShape)
{
    // The cases pin down these outcomes. A two-field line keeps its key and name, with zeros and
    // empty text elsewhere. Fields past the thirteenth are dropped. Double quotes let a field hold
    // semicolons and are removed. A word or an empty field gives 0. A price beyond 32 bits clamps
    // to INT32_MAX or INT32_MIN. A float far below the float range clamps to -FLT_MAX. "nan" gives
    // 0. "12abc" keeps its leading 12.
    const struct {
        const char* line;
        const char* key;
        const char* nameKey;
        int         price;
        float       damage;
        const char* textKey;
        int         mission;
        const char* logged;                      // fragment of the one log line, or ""
    } cases[] = {
        {"a;n;5;1;2;3;4.5;5;6;7;8;t;2", "a", "n", 5, 4.5f, "t", 2, ""},
        {"b;n", "b", "n", 0, 0, "", 0, "line 1: 2 of 13 fields"},
        {"c;n;5;1;2;3;4.5;5;6;7;8;t;2;extra;more", "c", "n", 5, 4.5f, "t", 2, "more than 13 fields"},
        {"d;\"n;m\";5;1;2;3;4.5;5;6;7;8;\"t;u\";2", "d", "n;m", 5, 4.5f, "t;u", 2, ""},
        {"e;n;five;1;2;3;4.5;5;6;7;8;t;2", "e", "n", 0, 4.5f, "t", 2, "price \"five\" is no number"},
        {"f;n;99999999999;1;2;3;4.5;5;6;7;8;t;2", "f", "n", INT32_MAX, 4.5f, "t", 2, "out of range"},
        {"g;n;-99999999999;1;2;3;4.5;5;6;7;8;t;2", "g", "n", INT32_MIN, 4.5f, "t", 2, "price \"-99999999999\" is out of range"},
        {"g;n;5;1;2;3;-1e99;5;6;7;8;t;2", "g", "n", 5, -FLT_MAX, "t", 2, "damage \"-1e99\" is out of range"},
        {"g;n;5;1;2;3;nan;5;6;7;8;t;2", "g", "n", 5, 0, "t", 2, "damage \"nan\" is no number"},
        {"h;n;12abc;1;2;3;4.5;5;6;7;8;t;2", "h", "n", 12, 4.5f, "t", 2, "text after the number"},
        {"i;n;5;1;2;3;;5;6;7;8;t;2", "i", "n", 5, 0, "t", 2, "damage \"\" is no number"},
    };
    for (const auto& c : cases) {
        // The log is cleared per case so that the expected single line belongs to this line alone.
        log.Clear();
        Read(EPGameDataFile::Weapons, c.line);
        const SPWeaponInfo* w = data.GetWeapons().Find(c.key);
        ASSERT_NE(w, nullptr) << c.line;
        EXPECT_EQ(w->nameKey, c.nameKey) << c.line;
        EXPECT_EQ(w->price, c.price) << c.line;
        EXPECT_EQ(w->damage, c.damage) << c.line;
        EXPECT_EQ(w->textKey, c.textKey) << c.line;
        EXPECT_EQ(w->availabilityMission, c.mission) << c.line;
        if (*c.logged) {
            ASSERT_EQ(log.Lines().size(), 1u) << c.line;
            EXPECT_TRUE(log.Contains(c.logged)) << log.Lines()[0];
            // Every complaint carries the "GameData:" prefix, the file's path and the line number
            // ahead of the fault.
            EXPECT_TRUE(log.Contains("GameData: [Data\\w_info.dat] line 1:")) << log.Lines()[0];
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.line;
        }
    }
}

TEST_F(GameDataTest, ARepeatedKeyKeepsTheLastRecordAndBothLines)
{
    // The "// armour" and "[first]" lines are neither parts nor complaints: three records remain
    // out of five lines, and the log stays empty.
    Read(EPGameDataFile::Armor, "// armour\n[first]\narmor1;a;600;150;t;1\narmor2;b;700;200;t;1\narmor1;c;900;300;t;2\n");
    const CPPartTable<SPArmorInfo>& armor = data.GetArmor();
    // The two counts differ on a repeated key: GetKeyCount counts distinct keys, 2 here, while the
    // line list keeps all three lines in file order. Find returns the last record for "armor1".
    EXPECT_EQ(armor.GetKeyCount(), 2u);
    EXPECT_EQ(armor.Find("armor1")->nameKey, "c");
    EXPECT_EQ(data.FindByNameB("armor1")->carHealth, 300.0f);
    ASSERT_EQ(armor.GetLineCount(), 3u);
    const char* keys[] = {"armor1", "armor2", "armor1"};
    const char* names[] = {"a", "b", "c"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(armor.GetLineKey(i), keys[i]);
        EXPECT_EQ(armor.GetLinePart(i).nameKey, names[i]);
    }
    // IsPartKey finds a key read into the armour table and compares it case-sensitively.
    EXPECT_TRUE(data.IsPartKey("armor2"));
    EXPECT_FALSE(data.IsPartKey("Armor2"));      // exact comparison
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GameDataTest, ReadingAFileAgainReplacesItsTable)
{
    // The second Read holds only b3. Afterwards b1 is gone, so reading a file drops its earlier
    // lines rather than adding to them.
    Read(EPGameDataFile::Bumpers, "b1;n;1;0;t;1\nb2;n;2;0;t;1\n");
    Read(EPGameDataFile::Bumpers, "b3;n;3;0;t;1\n");
    ASSERT_EQ(data.GetBumpers().GetLineCount(), 1u);
    EXPECT_EQ(data.GetBumpers().GetLineKey(0), "b3");
    EXPECT_EQ(data.FindByNameA("b1"), nullptr);
}

} // namespace
