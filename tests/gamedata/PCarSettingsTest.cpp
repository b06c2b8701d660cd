// The shop rows, the strings, the player's car, the coefficients and the pricing of
// CPGameData.
#include "gamedata/GameDataFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test reads its tables as text into the fixture's game data. Only the player and coefficient
// tests read files from disk.
class CarSettingsTest : public CPGameDataFixture {
protected:
    // One part of each table, each price a different power of two, so a sum names its parts.
    void LoadPricedTables()
    {
        // Each line is a name, a second field and a price. The part prices are 1 to 256, so every
        // part together costs 511. The super weapon costs 1000 per charge.
        Read(EPGameDataFile::Weapons, "w1;n;1\nw2;n;2\nw3;n;4\n");
        Read(EPGameDataFile::Equipment, "e1;n;8\ne2;n;16\n");
        Read(EPGameDataFile::Bumpers, "b;n;32\n");
        Read(EPGameDataFile::Engines, "d;n;64\n");
        Read(EPGameDataFile::Armor, "a;n;128\n");
        Read(EPGameDataFile::Mines, "m;n;256\n");
        Read(EPGameDataFile::SuperWeapons, "smart;n;1000\n");
        log.Clear();                             // the short lines are logged
    }
};

// A configuration with every field set to its own name.
SPCarSettings Distinct()
{
    // The count of 3 matches the charges written in the shop row and the player file below.
    SPCarSettings s;
    s.weapon1 = "w1";
    s.weapon2 = "w2";
    s.weapon3 = "w3";
    s.equipment1 = "e1";
    s.equipment2 = "e2";
    s.bumper = "b";
    s.engine = "d";
    s.armor = "a";
    s.superWeapon = "smart";
    s.superWeaponCount = 3;
    s.mine = "m";
    return s;
}

TEST_F(CarSettingsTest, ShopRowFieldsLandInTheirSlots)
{
    LoadPricedTables();
    // A row has ten fields: three weapons, two equipment slots, bumper, engine, armour, super
    // weapon count and mine. It names no super weapon, yet the count brings "smart", the only one
    // loaded.
    Read(EPGameDataFile::Shop, "w1;w2;w3;e1;e2;b;d;a;3;m\n");
    ASSERT_EQ(data.GetShopRows().size(), 1u);
    EXPECT_EQ(data.GetShopRows()[0], Distinct());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CarSettingsTest, ShopRowsEmptySlotsAndSuperWeapon)
{
    LoadPricedTables();
    // Only "none" in lower case marks an empty slot. Other spellings are kept as part names and
    // logged as unknown. A count above zero gives "smart", while 0 and -1 leave the super weapon
    // empty and keep the count as read.
    const struct { const char* line; const char* weapon1; const char* superWeapon; int count; bool logged; } cases[] = {
        {"none;none;none;none;none;none;none;none;0;none", "", "", 0, false},
        {"None;none;none;none;none;none;none;none;0;none", "None", "", 0, true},   // a part name
        {"NONE;none;none;none;none;none;none;none;0;none", "NONE", "", 0, true},
        {"w1;none;none;none;none;none;none;none;2;none", "w1", "smart", 2, false},
        {"w1;none;none;none;none;none;none;none;1;none", "w1", "smart", 1, false},
        {"w1;none;none;none;none;none;none;none;0;none", "w1", "", 0, false},
        {"w1;none;none;none;none;none;none;none;-1;none", "w1", "", -1, false},
    };
    for (const auto& c : cases) {
        log.Clear();
        Read(EPGameDataFile::Shop, c.line);
        ASSERT_EQ(data.GetShopRows().size(), 1u) << c.line;
        const SPCarSettings& row = data.GetShopRows()[0];
        EXPECT_EQ(row.weapon1, c.weapon1) << c.line;
        EXPECT_EQ(row.superWeapon, c.superWeapon) << c.line;
        EXPECT_EQ(row.superWeaponCount, c.count) << c.line;
        // The mine field is "none" in every case, so it is always empty.
        EXPECT_EQ(row.mine, "") << c.line;
        EXPECT_EQ(log.Contains("is in no line of its table; kept as read"), c.logged) << c.line;
    }
}

TEST_F(CarSettingsTest, ShortAndLongShopRowsAreLoggedAndKept)
{
    Read(EPGameDataFile::Shop, "w1;w2\n[mission 2]\nw1;w2;w3;e1;e2;b;d;a;0;m;extra\n");
    ASSERT_EQ(data.GetShopRows().size(), 2u);
    EXPECT_EQ(data.GetShopRows()[0].weapon2, "w2");
    EXPECT_EQ(data.GetShopRows()[0].mine, "");
    EXPECT_EQ(data.GetShopRows()[1].mine, "m");
    EXPECT_TRUE(log.Contains("[Data\\shop.dat] line 1: 2 of 10 fields"));
    EXPECT_TRUE(log.Contains("[Data\\shop.dat] line 3: more than 10 fields"));
}

TEST_F(CarSettingsTest, StringLines)
{
    Read(EPGameDataFile::Strings,
         "a~Alpha\n"
         "b~Beta~ignored\n"                      // a third field is ignored
         "c\n"                                   // no "~": the empty text
         "d~\"x~y\"\n"                           // quotes group the delimiter
         "e~first\n"
         "e~second\n");                          // a later line replaces
    const struct { const char* key; const char* text; } cases[] = {
        {"a", "Alpha"}, {"b", "Beta"}, {"c", ""}, {"d", "x~y"}, {"e", "second"},
    };
    for (const auto& c : cases) {
        const std::string* text = data.GetStrings().Find(c.key);
        ASSERT_NE(text, nullptr) << c.key;
        EXPECT_EQ(*text, c.text) << c.key;
    }
    EXPECT_EQ(data.GetStrings().size(), 5u);
    // Only the line with a third field and the line without "~" are logged; the quoted delimiter
    // and the repeated key are not.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("[Data\\strings.txt] line 2: more than 2 fields"));
    EXPECT_TRUE(log.Contains("[Data\\strings.txt] line 3: 1 of 2 fields"));
}

TEST_F(CarSettingsTest, PlayerFileLinesLandInTheirFields)
{
    LoadPricedTables();
    // The file's order: weapons, mine, armour, bumper, engine, super weapon, count, equipment.
    Write(EPGameDataFile::Player, "// start\nw1\nw2\nw3\nm\na\nb\nd\nsmart\n3\ne1\ne2\n");
    // LoadPlayer reads the file from the game folder and fills both the pending and the active
    // settings. The comment line is not one of the eleven.
    data.LoadPlayer();
    EXPECT_EQ(data.GetCarSettings(), Distinct());
    EXPECT_EQ(data.GetRealCarSettings(), Distinct());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CarSettingsTest, PlayerFileFaults)
{
    LoadPricedTables();
    const struct {
        const char* text;
        // An explicit length is needed because strlen would stop at an embedded zero; 18 reaches
        // past the last newline to the literal's own terminating zero.
        size_t      length;                      // 0: up to the terminating zero
        const char* weapon1;
        const char* weapon3;
        int         count;
        const char* logged;                      // fragment of a log line, or ""
    } cases[] = {
        {"none\nw2\nNone\nm\na\nb\nd\nnone\n0\ne1\ne2\n", 0, "", "None", 0, "weapon 3 \"None\""},
        {"w1\nw2\n", 0, "w1", "", 0, "has 2 of 11 lines"},
        {"w1\nw2\nw3\nm\na\nb\nd\nsmart\n99999999999\ne1\ne2\n", 0, "w1", "w3", INT32_MAX, "out of range"},
        {"w1\nw2\nw3\nm\na\nb\nd\nsmart\nmany\ne1\ne2\n", 0, "w1", "w3", 0, "\"many\" is no number"},
        {"w1\nw2\nw3\nm\na\nb\nd\nsmart\n1\ne1\ne2\nx\n", 0, "w1", "w3", 1, "has 12 of 11 lines"},
        {"w1\nw2\nw3\0garbage\n", 18, "", "", 0, "holds a zero byte"},
        {"", 0, "", "", 0, "has 0 of 11 lines"},
    };
    for (const auto& c : cases) {
        log.Clear();
        // Setting and then resetting makes both configurations Distinct. An empty field afterwards
        // therefore shows the read overwrote it, and the equality check shows the read set both.
        data.SetCarSettings(Distinct());
        data.ResetCarSettings();
        Read(EPGameDataFile::Player, std::string(c.text, c.length ? c.length : std::strlen(c.text)));
        EXPECT_EQ(data.GetCarSettings().weapon1, c.weapon1) << c.text;
        EXPECT_EQ(data.GetCarSettings().weapon3, c.weapon3) << c.text;
        EXPECT_EQ(data.GetCarSettings().superWeaponCount, c.count) << c.text;
        EXPECT_EQ(data.GetRealCarSettings(), data.GetCarSettings()) << c.text;
        EXPECT_TRUE(log.Contains(c.logged)) << c.text;
    }
    // Not text: one line, and the car is empty.
    log.Clear();
    // A zero byte makes the file no text: the whole car is dropped, with exactly one line.
    Read(EPGameDataFile::Player, std::string("w1\n\0\n", 5));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(data.GetRealCarSettings(), SPCarSettings());

    // Missing: the empty car both pending and active.
    data.SetCarSettings(Distinct());
    data.ResetCarSettings();
    log.Clear();
    // A missing player file empties both the pending and the active car, with one line.
    data.LoadPlayer();
    EXPECT_EQ(data.GetCarSettings(), SPCarSettings());
    EXPECT_EQ(data.GetRealCarSettings(), SPCarSettings());
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(CarSettingsTest, CoefficientRule)
{
    enum EPFile { Whole, Short, Missing, Damaged, Zeros };
    // The texts are indexed by EPFile. A null entry means no coeff.dat is written.
    const char* const texts[] = {
        "0.5\n0.25\n2\n3\n",                     // life, damage, bonus, time
        "0.5\n0.25\n",
        nullptr,
        "\x89PNG\n0.25\n#\n",                   // lines no number (binary bytes would make it no text)
        "0\n0\n0\n0\n",
    };
    const struct {
        int    difficulty;                       // the configuration value
        bool   flag;                             // the game's hard mode
        EPFile file;
        float  life, damage, bonus, time;
        size_t logLines;
    } cases[] = {
        {0, false, Whole, 0.5f, 0.25f, 2, 3, 0},
        {0, true, Whole, 0.5f, 0.25f, 2, 3, 0},  // the flag alone changes nothing
        {1, false, Whole, 0.5f, 0.25f, 2, 3, 0}, // nor the setting alone
        {1, true, Whole, 1, 1, 1, 1, 0},         // both: 1.0, the file is not read
        {1, true, Missing, 1, 1, 1, 1, 0},
        {0, false, Short, 0.5f, 0.25f, 1, 1, 2}, // missing lines keep 1.0
        {0, false, Missing, 1, 1, 1, 1, 1},
        {0, false, Damaged, 1, 0.25f, 1, 1, 3},  // two lines no number, one line missing
        {0, false, Zeros, 0, 0, 0, 0, 0},        // a written 0 stays 0
    };
    for (const auto& c : cases) {
        // Each case uses a new folder and game-data object, so no value is left over from the case
        // before it.
        CPTempDir folder;
        CPGameData fresh;
        if (texts[c.file])
            folder.Write("Data/coeff.dat", texts[c.file]);
        // TearDown puts g_difficulty back to 0 after the test.
        g_difficulty = c.difficulty;
        fresh.SetDifficult(c.flag);
        log.Clear();
        fresh.LoadCoefficients();
        const SPDifficultyCoefficients& k = fresh.GetCoefficients();
        const std::string label = std::to_string(c.difficulty) + "/" + std::to_string(c.flag) + "/" +
                                  std::to_string(c.file);
        EXPECT_EQ(k.enemyLife, c.life) << label;
        EXPECT_EQ(k.damage, c.damage) << label;
        EXPECT_EQ(k.bonusChance, c.bonus) << label;
        EXPECT_EQ(k.levelTime, c.time) << label;
        EXPECT_EQ(log.Lines().size(), c.logLines) << label;
    }
}

TEST_F(CarSettingsTest, ACoefficientLineLostLaterKeepsTheEarlierValue)
{
    // The second read sets life to 0.75 and keeps 0.25 for the broken damage line. For its two
    // missing lines it keeps 2 and 3, not 1.0. The expected line writes the folder as DATA.
    Read(EPGameDataFile::Coefficients, "0.5\n0.25\n2\n3\n");
    Read(EPGameDataFile::Coefficients, "0.75\nbroken\n");
    const SPDifficultyCoefficients& k = data.GetCoefficients();
    EXPECT_EQ(k.enemyLife, 0.75f);
    EXPECT_EQ(k.damage, 0.25f);
    EXPECT_EQ(k.bonusChance, 2.0f);
    EXPECT_EQ(k.levelTime, 3.0f);
    EXPECT_TRUE(log.Contains("[DATA\\coeff.dat] line 2: damage \"broken\" is no number; the coefficient stays 0.25"));
    EXPECT_TRUE(log.Contains("no line for the bonus chance coefficient; it stays 2"));
}

TEST_F(CarSettingsTest, CarCost)
{
    LoadPricedTables();
    SPCarSettings smartOnly;
    smartOnly.superWeapon = "smart";
    smartOnly.superWeaponCount = 3;
    SPCarSettings smartNone = smartOnly;
    smartNone.superWeaponCount = 0;
    SPCarSettings unknown = Distinct();
    unknown.weapon2 = "nothing";
    unknown.superWeaponCount = 1;

    // Every part costs 511 plus 3 charges at 1000, which is 3511. In the unknown case weapon2
    // costs nothing, so the cost is 511 - 2 plus one charge, which is 1509. A count of 0 makes the
    // super weapon free.
    const struct { const char* label; SPCarSettings settings; float cost; } cases[] = {
        {"empty", SPCarSettings(), 0},
        {"every part, 3 charges", Distinct(), 511 + 3000},
        {"smart x 3", smartOnly, 3000},
        {"smart x 0", smartNone, 0},
        {"an unknown weapon costs 0", unknown, 511 - 2 + 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data.CalcCarCost(c.settings), c.cost) << c.label;

    // The unknown part is logged once, however often it is priced.
    data.CalcCarCost(unknown);
    size_t lines = 0;
    for (const std::string& line : log.Lines())
        lines += line.find("\"nothing\" is in no table") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(CarSettingsTest, SuperWeaponPriceTimesCountDoesNotOverflow)
{
    // 2000000000 charges at 2000000000 each is 4e18, far past the int range. The cost must come
    // out as that product, and a count of -2 gives -4e9 with no clamp.
    Read(EPGameDataFile::SuperWeapons, "smart;n;2000000000\n");
    SPCarSettings settings;
    settings.superWeapon = "smart";
    settings.superWeaponCount = 2000000000;
    EXPECT_FLOAT_EQ(data.CalcCarCost(settings), 4.0e18f);
    settings.superWeaponCount = -2;
    EXPECT_FLOAT_EQ(data.CalcCarCost(settings), -4.0e9f);
}

TEST_F(CarSettingsTest, SettingAndResettingCopyEveryField)
{
    // SetCarSettings changes only the pending configuration. The active one stays empty until
    // ResetCarSettings copies the pending one over it.
    data.SetCarSettings(Distinct());
    EXPECT_EQ(data.GetCarSettings(), Distinct());
    EXPECT_EQ(data.GetRealCarSettings(), SPCarSettings());
    data.ResetCarSettings();
    EXPECT_EQ(data.GetRealCarSettings(), Distinct());
    // Each field alone makes two configurations differ.
    for (size_t i = 0; i < kCarFieldCount; ++i) {
        SPCarSettings other = Distinct();
        // Each kCarFields entry points at either a text member or an integer member. Changing just
        // that one member shows that the inequality looks at every field.
        const SPRecordField<SPCarSettings>& field = kCarFields[i];
        if (field.text)
            other.*field.text += "x";
        else
            other.*field.integer += 1;
        EXPECT_NE(other, Distinct()) << field.name;
    }
}

} // namespace
