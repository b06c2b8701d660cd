// Save games: SaveGame, LoadGame and GetSaves over the thirteen slots.
#include "SaveGameFixture.h"

#include "support/GameSourceFile.h"

#include <cmath>
#include <filesystem>

namespace {

// "МИССИЯ 05 - 14:07, 13/12/2026" in CP1251.
const char kMission5Title[] = "\xCC\xC8\xD1\xD1\xC8\xDF 05 - 14:07, 13/12/2026";

TEST_F(SaveGameTest, RoundTripCutsTheMoneyAndKeepsThePendingSettings)
{
    data.SetDifficult(true);
    data.GetCarSettings().weapon1 = "pending";
    ASSERT_EQ(Run("SaveGame('save1.sav')"), "");
    ASSERT_TRUE(std::filesystem::exists("DATA/Saves/save1.sav")) << "the missing folder is made";

    const SPCarSettings saved = data.GetRealCarSettings();
    data.SetMoney(5.0f);
    data.SetCurrentMission(1);
    data.GetRealCarSettings() = SPCarSettings();
    data.SetScoreCounter(0);
    data.SetDifficult(false);
    ASSERT_EQ(Run("LoadGame('save1.sav')"), "");
    EXPECT_EQ(data.GetMoney(), 1234.0f);
    EXPECT_EQ(data.GetCurrentMission(), 5);
    EXPECT_EQ(data.GetRealCarSettings(), saved);
    EXPECT_EQ(data.GetScoreCounter(), 777);
    EXPECT_TRUE(data.IsDifficult());
    EXPECT_EQ(data.GetCarSettings().weapon1, "pending");
}

TEST_F(SaveGameTest, TheFieldsAreWrittenInOrder)
{
    data.GetRealCarSettings() = SPCarSettings();   // an empty configuration
    ASSERT_EQ(Run("SaveGame('save2.sav')"), "");
    std::vector<uint8_t> expected;
    PutString(expected, kMission5Title);
    PutInt(expected, 1234);
    PutInt(expected, 5);
    for (int i = 0; i < 9; ++i)                  // w1 w2 w3 eq1 eq2 bumper engine armour super
        PutString(expected, "");
    PutInt(expected, 0);                         // count
    PutString(expected, "");                     // mine
    PutInt(expected, 777);
    PutInt(expected, 0);
    EXPECT_EQ(ReadUnscrambled("DATA/Saves/save2.sav"), expected);
}

TEST_F(SaveGameTest, TheFlagLoadsOnlyFromOne)
{
    WriteScrambled("DATA/Saves/save4.sav", SaveBytes("t", 10, 2));
    data.SetDifficult(true);
    ASSERT_EQ(Run("LoadGame('save4.sav')"), "");
    EXPECT_FALSE(data.IsDifficult());
    EXPECT_EQ(data.GetCurrentMission(), 3);
    EXPECT_EQ(data.GetRealCarSettings().weapon2, "lgun");
}

// With the game set to offer the hard mode, a loaded save brings its own difficulty's
// coefficients: the hard mode's 1.0 everywhere, or the shipped normal game's table.
TEST_F(SaveGameTest, ALoadedSaveTakesTheCoefficientsOfItsDifficulty)
{
    g_difficulty = 1;
    dir.Write("DATA/coeff.dat", ReadGameFile("Data/coeff.dat"));
    data.LoadCoefficients();
    const SPDifficultyCoefficients normal = data.GetCoefficients();
    ASSERT_NE(normal.damage, 1.0f) << "the shipped normal game differs from the hard mode";
    WriteScrambled("DATA/Saves/save5.sav", SaveBytes("hard", 10, 1));
    WriteScrambled("DATA/Saves/save6.sav", SaveBytes("normal", 10, 0));
    const struct { const char* file; bool hard; } loads[] = {
        {"save5.sav", true}, {"save6.sav", false}, {"save5.sav", true},
    };
    for (const auto& load : loads) {
        ASSERT_EQ(Run(std::string("LoadGame('") + load.file + "')"), "");
        const SPDifficultyCoefficients& now = data.GetCoefficients();
        const SPDifficultyCoefficients want = load.hard ? SPDifficultyCoefficients() : normal;
        EXPECT_EQ(data.IsDifficult(), load.hard) << load.file;
        EXPECT_EQ(now.enemyLife, want.enemyLife) << load.file;
        EXPECT_EQ(now.bonusChance, want.bonusChance) << load.file;
        EXPECT_EQ(now.damage, want.damage) << load.file;
        EXPECT_EQ(now.levelTime, want.levelTime) << load.file;
    }
}

TEST_F(SaveGameTest, TitlesOfTheAutosaveAndTheOtherSlots)
{
    data.GetStrings()["autosave"] = "AUTO";
    ASSERT_EQ(Run("SaveGame('save13.sav') n, titles = GetSaves() a = titles[13]"), "");
    EXPECT_EQ(lua.Text("a"), "AUTO");
    ASSERT_EQ(Run("SaveGame('Save13.sav') n, titles = GetSaves() a = titles[13] b = titles[1]"), "");
    EXPECT_EQ(lua.Text("a"), kMission5Title);    // the same file, the date title
    EXPECT_EQ(lua.Text("b"), "");
    EXPECT_EQ(lua.Number("n"), 13);

    SPLocalTime late{2027, 1, 2, 9, 5, 0};
    platform.Clock().SetLocalTime(late);
    data.SetCurrentMission(12);
    EXPECT_EQ(MakeSaveTitle("save1.sav", data, late), "\xCC\xC8\xD1\xD1\xC8\xDF 12 - 09:05, 02/01/2027");
}

TEST_F(SaveGameTest, GetSavesOfNothingIsThirteenEmptyTitles)
{
    ASSERT_EQ(Run("n, t = GetSaves() c = #t e = table.concat(t)"), "");
    EXPECT_EQ(lua.Number("n"), 13);
    EXPECT_EQ(lua.Number("c"), 13);
    EXPECT_EQ(lua.Text("e"), "");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SaveGameTest, MoneyBeyondThe32BitRangeClamps)
{
    struct Case { float money; double saved; };
    const Case cases[] = {{1e12f, 2147483647.0}, {-1e12f, -2147483648.0}, {NAN, 0.0}, {-0.5f, 0.0}, {99.9f, 99.0}};
    for (const Case& c : cases) {
        data.SetMoney(c.money);
        ASSERT_EQ(Run("SaveGame('save3.sav') LoadGame('save3.sav') m = GetMoney()"), "");
        EXPECT_EQ(data.GetMoney(), static_cast<float>(c.saved)) << c.money;
        EXPECT_EQ(lua.Number("m"), c.saved) << c.money;   // the float of the largest int cuts back to it
    }
}

TEST_F(SaveGameTest, NamesOutsideTheSaveFolderAreRefused)
{
    for (const char* name : {"", "..", ".", "../evil.sav", "..\\\\evil.sav", "sub/save1.sav", "c:save1.sav",
                              "/tmp/x.sav"}) {
        log.Clear();
        const std::string quoted = "'" + std::string(name) + "'";
        ASSERT_EQ(Run("SaveGame(" + quoted + ") LoadGame(" + quoted + ")"), "");
        EXPECT_TRUE(log.Contains("SaveGame: the save name")) << name;
        EXPECT_TRUE(log.Contains("LoadGame: the save name")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists("evil.sav"));
    EXPECT_FALSE(std::filesystem::exists("DATA"));
    EXPECT_EQ(Run("SaveGame() SaveGame({})"), "");   // no name: refused too
}

TEST_F(SaveGameTest, AFailedWriteIsLogged)
{
    dir.Write("DATA/Saves/save7.sav/inside", "x");   // a folder where the file goes
    EXPECT_FALSE(SaveGame(data, "save7.sav"));
    EXPECT_TRUE(log.Contains("[DATA\\Saves\\save7.sav] cannot be written"));
    EXPECT_EQ(dir.Read("DATA/Saves/save7.sav/inside"), "x");
}

// The script learns whether the save was written, so the screens can say so.
TEST_F(SaveGameTest, SaveGameAnswersTheScriptWhetherItSaved)
{
    dir.Write("DATA/Saves/save7.sav/inside", "x");   // a folder where the file goes
    ASSERT_EQ(Run("s = tostring(SaveGame('save7.sav')) .. tostring(SaveGame('save8.sav')) .. "
                  "tostring(SaveGame('../x.sav'))"), "");
    EXPECT_EQ(lua.Text("s"), "falsetruefalse");
}

// The script learns whether the save was taken: false for every file LoadGame refuses, the game
// then as it was (memory running out is the sweep's, SaveGameOutOfMemoryTest.cpp).
TEST_F(SaveGameTest, LoadGameAnswersTheScriptWhetherItLoaded)
{
    std::vector<uint8_t> cut = SaveBytes("cut", 10, 0);
    cut.pop_back();
    WriteScrambled("DATA/Saves/save1.sav", SaveBytes("whole", 10, 0));
    WriteScrambled("DATA/Saves/save2.sav", cut);
    WriteScrambled("DATA/Saves/save3.sav", SaveBytes(std::string(16 * 1024, 't'), 10, 0));
    const struct {
        const char* file;
        const char* answer;
    } kLoads[] = {
        {"save2.sav", "false"},                  // cut short
        {"save3.sav", "false"},                  // past 16 KB
        {"save4.sav", "false"},                  // missing
        {"../save1.sav", "false"},               // no bare file name
        {"save1.sav", "true"},
    };
    for (const auto& load : kLoads) {
        ASSERT_EQ(Run(std::string("ok = tostring(LoadGame('") + load.file + "'))"), "");
        EXPECT_EQ(lua.Text("ok"), load.answer) << load.file;
        EXPECT_EQ(data.GetCurrentMission(), std::string(load.answer) == "true" ? 3 : 5) << load.file;
    }
}

// Every damaged save is refused whole: nothing changes, one log line names the file, and
// GetSaves gives the slot the empty title.
TEST_F(SaveGameTest, DamagedSavesAreRefusedWhole)
{
    const std::vector<uint8_t> whole = SaveBytes("title", 10, 1);
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t cut = 0; cut < whole.size(); ++cut)
        if (cut % 4 == 0 || cut == whole.size() - 1)
            damaged.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    std::vector<uint8_t> huge = whole;
    huge[0] = 0xF0, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0xFF;   // length 0xFFFFFFF0
    damaged.push_back(huge);
    huge[3] = 0x0F;                                                   // 0x0FFFFFF0
    damaged.push_back(huge);
    std::vector<uint8_t> extra = whole;
    extra.push_back(0x41);
    damaged.push_back(extra);

    const SPCarSettings car = data.GetRealCarSettings();
    for (const std::vector<uint8_t>& bytes : damaged) {
        WriteScrambled("DATA/Saves/save6.sav", bytes);
        log.Clear();
        ASSERT_EQ(Run("LoadGame('save6.sav')"), "");
        EXPECT_EQ(data.GetMoney(), 1234.9f) << bytes.size();
        EXPECT_EQ(data.GetCurrentMission(), 5);
        EXPECT_EQ(data.GetRealCarSettings(), car);
        EXPECT_EQ(data.GetScoreCounter(), 777);
        EXPECT_FALSE(data.IsDifficult());
        EXPECT_EQ(log.Lines().size(), 1u) << bytes.size();
        EXPECT_TRUE(log.Contains("SaveGame: [DATA\\Saves\\save6.sav] is damaged")) << bytes.size();
        const std::string loadLine = log.Lines().front();
        log.Clear();
        ASSERT_EQ(Run("n, t = GetSaves() s = t[6]"), "");
        EXPECT_EQ(lua.Text("s"), "");
        EXPECT_EQ(log.Lines(), std::vector<std::string>{loadLine}) << "GetSaves names the file as LoadGame does";
    }
    WriteScrambled("DATA/Saves/save6.sav", whole);
    ASSERT_EQ(Run("n, t = GetSaves() s = t[6] LoadGame('save6.sav')"), "");
    EXPECT_EQ(lua.Text("s"), "title");
    EXPECT_EQ(data.GetMoney(), 10.0f);
}

} // namespace
