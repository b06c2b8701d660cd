// Reading weapons.dat lines: how a line splits into name, keyword and parameters, the lines the
// reader skips, unknown keywords, short lines and names that differ by case.
#include "WeaponsFakeShot.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "world/shots/PShotParams.h"

#include <gtest/gtest.h>

namespace {

// "fake" is registered with three parameters, so a line needs exactly three parameters after its
// keyword to build a pool.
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
    // Each call loads more text into the same system, so the pools from earlier calls stay.
    void Load(const std::string& text) { weapons->LoadText(text.data(), int(text.size())); }
    // The parameters the prototype of name received; empty when there is none.
    std::vector<std::string> ParamsOf(const std::string& name) const
    {
        const CPWeaponsSystem::ShotPool* pool = weapons->FindPool(name);
        if (!pool)
            return {};
        // The parameters are read from the last entry of the pool.
        return static_cast<CPFakeShot*>(pool->back().Get())->params;
    }

    CPLogCapture            log;
    SPFakeShotCounts        counts;
    CPPtr<CPWeaponsSystem>  weapons;
};

using Params = std::vector<std::string>;

} // namespace

// Each line is loaded on its own, and the pools from all the cases add up to one per case.
TEST_F(CPWeaponsLoaderTest, LinesSplitIntoNameKeywordAndParameters)
{
    const struct { const char* line; const char* name; Params params; } cases[] = {
        {"a fake x;1.5;none",                "a", {"x", "1.5", "none"}},
        {"b fake x; 1.5;   none",            "b", {"x", "1.5", "none"}},       // blanks vanish
        {"c fake x y;1.5;none",              "c", {"xy", "1.5", "none"}},      // even inside one
        {"d fake \"x y\";1.5;none",          "d", {"x y", "1.5", "none"}},     // unless quoted
        {"   f fake x;;none   ",             "f", {"x", "", "none"}},          // an empty parameter stays
        {"g fake x;2;\"a.wav,2d\"",          "g", {"x", "2", "a.wav,2d"}},
    };
    // The name must come out as given and the parameters must match the expected list, with blanks
    // removed outside quotes.
    for (const auto& c : cases) {
        Load(c.line);
        EXPECT_EQ(ParamsOf(c.name), c.params) << "line: " << c.line;
    }
    EXPECT_EQ(weapons->GetPoolCount(), std::size(cases));

    // Two blanks after the name leave the keyword empty: the line builds nothing.
    Load("e  fake x;1.5;none");
    EXPECT_EQ(weapons->FindPool("e"), nullptr);
    // The empty keyword is logged as "", like any other keyword with no kind.
    EXPECT_TRUE(log.Contains("no kind \"\" yet; its lines make nothing"));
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
    // The two laser lines must log "no kind" only once between them.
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
    // "x;none" splits into 2 parameters and "empty fake" into 0, and the message names the line,
    // the keyword and both counts.
    EXPECT_TRUE(log.Contains("[short] \"fake\" needs 3 parameters, the line has 2"));
    EXPECT_TRUE(log.Contains("[empty] \"fake\" needs 3 parameters, the line has 0"));
    EXPECT_NE(weapons->FindPool("full"), nullptr);
    // No Clone is called: a rejected line builds nothing, and the accepted line's prototype comes
    // from the factory.
    EXPECT_EQ(counts.clones, 0);
}

TEST_F(CPWeaponsLoaderTest, NamesDifferingByCaseAreTwoPools)
{
    // The two names differ only by case, so they must load as two pools and not log "defined
    // twice".
    Load("Bolt fake x;1;none\nbolt fake y;2;none\n");
    EXPECT_EQ(ParamsOf("Bolt"), (Params{"x", "1", "none"}));
    EXPECT_EQ(ParamsOf("bolt"), (Params{"y", "2", "none"}));
    EXPECT_FALSE(log.Contains("defined twice"));
}

TEST_F(CPWeaponsLoaderTest, TheFileIsReadFromTheDataFolder)
{
    CPTempDir game;
    // The file uses CRLF endings; b's last parameter must come out as "none", with no trailing
    // carriage return.
    game.Write("Data/weapons.dat", "a fake x;1;none\r\nb fake y;2;none\r\n");
    EXPECT_TRUE(weapons->Load());
    EXPECT_TRUE(weapons->IsRunning());
    EXPECT_EQ(ParamsOf("b"), (Params{"y", "2", "none"}));
}

TEST(CPShotParams, ReadsByPositionInTheCLocale)
{
    // Positions count from 1. "x" is not a number and reads as 0, and "1e2" reads as 100.
    const Params list = {"enemy", "2.5", "17", "x", "1e2", "player"};
    const CPShotParams p(list);
    EXPECT_EQ(p.GetCount(), 6u);
    EXPECT_TRUE(p.IsEnemy(1));
    EXPECT_FLOAT_EQ(p.GetFloat(2), 2.5f);
    EXPECT_EQ(p.GetInt(3), 17);
    EXPECT_FLOAT_EQ(p.GetFloat(4), 0.0f);        // no number reads as 0
    EXPECT_FLOAT_EQ(p.GetFloat(5), 100.0f);
    EXPECT_FALSE(p.IsEnemy(6));
    // A quoted field keeps its ";" and loses its quotes.
    EXPECT_EQ(CPShotParams::Split("a;\"b;c\";d"), (Params{"a", "b;c", "d"}));
}

namespace {

// An explosion line: spawns; layer count; first and second burst counts.
std::string ExplosionLine(const std::string& name, const std::string& spawns, const std::string& layers = "3",
                          const std::string& burst = "8")
{
    // The line has 20 fields: the spawns are the 2nd, the layer count the 11th and the first burst
    // the 16th.
    return name + " s_explosion t.tga;" + spawns + ";none;6;20;8;4;4;24;3;" + layers + ";0.6;0.4;1,1,1;fire;" +
           burst + ";smoke;6;scorch;none\n";
}

} // namespace

TEST_F(CPWeaponsLoaderTest, SpawnsThatNeverEndOrFanOutAreRefusedByName)
{
    Load(ExplosionLine("self", "sparks,self") +          // spawns itself at its own launch
         ExplosionLine("ping", "pong") + ExplosionLine("pong", "ping") +
         ExplosionLine("caller", "ping,tail") +          // reaches a loop but is not on one
         ExplosionLine("tail", "nothing_defined") +
         "rocket1 rocket r.rdf;player;10;5;rocket1;smoke;1;1;0.1;2;none\n" +  // hits and spawns itself
         ExplosionLine("fan3", "tail,tail,tail,tail,tail,tail,tail,tail,tail,tail") +
         ExplosionLine("fan2", "fan3,fan3,fan3,fan3,fan3,fan3,fan3,fan3,fan3,fan3") +
         ExplosionLine("fan1", "fan2,fan2,fan2,fan2,fan2,fan2,fan2,fan2,fan2,fan2"));  // 1111 shots
    const struct { const char* name; bool kept; const char* logged; } cases[] = {
        {"self",    false, "[self] spawns itself (self -> self); refused"},
        {"ping",    false, "[ping] spawns itself (ping -> pong -> ping); refused"},
        {"pong",    false, "[pong] spawns itself (pong -> ping -> pong); refused"},
        {"rocket1", false, "[rocket1] spawns itself (rocket1 -> rocket1); refused"},
        {"fan1",    false, "[fan1] sets off more than 1000 shots at once; refused"},
        {"caller",  true,  nullptr},
        {"tail",    true,  nullptr},
        {"fan2",    true,  nullptr},
    };
    for (const auto& c : cases) {
        // caller is kept even though it names ping, because it only reaches the loop and is not
        // part of it.
        EXPECT_EQ(weapons->FindPool(c.name) != nullptr, c.kept) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        }
    }
    const Vec3 at(0, 0, 0), up(0, 0, 1);
    for (const char* name : {"self", "caller", "fan2"})
        weapons->Spawn(name, &at, &up, -1.0f, CPPtr<CPGameObject>(), nullptr);
    EXPECT_EQ(weapons->GetLiveShots().size(), 2u + 111u);   // caller and tail; fan2 and its 110
}

TEST_F(CPWeaponsLoaderTest, CountsBeyondWhatAFrameCarriesRefuseTheLine)
{
    // 2147483647 is the largest 32-bit int. fine sits exactly at the limits of 64 layers and a
    // burst of 1000, which shows both limits are inclusive.
    Load(ExplosionLine("layers", "", "2147483647") + ExplosionLine("burst", "", "3", "2147483647") +
         ExplosionLine("fine", "", "64", "1000") + "sparks1 sparks spark;2147483647;0.1;3;30;1;0.5;none\n" +
         "blood1 blood spot;none;2147483647;0.1;0.3;40\n");
    const struct { const char* name; bool kept; const char* logged; } cases[] = {
        {"layers",  false, "[layers] layer count 2147483647 outside 0..64; line refused"},
        {"burst",   false, "[burst] first burst 2147483647 outside 0..1000; line refused"},
        {"sparks1", false, "[sparks1] count 2147483647 outside 0..1000; line refused"},
        {"blood1",  false, "[blood1] trail count 2147483647 outside 0..1000; line refused"},
        {"fine",    true,  nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(weapons->FindPool(c.name) != nullptr, c.kept) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        }
    }
}

// Values the kinds guard at run time load, but each is logged with its line's name.
TEST_F(CPWeaponsLoaderTest, GuardedValuesAreLoggedAtLoad)
{
    // Each line carries a zero that the kind handles at run time: the blood's maximum size, the
    // gib's spot frames and the rocket's trail interval.
    Load("spot1 blood spot;none;4;0.3;0;60\n"
         "piece1 gib1 p.rdf;0;spot;0.4;8;0.15;0;3\n"
         "rocket9 rocket r.rdf;player;10;5;none;smoke;1;1;0;2;none\n");
    for (const char* name : {"spot1", "piece1", "rocket9"})
        EXPECT_NE(weapons->FindPool(name), nullptr) << name;
    for (const char* line : {"[spot1] maximum size 0: no spacing, its splashes lay no trail",
                             "[piece1] spot frames 0: its spots show frame 0",
                             "[rocket9] trail interval 0: the rocket leaves no trail"})
        EXPECT_TRUE(log.Contains(line)) << line;
}

// The explosion's layer lines are notes, not errors.
TEST_F(CPWeaponsLoaderTest, TheLayerLinesAreNotes)
{
    std::vector<std::pair<int, std::string>> lines;
    // The sink is swapped so that each message is recorded with its level, and the old sink is put
    // back right after the load.
    const CPLog::Sink previous =
        GetLog().SetSink([&](EPLogLevel level, EPLogTag, const std::string& text) { lines.emplace_back(int(level), text); });
    Load(ExplosionLine("boom", "", "2"));
    GetLog().SetSink(previous);
    int notes = 0;
    for (const auto& [level, text] : lines) {
        // rfind with a start of 0 only matches at position 0, so this tests whether the text
        // begins with "layers " or "num ".
        if (text.rfind("layers ", 0) == 0 || text.rfind("num ", 0) == 0) {
            EXPECT_EQ(level, 3) << text;
            ++notes;
        }
    }
    EXPECT_EQ(notes, 3);                         // "layers 2", "num 0", "num 1"
}
