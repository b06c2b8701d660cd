// The shipped demo data, as the build stages it into the game folder: it loads without a log
// line, and every name one file gives is defined where it points.
#include "core/PConfig.h"
#include "core/PRandom.h"
#include "gamedata/PEnemiesData.h"
#include "gamedata/PGameData.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The weapon keys the player's car gives a shot type to.
const char* const kWeaponKeys[] = {
    "lgun", "mgun", "mgun2x", "lgun2x", "hmgun", "ssrlauncher", "rlauncher", "plasma", "shotgun",
    "autoshotgun", "gauss", "firethrower",
};
// The mine prototype names "weapons.dat" defines (docs/game-data.md).
const char* const kMineKeys[] = {"mine_contact", "mine_timer"};
const char* const kEquipmentKeys[] = {
    "repair", "bullets", "firerate", "damage", "regeneration", "analyzer", "laser",
};
const char* const kEnemyTypes[] = {
    "mute", "cybe", "tankjr", "scav", "anubis", "beast", "fat", "junkie", "gunmute", "pgirl",
    "oran", "shotgunner", "zombie", "snower", "boxer",
};
// The keys the engine and the scripts look up besides the parts' and enemies' own.
const char* const kFixedStrings[] = {"noname", "autosave", "undefined", "space", "enter"};
// Also fixes the shop's size: three rows for each of the 5 missions.
constexpr int kLastMission = 5;

// Loads the staged demo data from the game folder, which becomes the working directory so the
// loaders' relative paths resolve. The previous directory is restored in TearDown.
class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        fs::current_path(KORSAVIA_GAME_DIR);
        // A process-wide global, set to a known value before anything loads.
        g_difficulty = 0;
        enemies.Load("data\\enemies.dat");
        data.Load();
    }
    void TearDown() override { fs::current_path(m_previous); }

    // True only for a key that is present with a non-empty text.
    bool HasString(const std::string& key) const
    {
        const std::string* text = data.GetStrings().Find(key);
        return text && !text->empty();
    }
    // Every line of a table: its name and text keys are in the string table, and it is
    // available within the demo's missions.
    void CheckTable(const IPPartTable& table, const char* what)
    {
        for (size_t i = 0; i < table.GetLineCount(); ++i) {
            const SPPartInfo& part = table.GetLinePart(i);
            const std::string& key = table.GetLineKey(i);
            EXPECT_TRUE(HasString(part.nameKey)) << what << " " << key;
            EXPECT_TRUE(HasString(part.textKey)) << what << " " << key;
            EXPECT_GE(part.availabilityMission, 1) << what << " " << key;
            EXPECT_LE(part.availabilityMission, kLastMission) << what << " " << key;
            EXPECT_GT(part.price, 0) << what << " " << key;
            // Collects every mission that brings at least one part, for the check that each
            // mission has something new.
            missionsWithNews.insert(part.availabilityMission);
        }
    }
    // A configuration's names are parts of their tables, available by the mission.
    void CheckCar(const SPCarSettings& car, int mission, const std::string& what)
    {
        // Walks every car field through the member pointer GetCarField gives. A field with no part
        // table or an empty value is skipped.
        for (size_t i = 0; i < kCarFieldCount; ++i) {
            const EPCarField field = static_cast<EPCarField>(i);
            const IPPartTable* table = data.GetTableOf(field);
            if (!table || (car.*GetCarField(field).text).empty())
                continue;
            const SPPartInfo* part = table->FindPart(car.*GetCarField(field).text);
            ASSERT_NE(part, nullptr) << what << " " << GetCarField(field).name;
            EXPECT_LE(part->availabilityMission, mission) << what << " " << GetCarField(field).name;
        }
        // A filled weapon slot never holds the same key as another slot, and the two equipment
        // slots never match.
        EXPECT_TRUE(car.weapon1.empty() || (car.weapon1 != car.weapon2 && car.weapon1 != car.weapon3)) << what;
        EXPECT_TRUE(car.weapon2.empty() || car.weapon2 != car.weapon3) << what;
        EXPECT_TRUE(car.equipment1.empty() || car.equipment1 != car.equipment2) << what;
    }

    // Declared first, so it is constructed before the data members and catches what their
    // constructors log as well.
    CPLogCapture  log;                           // attached before anything loads
    CPEnemiesData enemies;
    CPGameData    data;
    std::set<int> missionsWithNews;

private:
    fs::path m_previous;
};

TEST_F(DemoDataTest, LoadsWithoutALogLine)
{
    // The message, and so front(), is evaluated only when the check fails, that is, when there is
    // at least one line.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(DemoDataTest, PartTablesHoldTheKeysTheGameUses)
{
    for (const char* key : kWeaponKeys)
        EXPECT_NE(data.GetWeapons().Find(key), nullptr) << key;
    // Equal counts mean no line beyond the listed keys and no key on two lines.
    EXPECT_EQ(data.GetWeapons().GetLineCount(), std::size(kWeaponKeys));
    for (const char* key : kMineKeys)
        EXPECT_NE(data.GetMines().Find(key), nullptr) << key;
    EXPECT_EQ(data.GetMines().GetLineCount(), std::size(kMineKeys));
    EXPECT_NE(data.GetSuperWeapons().Find("smart"), nullptr);
    // Looked up by the name "bamper1" as the data spells it.
    EXPECT_NE(data.FindByNameA("bamper1"), nullptr);
    EXPECT_EQ(data.GetBumpers().GetKeyCount(), 2u);          // "bamper1" and a thorn bumper
    for (const char* key : kEquipmentKeys)
        EXPECT_NE(data.GetEquipment().Find(key), nullptr) << key;
    EXPECT_EQ(data.GetEquipment().GetLineCount(), std::size(kEquipmentKeys));
    EXPECT_EQ(data.GetArmor().GetKeyCount(), 3u);
    EXPECT_EQ(data.GetEngines().GetKeyCount(), 3u);

    CheckTable(data.GetWeapons(), "weapon");
    CheckTable(data.GetMines(), "mine");
    CheckTable(data.GetSuperWeapons(), "super weapon");
    CheckTable(data.GetBumpers(), "bumper");
    CheckTable(data.GetEquipment(), "equipment");
    CheckTable(data.GetArmor(), "armour");
    CheckTable(data.GetEngines(), "engine");
    EXPECT_EQ(missionsWithNews, (std::set<int>{1, 2, 3, 4, 5}));  // something new in each
    for (size_t i = 0; i < data.GetArmor().GetLineCount(); ++i)
        EXPECT_GT(data.GetArmor().GetLines()[i].second.carHealth, 100.0f);  // better than none
}

TEST_F(DemoDataTest, StringsAreCp1251AndHoldTheFixedKeys)
{
    for (const char* key : kFixedStrings)
        EXPECT_TRUE(HasString(key)) << key;
    // Compared as raw bytes: the table's texts are held in their single-byte code page, not
    // converted.
    EXPECT_EQ(*data.GetStrings().Find("noname"), "\xC8\xC3\xD0\xCE\xCA");   // "ИГРОК"
    for (const auto& entry : data.GetStrings())
        EXPECT_EQ(entry.second.find("\xD0\x98"), std::string::npos) << entry.first << " looks like UTF-8";
}

TEST_F(DemoDataTest, ShopRowsAreThreePerMissionCheapestFirst)
{
    const std::vector<SPCarSettings>& rows = data.GetShopRows();
    ASSERT_EQ(rows.size(), size_t(3 * kLastMission));
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows come in threes, so row i belongs to mission i / 3 + 1; row 7, for example, is
        // mission 3's second row.
        const int mission = static_cast<int>(i / 3) + 1;
        CheckCar(rows[i], mission, "shop row " + std::to_string(i));
        // Every row except a mission's first must cost more than the row before it.
        if (i % 3) {
            EXPECT_LT(data.CalcCarCost(rows[i - 1]), data.CalcCarCost(rows[i])) << "shop row " << i;
        }
        EXPECT_LE(rows[i].superWeaponCount, 3) << "shop row " << i;
    }
}

TEST_F(DemoDataTest, ThePlayerStartsWithTheIssuedCar)
{
    const SPCarSettings& car = data.GetRealCarSettings();
    // At the start the active car and the pending settings are the same.
    EXPECT_EQ(car, data.GetCarSettings());
    CheckCar(car, 1, "player.dat");
    EXPECT_FALSE(car.weapon1.empty());
    EXPECT_FALSE(car.weapon2.empty());
    EXPECT_TRUE(car.weapon3.empty());
    EXPECT_FALSE(car.mine.empty());
    EXPECT_FALSE(car.armor.empty());
    EXPECT_FALSE(car.bumper.empty());
    EXPECT_FALSE(car.engine.empty());
    EXPECT_FALSE(car.equipment1.empty());
    EXPECT_TRUE(car.equipment2.empty());
    EXPECT_TRUE(car.superWeapon.empty());
    EXPECT_GT(data.CalcCarCost(car), 0.0f);
}

TEST_F(DemoDataTest, CoefficientsAreReadAndUsable)
{
    const SPDifficultyCoefficients& k = data.GetCoefficients();
    // Each of the four coefficients must lie strictly between 0 and 5.
    for (float value : {k.enemyLife, k.damage, k.bonusChance, k.levelTime}) {
        EXPECT_GT(value, 0.0f);
        EXPECT_LT(value, 5.0f);
    }
}

TEST_F(DemoDataTest, EnemyTypesHaveEveryNameWithKeysInTheStrings)
{
    EXPECT_EQ(enemies.GetTypes().size(), std::size(kEnemyTypes));
    for (const char* type : kEnemyTypes) {
        const SPEnemyData* record = enemies.Find(type);
        ASSERT_NE(record, nullptr) << type;
        EXPECT_GE(record->value1, 1.0f) << type;              // threat
        EXPECT_LE(record->value1, 5.0f) << type;
        EXPECT_GE(record->value3, 1.0f) << type;              // first mission seen
        EXPECT_LE(record->value3, float(kLastMission)) << type;
        EXPECT_TRUE(HasString(record->text2)) << type;        // name
        EXPECT_TRUE(HasString(record->text4)) << type;        // description
        EXPECT_TRUE(HasString(record->text5)) << type;        // hint
    }
}

// Each demo file, cut short or replaced by noise, in an otherwise intact copy of the demo data:
// the game still loads, and the log names that file.
TEST(DemoDataDamage, EachFileCutShortOrNoisyIsLoggedAndSurvived)
{
    // Each file is paired with the delimiter its lines use. "\n" marks the files that hold one
    // value per line.
    const struct { const char* file; const char* cutAfter; } files[] = {
        {"coeff.dat", "\n"}, {"w_info.dat", ";"}, {"m_info.dat", ";"}, {"b_info.dat", ";"},
        {"sw_info.dat", ";"}, {"e_info.dat", ";"}, {"a_info.dat", ";"}, {"d_info.dat", ";"},
        {"player.dat", "\n"}, {"strings.txt", "~"}, {"shop.dat", ";"}, {"enemies.dat", ";"},
    };
    const fs::path demo = fs::path(KORSAVIA_GAME_DIR) / "Data";
    for (const auto& f : files) {
        std::ostringstream original;
        original << std::ifstream(demo / f.file, std::ios::binary).rdbuf();
        const std::string text = original.str();
        // Cut inside the last line: just after its first delimiter, or before it for the files
        // of one value a line.
        const size_t lastLine = text.find_last_of('\n', text.find_last_not_of('\n')) + 1;
        const std::string cut = text.substr(0, *f.cutAfter == '\n' ? lastLine : text.find(f.cutAfter, lastLine) + 1);
        // The same seed for every file gives the same 300 noise bytes, so a failure can be
        // reproduced.
        SeedRand(23);
        std::string noise(300, '\0');
        for (char& c : noise)
            c = static_cast<char>(Rand() & 0xFF);

        const std::string noisy = noise;
        for (const std::string* damaged : {&cut, &noisy}) {
            const std::string what = std::string(f.file) + (damaged == &cut ? " cut short" : " as noise");
            CPTempDir folder;
            fs::create_directory("Data");
            // Every variant starts from intact copies of all twelve files, and then only the file
            // under test is overwritten.
            for (const auto& other : files)
                fs::copy_file(demo / other.file, fs::path("Data") / other.file);
            folder.Write(std::string("Data/") + f.file, *damaged);

            CPLogCapture log;
            CPEnemiesData enemies;
            CPGameData data;
            enemies.Load("data\\enemies.dat");
            data.Load();
            // The log names the damaged file, followed by "]".
            EXPECT_TRUE(log.Contains(std::string(f.file) + "]")) << what;
            // The score table still loads its 12 entries, so the data stays usable after the
            // damage.
            EXPECT_EQ(data.GetScoreTable().size(), 12u) << what;
        }
    }
}

} // namespace
