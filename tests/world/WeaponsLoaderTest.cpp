// Reading weapons.dat lines: how a line splits into name, keyword and parameters, the lines the
// reader skips, unknown keywords, short lines and names that differ by case.
#include "WeaponsFakeShot.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "world/PShotParams.h"

#include <gtest/gtest.h>

namespace {

class CPWeaponsLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        weapons = new CPWeaponsSystem;
        RegisterFakeShot(weapons->GetFactory(), "fake", 3, &counts);
    }
    void TearDown() override
    {
        weapons.Reset();
        IPMMObject::DeleteReleasedObjects();
    }
    void Load(const std::string& text) { weapons->LoadText(text.data(), int(text.size())); }
    // The parameters the prototype of name received; empty when there is none.
    std::vector<std::string> ParamsOf(const std::string& name) const
    {
        const CPWeaponsSystem::ShotPool* pool = weapons->FindPool(name);
        if (!pool)
            return {};
        return static_cast<CPFakeShot*>(pool->back().Get())->params;
    }

    CPLogCapture            log;
    SPFakeShotCounts        counts;
    CPPtr<CPWeaponsSystem>  weapons;
};

using Params = std::vector<std::string>;

} // namespace

TEST_F(CPWeaponsLoaderTest, LinesSplitIntoNameKeywordAndParameters)
{
    const struct { const char* line; const char* name; Params params; } cases[] = {
        {"a fake x;1.5;none",                "a", {"x", "1.5", "none"}},
        {"b fake x; 1.5;   none",            "b", {"x", "1.5", "none"}},       // blanks vanish
        {"c fake x y;1.5;none",              "c", {"xy", "1.5", "none"}},      // even inside one
        {"d fake \"x y\";1.5;none",          "d", {"x y", "1.5", "none"}},     // unless quoted
        {"e  fake x;1.5;none",               "e", {"x", "1.5", "none"}},       // two blanks after the name
        {"   f fake x;;none   ",             "f", {"x", "", "none"}},          // an empty parameter stays
        {"g fake x;2;\"a.wav,2d\"",          "g", {"x", "2", "a.wav,2d"}},
    };
    for (const auto& c : cases) {
        Load(c.line);
        EXPECT_EQ(ParamsOf(c.name), c.params) << "line: " << c.line;
    }
    EXPECT_EQ(weapons->GetPoolCount(), std::size(cases));
}

TEST_F(CPWeaponsLoaderTest, CommentsSectionsAndBlocksAreSkipped)
{
    Load("// a comment\n"
         "[player shots]\n"
         "a fake x;1;none // a line with a comment is dropped whole\n"
         "/* off\n"
         "b fake x;1;none\n"
         "*/\n"
         "\n"
         "c fake x;1;none\n");
    EXPECT_EQ(weapons->GetPoolCount(), 1u);
    EXPECT_NE(weapons->FindPool("c"), nullptr);
}

TEST_F(CPWeaponsLoaderTest, AnUnknownKeywordMakesNothingAndIsLoggedOnce)
{
    Load("a laser x;1;none\n"
         "b laser y;2;none\n"
         "c Fake x;1;none\n"                       // keywords are byte-exact
         "d fake x;1;none\n");
    EXPECT_EQ(weapons->GetPoolCount(), 1u);
    EXPECT_EQ(weapons->FindPool("a"), nullptr);
    int laserLines = 0;
    for (const std::string& line : log.Lines())
        laserLines += line.find("no kind \"laser\"") != std::string::npos;
    EXPECT_EQ(laserLines, 1);
    EXPECT_TRUE(log.Contains("no kind \"Fake\""));
}

TEST_F(CPWeaponsLoaderTest, AShortLineIsRejectedByName)
{
    Load("short fake x;none\n"
         "empty fake\n"
         "full fake x;1;none\n");
    EXPECT_EQ(weapons->FindPool("short"), nullptr);
    EXPECT_EQ(weapons->FindPool("empty"), nullptr);
    EXPECT_TRUE(log.Contains("[short] \"fake\" needs 3 parameters, the line has 2"));
    EXPECT_TRUE(log.Contains("[empty] \"fake\" needs 3 parameters, the line has 0"));
    EXPECT_NE(weapons->FindPool("full"), nullptr);
    EXPECT_EQ(counts.clones, 0);
}

TEST_F(CPWeaponsLoaderTest, NamesDifferingByCaseAreTwoPools)
{
    Load("Bolt fake x;1;none\nbolt fake y;2;none\n");
    EXPECT_EQ(ParamsOf("Bolt"), (Params{"x", "1", "none"}));
    EXPECT_EQ(ParamsOf("bolt"), (Params{"y", "2", "none"}));
    EXPECT_FALSE(log.Contains("defined twice"));
}

TEST_F(CPWeaponsLoaderTest, TheFileIsReadFromTheDataFolder)
{
    CPTempDir game;
    game.Write("Data/weapons.dat", "a fake x;1;none\r\nb fake y;2;none\r\n");
    EXPECT_TRUE(weapons->Load());
    EXPECT_TRUE(weapons->IsRunning());
    EXPECT_EQ(ParamsOf("b"), (Params{"y", "2", "none"}));
}

TEST(CPShotParams, ReadsByPositionInTheCLocale)
{
    const Params list = {"enemy", "2.5", "17", "x", "1e2", "player"};
    const CPShotParams p(list);
    EXPECT_EQ(p.GetCount(), 6u);
    EXPECT_TRUE(p.IsEnemy(1));
    EXPECT_FLOAT_EQ(p.GetFloat(2), 2.5f);
    EXPECT_EQ(p.GetInt(3), 17);
    EXPECT_FLOAT_EQ(p.GetFloat(4), 0.0f);        // no number reads as 0
    EXPECT_FLOAT_EQ(p.GetFloat(5), 100.0f);
    EXPECT_FALSE(p.IsEnemy(6));
    EXPECT_EQ(CPShotParams::Split("a;\"b;c\";d"), (Params{"a", "b;c", "d"}));
}
