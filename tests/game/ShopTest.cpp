// The shop's script functions: part information and lists, car settings, money, the automatic
// choice, the super weapon and the two difficulty values.
#include "GameBindingsFixture.h"

#include "core/PGlobalTimer.h"
#include "world/shots/PShot.h"
#include "world/shots/PShotFactory.h"
#include "world/shots/PWeaponsSystem.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// key; name; price; shot cost; sv1; sv2; damage; regen; capacity; rate; sv3; text; mission
const char kWeapons[] =
    "mgun;n_mgun;100;1;0.5;2;10;3;50;4;0.25;t_mgun;0\n"
    "lgun;n_lgun;200;1;0;0;5;1;20;2;0;t_lgun;1\n"
    "rlauncher;n_rl;900;1;0;0;5;1;20;2;0;t_rl;2\n"
    "mgun;n_mgun;100;1;0;0;5;1;20;2;0;t_mgun;1\n"     // twice in the file
    "gauss;n_gauss;5000;1;0;0;5;1;20;2;0;t_gauss;15\n";
const char kMines[] = "mine1;n_mine;50;1;0.5;0.25;4;1;3;0.75;t_mine;1\n";
const char kSuper[] = "smart;n_smart;300;t_smart;2\n";
const char kBumpers[] = "bump;n_bump;10;1.5;t_bump;1\n";
const char kEquipment[] = "repair;n_rep;20;2;t_rep;1\nanalyzer;n_an;30;1;t_an;1\n";
const char kArmor[] = "arm1;n_arm;40;150;t_arm;1\n";
const char kEngines[] = "v8;n_v8;60;1;2;3;0.1;0.2;t_v8;1\n";
// w1; w2; w3; eq1; eq2; bumper; engine; armour; super count; mine
const char kShop[] =
    "mgun;none;none;none;none;none;v8;none;0;none\n"        // row 0: 160
    "lgun;none;none;none;none;none;v8;none;0;none\n"        // row 1: 260
    "lgun;mgun;none;none;none;none;v8;none;0;none\n"        // row 2: 360
    "rlauncher;none;none;none;none;none;v8;none;0;none\n"   // row 3: 960
    "rlauncher;mgun;none;none;none;none;v8;none;0;none\n"   // row 4: 1060
    "rlauncher;lgun;mgun;none;none;none;v8;arm1;1;none\n";  // row 5: 1600

// Loads the tables from the texts above into the fixture's game data and gives only "n_mgun" a
// string, so any other text key is absent until a lookup adds it empty.
class ShopTest : public GameBindingsFixture {
protected:
    void SetUp() override
    {
        // Each table's text goes to ReadText together with its byte length.
        for (auto [file, text] : {std::pair{EPGameDataFile::Weapons, kWeapons}, {EPGameDataFile::Mines, kMines},
                                  {EPGameDataFile::SuperWeapons, kSuper}, {EPGameDataFile::Bumpers, kBumpers},
                                  {EPGameDataFile::Equipment, kEquipment}, {EPGameDataFile::Armor, kArmor},
                                  {EPGameDataFile::Engines, kEngines}, {EPGameDataFile::Shop, kShop}})
            data.ReadText(file, text, int(std::strlen(text)));
        data.GetStrings()["n_mgun"] = "Machine gun";
        // Cleared here so each test counts only the journal entries its own calls make.
        journal.clear();
    }
    // Runs a names function. It checks that the count it returns equals the length of its table,
    // and returns the keys joined by commas, or "" for an empty table.
    std::string Names(const std::string& function)
    {
        EXPECT_EQ(Run("n, t = " + function + "() s = table.concat(t, ',') c = #t"), "");
        EXPECT_EQ(lua.Number("n"), lua.Number("c")) << function;
        return lua.Text("s");
    }
};

TEST_F(ShopTest, InfoGivesTheRecordWithTextsAndNothingForAnUnknownKey)
{
    ASSERT_EQ(Run("a = select('#', GetWeaponInfo('mgun')) b = select('#', GetMineInfo('mine1')) "
                  "c = select('#', GetSuperWeaponInfo('smart')) d = select('#', GetBumperInfo('bump')) "
                  "e = select('#', GetEquipmentInfo('repair')) f = select('#', GetArmorInfo('arm1')) "
                  "g = select('#', GetEngineInfo('v8')) x = select('#', GetWeaponInfo('nothing'))"),
              "");
    // Each count is the record's field count without its key. For example, "mgun" has 13 fields,
    // so GetWeaponInfo returns 12 values, and "v8" has 10, so GetEngineInfo returns 9. An unknown
    // key returns no values and logs a line.
    const char* globals[] = {"a", "b", "c", "d", "e", "f", "g", "x"};
    const int counts[] = {12, 11, 4, 5, 5, 5, 9, 0};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(lua.Number(globals[i]), counts[i]) << globals[i];
    EXPECT_TRUE(log.Contains("GetWeaponInfo: no part \"nothing\""));

    // The later line of a key is its record; the texts come from the string table.
    ASSERT_EQ(Run("n, price, cost, v1, v2, dmg, regen, cap, rate, v3, text, m = GetWeaponInfo('mgun')"), "");
    // The name field "n_mgun" is replaced by its text from the string table.
    EXPECT_EQ(lua.Text("n"), "Machine gun");
    EXPECT_EQ(lua.Number("price"), 100);
    // 5 and the mission 1 come from the second "mgun" line; the first line has damage 10 and
    // mission 0.
    EXPECT_EQ(lua.Number("dmg"), 5);
    EXPECT_EQ(lua.Text("text"), "");             // absent key: empty, and added
    EXPECT_TRUE(data.GetStrings().Find("t_mgun"));
    EXPECT_EQ(lua.Number("m"), 1);
    // An engine gives nine values: name, price, three values, heat, cool, text and mission.
    ASSERT_EQ(Run("n, price, p1, p2, p3, heat, cool, text, m = GetEngineInfo('v8')"), "");
    EXPECT_EQ(lua.Number("p3"), 3);
    EXPECT_FLOAT_EQ(lua.Number("cool"), 0.2f);
}

TEST_F(ShopTest, TheListsFollowTheMissionTheHardModeAndTheFittedParts)
{
    // At mission 1 every line whose mission is at most 1 is listed, so "mgun" appears once for
    // each of its two lines. "rlauncher" (2) and "gauss" (15) are left out.
    data.SetCurrentMission(1);
    EXPECT_EQ(Names("GetWeaponNames"), "mgun,lgun,mgun");
    data.GetCarSettings().weapon2 = "mgun";        // every line of a fitted key leaves
    EXPECT_EQ(Names("GetWeaponNames"), "lgun");
    // Hard mode ignores the mission: "rlauncher" and "gauss" join, and the fitted "mgun" stays
    // out.
    data.SetDifficult(true);
    EXPECT_EQ(Names("GetWeaponNames"), "lgun,rlauncher,gauss");
    data.SetDifficult(false);
    // Mission 0 lists only the first "mgun" line, and that key is fitted, so the list is empty.
    data.SetCurrentMission(0);
    EXPECT_EQ(Names("GetWeaponNames"), "");

    data.SetCurrentMission(2);
    data.GetCarSettings().equipment1 = "repair";
    // The fitted "repair" leaves; "analyzer" remains.
    EXPECT_EQ(Names("GetEquipmentNames"), "analyzer");
    data.GetCarSettings().armor = "arm1";
    EXPECT_EQ(Names("GetArmorNames"), "");
    EXPECT_EQ(Names("GetMineNames"), "mine1");
    EXPECT_EQ(Names("GetBumperNames"), "bump");
    EXPECT_EQ(Names("GetEngineNames"), "v8");

    // A fitted super weapon stays listed at 1 and 2 charges; at 3 the list is empty.
    data.GetCarSettings().superWeapon = "smart";
    for (int count : {1, 2, 3}) {
        data.GetCarSettings().superWeaponCount = count;
        EXPECT_EQ(Names("GetSuperWeaponNames"), count < 3 ? "smart" : "") << count;
    }
    // Names are matched exactly, so "V8" is not the key "v8".
    ASSERT_EQ(Run("a = IsValidGameDataName('v8') b = IsValidGameDataName('x') c = IsValidGameDataName('V8')"), "");
    EXPECT_TRUE(lua.Flag("a"));
    EXPECT_FALSE(lua.Flag("b"));
    EXPECT_FALSE(lua.Flag("c"));
}

TEST_F(ShopTest, CarSettingsPendingActiveAndCommit)
{
    // The arguments go in slot order: three weapons, two equipment, bumper, engine, armour, super
    // weapon, its count and mine. The count 2.7 is cut to 2.
    ASSERT_EQ(Run("SetCarInfo('mgun', '', 'lgun', 'repair', '', 'bump', 'v8', 'arm1', 'smart', 2.7, 'mine1')"), "");
    const SPCarSettings& pending = data.GetCarSettings();
    EXPECT_EQ(pending.weapon1, "mgun");
    EXPECT_EQ(pending.weapon3, "lgun");
    EXPECT_EQ(pending.superWeaponCount, 2);
    EXPECT_EQ(pending.mine, "mine1");
    // The active car also gives 11 values; its first is weapon1.
    ASSERT_EQ(Run("a = select('#', GetRealCarInfo()) w = GetRealCarInfo() p = GetCarInfo()"), "");
    EXPECT_EQ(lua.Number("a"), 11);
    EXPECT_EQ(lua.Text("w"), "");                // not committed yet
    EXPECT_EQ(lua.Text("p"), "mgun");
    // Commit copies the pending settings to the active car. The one-argument SetCarInfo afterwards
    // fills every later slot with its empty value.
    ASSERT_EQ(Run("CommitCarSettings() w = GetRealCarInfo() SetCarInfo('x')"), "");
    EXPECT_EQ(lua.Text("w"), "mgun");
    EXPECT_EQ(data.GetRealCarSettings().mine, "mine1");
    EXPECT_EQ(data.GetCarSettings().weapon1, "x");   // missing values: empty slots
    EXPECT_EQ(data.GetCarSettings().superWeaponCount, 0);
}

TEST_F(ShopTest, MoneyIsCutTowardZeroAndReported)
{
    // Each value is cut toward zero: 99.9 gives 99, -0.5 gives 0 and -7.5 gives -7.
    for (auto [money, whole] : {std::pair{99.9, 99}, {-0.5, 0}, {-7.5, -7}}) {
        ASSERT_EQ(Run("SetMoney(" + std::to_string(money) + ") m = GetMoney()"), "");
        EXPECT_EQ(lua.Number("m"), whole);
    }
    // The journal gets the value before the cut, held as a float and printed with six decimals, so
    // 99.9 shows as 99.900002.
    EXPECT_EQ(journal.front(), "gamemenu:change_money(99.900002)");
}

// The fitted weapon1 is traded in, so the money plus 200 is what a row must reach. The last row
// within the mission's rows that fits is taken, and the rest is left as money.
TEST_F(ShopTest, AutoSettingTakesTheLastRowOfTheMissionThatFits)
{
    data.SetCurrentMission(2);
    data.GetCarSettings().weapon1 = "lgun";        // worth 200
    struct Case { float money; const char* weapon1; const char* weapon2; float left; };
    // Rows 5, 4, 3, 2, 1, 0 in this order: 1600, 1060, 960, 360, 260, 160.
    const Case cases[] = {{1400, "rlauncher", "lgun", 0}, {900, "rlauncher", "mgun", 40},
                          {780, "rlauncher", "", 20}, {100, "lgun", "", 40}, {-50, "", "", 0}};
    for (const Case& c : cases) {
        // Reset for every case, so the trade-in is always the same 200.
        data.SetCarSettings(SPCarSettings());
        data.GetCarSettings().weapon1 = "lgun";
        data.SetMoney(c.money);
        journal.clear();
        ASSERT_EQ(Run("AutoSetting()"), "");
        if (c.money < 0) {
            EXPECT_EQ(data.GetCarSettings().weapon1, "lgun");   // nothing fits: nothing changes
            EXPECT_EQ(data.GetMoney(), -50.0f);
            EXPECT_TRUE(journal.empty());
            continue;
        }
        EXPECT_EQ(data.GetCarSettings().weapon1, c.weapon1) << c.money;
        EXPECT_EQ(data.GetCarSettings().weapon2, c.weapon2) << c.money;
        EXPECT_EQ(data.GetMoney(), c.left) << c.money;
        // A purchase that fits makes exactly one journal entry.
        EXPECT_EQ(journal.size(), 1u);
    }
    EXPECT_TRUE(data.GetRealCarSettings().weapon1.empty());   // the active car is not touched

    data.SetCurrentMission(0);                     // no row to try
    data.SetMoney(10000.0f);
    ASSERT_EQ(Run("AutoSetting()"), "");
    EXPECT_EQ(data.GetMoney(), 10000.0f);
    data.SetCurrentMission(9);                     // rows beyond the shop are skipped
    ASSERT_EQ(Run("AutoSetting()"), "");
    // Row 5, the last row there is, is taken with its armour; the 10000 reach its 1600.
    EXPECT_EQ(data.GetCarSettings().armor, "arm1");
}

TEST_F(ShopTest, SmartBombSpendsOneChargePerCall)
{
    // The recording shot writes its spawns and journal lines through these static pointers, which
    // point at locals of this test.
    std::vector<SPSpawn> spawns;
    CPRecordingShot::s_spawns = &spawns;
    CPRecordingShot::s_journal = &journal;
    auto weapons = std::make_unique<CPWeaponsSystem>();
    weapons->GetFactory().Register(CPRecordingShot::kKeyword, 1, MakeShot<CPRecordingShot>);
    // The prototype "super" is what SmartBomb spawns.
    ASSERT_TRUE(weapons->DefinePrototype("super", CPRecordingShot::kKeyword, CPShot::kNoSound));
    data.GetRealCarSettings().superWeaponCount = 1;
    // One charge and two calls: only the first call spawns, takes the charge and updates the game
    // interface.
    ASSERT_EQ(Run("SmartBomb() SmartBomb()"), "");
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].name, "super");
    EXPECT_EQ(spawns[0].value, -1.0f);
    EXPECT_FALSE(spawns[0].owner);
    EXPECT_EQ(data.GetRealCarSettings().superWeaponCount, 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "gamemenu:update_game_interface()"), 1);
    // Cleared so no later test writes through pointers to this test's locals after they are gone.
    CPRecordingShot::s_spawns = nullptr;
    CPRecordingShot::s_journal = nullptr;
}

TEST_F(ShopTest, MissionScoreCounterAndTheTwoDifficultyValues)
{
    // Both values are cut toward zero: 3.9 gives 3 and -2.5 gives -2.
    ASSERT_EQ(Run("SetCurrentMission(3.9) m = GetCurrentMission() SetKills(-2.5)"), "");
    EXPECT_EQ(lua.Number("m"), 3);
    EXPECT_EQ(data.GetScoreCounter(), -2);

    // SetDifficulty sets the global g_difficulty. GetDifficult reports the separate hard mode,
    // which stays off.
    ASSERT_EQ(Run("SetDifficulty(1) a = GetDifficult() b = GetDifficulty()"), "");
    EXPECT_EQ(lua.Number("a"), 0);               // the setting is not the game's hard mode
    EXPECT_TRUE(lua.Flag("b"));
    EXPECT_EQ(g_difficulty, 1);

    dir.Write("DATA/coeff.dat", "2\n3\n4\n5\n");
    ASSERT_EQ(Run("SetDifficult(true) a = GetDifficult()"), "");
    EXPECT_EQ(lua.Number("a"), 1);
    EXPECT_EQ(data.GetCoefficients().damage, 1.0f);   // hard mode with the setting: all 1.0
    EXPECT_EQ(data.GetCoefficients().levelTime, 1.0f);
    // With hard mode off, the coefficients come from the file lines in order: enemyLife takes the
    // first line (2), damage the second (3).
    ASSERT_EQ(Run("SetDifficult(false)"), "");
    EXPECT_EQ(data.GetCoefficients().enemyLife, 2.0f);
    EXPECT_EQ(data.GetCoefficients().damage, 3.0f);
    ASSERT_EQ(Run("SetDifficulty(0) b = GetDifficulty()"), "");
    EXPECT_FALSE(lua.Flag("b"));
}

} // namespace
