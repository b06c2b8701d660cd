// The demo weapons.dat: every line is complete for its kind, every name the game spawns or a
// line refers to is defined, every mine of the mine table has its line, every sound exists.
#include "WeaponsFakeShot.h"

#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Every keyword with its full parameter count and the positions (from 1) that name other
// prototypes of the file (each may hold a "," list).
struct SPKindTable {
    // The keyword as the factory registers it and the lines of weapons.dat write it.
    const char*      keyword;
    // The full parameter count passed to Register for the keyword.
    int              count;
    // The positions count from 1, and each one names a parameter whose ","-separated items must
    // all be pool names.
    std::vector<int> references;
};
// One row for each kind the demo file uses. A line whose keyword has no row here is not
// registered, so it builds no pool.
const SPKindTable kKinds[] = {
    {"simple", 6, {}},        {"trasser", 11, {8}},     {"rocket", 11, {5}},
    {"s_rocket", 11, {5}},    {"plazma", 12, {11}},     {"s_plazma", 14, {13}},
    {"gauss", 9, {8}},        {"s_explosion", 20, {2}}, {"s_explosion1", 20, {2}},
    {"g_explosion", 21, {3}}, {"emp", 6, {}},           {"gib", 4, {}},
    {"gib1", 8, {}},          {"sparks", 8, {}},        {"blood", 6, {}},
    {"oil", 6, {}},           {"alien", 6, {}},         {"mine", 4, {1}},
    {"bonus", 7, {2, 3, 4}},  {"super", 2, {}},
};
// The kinds whose last parameter is a sound.
bool HasSound(const std::string& keyword)
{
    // The five kinds named here end their lines with something other than a sound; every other
    // kind ends with one.
    return keyword != "gib" && keyword != "gib1" && keyword != "blood" && keyword != "oil" &&
           keyword != "alien";
}

// A file that cannot be opened inserts nothing, so the result is an empty string, which SetUp then
// fails on.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CPDemoWeaponsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh system for each test, so pools and factories do not carry over between tests.
        weapons = new CPWeaponsSystem;
        for (const SPKindTable& kind : kKinds) {
            const std::string keyword = kind.keyword;
            // Each factory call records the line's name with its keyword; the keyword is captured
            // by value because the loop variable ends with each pass.
            weapons->GetFactory().Register(keyword, kind.count, [this, keyword](const std::string& name) {
                keywordOf[name] = keyword;
                return CPPtr<CPShot>(new CPFakeShot(name, &counts));
            });
        }
        // KORSAVIA_GAME_DIR is defined by the build and points at the shipped game folder.
        const std::string text = ReadFile(std::string(KORSAVIA_GAME_DIR) + "/Data/weapons.dat");
        ASSERT_FALSE(text.empty());
        weapons->LoadText(text.data(), int(text.size()));
    }
    void TearDown() override
    {
        // The system is released first so that DeleteReleasedObjects can free it and the shots it
        // held.
        weapons.Reset();
        IPMMObject::DeleteReleasedObjects();
    }
    // The front of the pool is the prototype that Init filled from the line.
    const std::vector<std::string>& ParamsOf(const std::string& name) const
    {
        return static_cast<CPFakeShot*>(weapons->FindPool(name)->front().Get())->params;
    }

    // As a member, the capture exists before SetUp, so it sees every message logged while the file
    // loads.
    CPLogCapture                       log;
    SPFakeShotCounts                   counts;
    std::map<std::string, std::string> keywordOf;   // name -> keyword, in name order
    CPPtr<CPWeaponsSystem>             weapons;
};

} // namespace

TEST_F(CPDemoWeaponsTest, EveryLineIsCompleteAndEveryReferenceDefined)
{
    // A clean load logs nothing, so each captured line is reported as its own failure.
    for (const std::string& line : log.Lines())
        ADD_FAILURE() << line;
    // Each line that built a pool called the factory once, so the two counts must match.
    EXPECT_EQ(weapons->GetPoolCount(), keywordOf.size());
    for (const auto& [name, keyword] : keywordOf) {
        for (const SPKindTable& kind : kKinds) {
            if (keyword != kind.keyword)
                continue;
            // Positions count from 1, so position - 1 is the parameter's index. An empty item in a
            // list is looked up like any other name.
            for (int position : kind.references)
                for (const std::string& ref : CPTokenizer::Split(ParamsOf(name)[position - 1], ","))
                    EXPECT_NE(weapons->FindPool(ref), nullptr) << name << " refers to " << ref;
        }
    }
}

TEST_F(CPDemoWeaponsTest, EveryNameTheGameSpawnsIsDefined)
{
    const std::map<std::string, std::string> spawned = {
        {"trasser11", "trasser"},   {"trasser12", "trasser"},     {"trasser13", "trasser"},
        {"srocket1", "s_rocket"},   {"rocket1", "rocket"},        {"plazma", "plazma"},
        {"plazma_shot1", "s_plazma"}, {"gauss1", "gauss"},        {"trasser21", "trasser"},
        {"trasser22", "trasser"},   {"trasser222", "trasser"},    {"trasser23", "trasser"},
        {"srocket2", "s_rocket"},   {"srocket3", "s_rocket"},     {"plazma_shot2", "s_plazma"},
        {"rocket_exp1", "s_explosion"}, {"rocket_exp2", "s_explosion"}, {"mine_exp", "s_explosion"},
        {"player_death", "g_explosion"}, {"emp_blast", "emp"},    {"sparks1", "sparks"},
        {"sparks2", "sparks"},      {"check_sparks", "sparks"},   {"blood1", "blood"},
        {"oil1", "oil"},            {"alien1", "alien"},          {"gib1", "gib"},
        {"debris1", "gib"},         {"gib2", "gib1"},             {"time_bonus", "bonus"},
        {"money_bonus", "bonus"},   {"armor_bonus", "bonus"},     {"super_bonus", "bonus"},
        {"bonus_appear", "sparks"}, {"bonus_vanish", "sparks"},   {"bonus_take", "sparks"},
        {"super", "super"},         {"marker", "simple"},
    };
    // operator[] adds an empty keyword for a name the file never defined, so a missing name fails
    // as a keyword mismatch.
    for (const auto& [name, keyword] : spawned)
        EXPECT_EQ(keywordOf[name], keyword) << name;
    // The marker's first parameter names its mesh, and that mesh file must exist under
    // Data/Meshes.
    EXPECT_EQ(ParamsOf("marker")[0], "flag.rdf");
    EXPECT_TRUE(std::filesystem::exists(std::string(KORSAVIA_GAME_DIR) + "/Data/Meshes/flag.rdf"));
}

TEST_F(CPDemoWeaponsTest, EveryMineOfTheMineTableHasItsLine)
{
    const std::string table = ReadFile(std::string(KORSAVIA_GAME_DIR) + "/Data/m_info.dat");
    CPTextReader reader(table.data(), int(table.size()));
    std::string line;
    std::vector<std::string> explosions;
    while (reader.ReadLine(line)) {
        // Lines of the mine table are keyed by their first ";"-separated field.
        const std::string key = CPTokenizer::Split(line, ";").at(0);
        EXPECT_EQ(keywordOf[key], "mine") << key;
        if (keywordOf[key] == "mine")
            explosions.push_back(ParamsOf(key)[0] + (ParamsOf(key)[2] == "timer" ? " timer" : ""));
    }
    // The order matters: the two mines must appear in the order of the mine table.
    EXPECT_EQ(explosions, (std::vector<std::string>{"mine_exp", "emp_blast timer"}));
}

TEST_F(CPDemoWeaponsTest, EverySoundFileExists)
{
    for (const auto& [name, keyword] : keywordOf) {
        if (!HasSound(keyword))
            continue;
        // The last parameter may hold a list such as "a.wav,2d", and only its first item is a file
        // name.
        const std::string file = CPTokenizer::Split(ParamsOf(name).back(), ",").at(0);
        // "none" means the line has no sound, so there is no file to look for.
        if (file != "none") {
            EXPECT_TRUE(std::filesystem::exists(std::string(KORSAVIA_GAME_DIR) + "/Data/Sounds/" + file))
                << name << ": " << file;
        }
    }
}
