// The score table: ranking, the script functions, and "Data\scores.dat" read and written.
#include "GameBindingsFixture.h"

#include <filesystem>

namespace {

const char kPlayer[] = "\xC8\xC3\xD0\xCE\xCA";   // "ИГРОК"

using ScoreTableTest = GameBindingsFixture;

std::vector<uint8_t> DefaultBytes()
{
    std::vector<uint8_t> bytes;
    for (int32_t score : {4000, 3500, 3000, 2500, 2000, 1800, 1600, 1400, 1200, 1000, 500, 200}) {
        PutString(bytes, kPlayer);
        PutInt(bytes, score);
    }
    return bytes;
}

TEST_F(ScoreTableTest, AddScoreMakesRoomAtTheRankedPlace)
{
    struct Case { int score; int place; int line1; int line11; };
    const Case cases[] = {
        {4500, 0, 4000, 500},                    // every line moves down, 200 drops out
        {200, -1, 3500, 200},                    // equal to the last line: not in the table
        {201, 11, 3500, 200},                    // the last place; nothing moves
        {3500, 2, 3500, 500},                    // below the equal score of line 1
    };
    for (const Case& c : cases) {
        CPGameData fresh;
        ASSERT_EQ(Run("place = AddScore(" + std::to_string(c.score) + ")"), "");
        EXPECT_EQ(lua.Number("place"), c.place) << c.score;
        EXPECT_EQ(fresh.GetScoreTable()[1].score, c.line1) << c.score;
        EXPECT_EQ(fresh.GetScoreTable()[11].score, c.line11) << c.score;
        EXPECT_EQ(fresh.GetScoreTable()[1].name, kPlayer);
    }
}

TEST_F(ScoreTableTest, IsInTableAndGetScore)
{
    data.SetScoreCounter(1234);
    ASSERT_EQ(Run("a = IsInTable(200) b = IsInTable(201) s = GetScore()"), "");
    EXPECT_FALSE(lua.Flag("a"));
    EXPECT_TRUE(lua.Flag("b"));
    EXPECT_EQ(lua.Number("s"), 1234);
}

TEST_F(ScoreTableTest, SetScoreLineWritesTheLineAndSavesTheExactBytes)
{
    data.GetStrings()["noname"] = "Anon";
    std::filesystem::create_directories("Data");
    ASSERT_EQ(Run("p = AddScore(4500) SetScoreLine('noname', 4500, p)"), "");
    EXPECT_EQ(data.GetScoreTable()[0].name, "Anon");
    EXPECT_EQ(data.GetScoreTable()[0].score, 4500);

    std::vector<uint8_t> expected;
    PutString(expected, "Anon");
    PutInt(expected, 4500);
    const std::vector<uint8_t> rest = DefaultBytes();
    expected.insert(expected.end(), rest.begin(), rest.end() - 9 - 4);   // the old 200 dropped out
    EXPECT_EQ(ReadUnscrambled("Data/scores.dat"), expected);
    EXPECT_EQ(CPGameData::ScoreBytes(data.GetScoreTable()), expected);

    // The file is what the next start reads.
    CPGameData next;
    next.Load();
    EXPECT_EQ(next.GetScoreTable()[0].name, "Anon");
    EXPECT_EQ(next.GetScoreTable()[11].score, 500);
}

TEST_F(ScoreTableTest, LinesOutsideTheTableAndNamesThatAreNoText)
{
    ASSERT_EQ(Run("SetScoreLine('x', 1, 12) SetScoreLine('x', 1, -1) n, s = GetScoreLine(12)"), "");
    EXPECT_EQ(lua.Text("n"), "");
    EXPECT_EQ(lua.Number("s"), 0);
    EXPECT_TRUE(log.Contains("SetScoreLine: line 12 is outside"));
    EXPECT_TRUE(log.Contains("GetScoreLine: line 12 is outside"));
    EXPECT_FALSE(std::filesystem::exists("Data/scores.dat"));
    ASSERT_EQ(Run("n, s = GetScoreLine(11)"), "");
    EXPECT_EQ(lua.Text("n"), kPlayer);
    EXPECT_EQ(lua.Number("s"), 200);

    EXPECT_NE(Run("SetScoreLine(nil, 1, 0)"), "");   // the Lua argument error
    EXPECT_EQ(data.GetScoreTable()[0].score, 4000);
}

TEST_F(ScoreTableTest, AFailedWriteIsLoggedAndTheOldFileStays)
{
    std::filesystem::create_directories("Data/scores.dat");   // a folder where the file goes
    EXPECT_FALSE(data.SaveScores());
    EXPECT_TRUE(log.Contains("[Data\\scores.dat] cannot be written"));
    EXPECT_TRUE(std::filesystem::is_directory("Data/scores.dat"));
}

// Every damaged file keeps the default table with one log line.
TEST_F(ScoreTableTest, DamagedScoreFilesKeepTheDefaults)
{
    const std::vector<uint8_t> whole = DefaultBytes();
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t cut = 0; cut < whole.size(); cut += 4)   // cut inside and between fields
        damaged.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    std::vector<uint8_t> huge = whole;
    huge[0] = 0xF0, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x0F;   // length 0x0FFFFFF0
    damaged.push_back(huge);
    huge[3] = 0xFF;                                                   // length 0xFFFFFFF0
    damaged.push_back(huge);
    std::vector<uint8_t> extra = whole;
    extra.push_back(0);
    damaged.push_back(extra);
    for (const std::vector<uint8_t>& bytes : damaged) {
        WriteScrambled("Data/scores.dat", bytes);
        log.Clear();
        CPGameData loaded;
        loaded.GetScoreTable()[0].score = 7;     // what was there stays
        loaded.Load();
        EXPECT_EQ(loaded.GetScoreTable()[0].score, 7) << bytes.size();
        EXPECT_EQ(loaded.GetScoreTable()[11].score, 200);
        EXPECT_TRUE(log.Contains("[Data\\scores.dat] is not 12 whole score lines")) << bytes.size();
        EXPECT_TRUE(loaded.IsScoreFileDamaged()) << bytes.size();
    }
    WriteScrambled("Data/scores.dat", whole);    // a whole file, and none, are no damage
    CPGameData loaded;
    loaded.Load();
    EXPECT_FALSE(loaded.IsScoreFileDamaged());
    std::filesystem::remove("Data/scores.dat");
    loaded.Load();
    EXPECT_FALSE(loaded.IsScoreFileDamaged());
    std::vector<SPScoreLine> lines;
    EXPECT_TRUE(CPGameData::ReadScoreBytes(whole.data(), whole.size(), lines));
    EXPECT_EQ(lines.size(), 12u);
}

} // namespace
