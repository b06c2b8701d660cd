// "Data\ai.dat" and the attack files: fields, multipliers, repeated lines and keys, and the
// mended bad input.
#include "AI/AI_DataFiles.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "support/VecExpect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AIDataFilesTest : public ::testing::Test {
protected:
    // Reads text as "Data\ai.dat".
    void ReadTypes(const std::string& text)
    {
        game.Write("Data/ai.dat", text);
        // ASSERT_TRUE in a void helper returns only from the helper. A failed read is recorded,
        // and the test body goes on.
        ASSERT_TRUE(AI_ReadTypes(kAIDataFile, types, groupSounds));
    }
    const SPAIType& Type(const std::string& name)
    {
        const SPAIType* type = types.Find(name);
        EXPECT_NE(type, nullptr) << name;
        static const SPAIType kNone;
        // A missing type is reported by the EXPECT above and answered with a static
        // default-constructed one, so callers can still read its fields.
        return type ? *type : kNone;
    }
    std::string Sound(const SPAIType& type, const std::string& key)
    {
        const std::string* value = type.sounds->Find(key);
        // "(none)" stands for an absent key, so a check compares strings instead of reading
        // through null.
        return value ? *value : "(none)";
    }

    CPTempDir              game;
    CPLogCapture           log;
    CPHashMap<SPAIType>    types{100};
    CPHashMap<std::string> groupSounds{100};
};

} // namespace

TEST_F(AIDataFilesTest, ReadsTheNineteenFields)
{
    // One melee line of ten fields gives frame 5, the point, the push direction, strength 6 and
    // damage 8. With no eleventh field there is no second frame. "run growl" is a sound line.
    game.Write("Data/Ai/a.dat", "melee 5 0.4 -0.9 0.1 0 -1 0.2 6 8\nrun growl\n");
    ReadTypes("// comment\nbeast 40 0.9 7 10 10 10 1 1 rocket 2 8 3 4 99 a.dat oil1 pack 250\n");
    const SPAIType& t = Type("beast");
    EXPECT_EQ(t.life, 40.0f);
    EXPECT_EQ(t.height, 0.9f);
    EXPECT_EQ(t.speed, 7.0f);
    // All three range fields read 10. They are stored times 3, 1.5 and 1.2, which gives 30, 15 and
    // 12.
    EXPECT_FLOAT_EQ(t.despawnRange, 30.0f);
    EXPECT_FLOAT_EQ(t.fireRange, 15.0f);
    EXPECT_FLOAT_EQ(t.evadeRange, 12.0f);
    EXPECT_TRUE(t.canFire);
    EXPECT_TRUE(t.canMelee);
    EXPECT_FALSE(t.reserved);
    EXPECT_EQ(t.weapon, "rocket");
    EXPECT_EQ(t.meleeCount, 2);
    EXPECT_EQ(t.uprightGain, 8.0f);
    // For 3 4 99, z is dropped and (3, 4), of length 5, becomes (0.6, 0.8).
    ExpectNear(t.referenceDirection, Vec3(0.6f, 0.8f, 0), "z dropped, normalised");
    EXPECT_EQ(t.bloodEffect, "oil1");
    EXPECT_EQ(t.reward, 250);
    EXPECT_EQ(*groupSounds.Find("beast"), "pack");
    EXPECT_EQ(t.melee1.firstFrame, 5);
    ExpectNear(t.melee1.firstPoint, Vec3(0.4f, -0.9f, 0.1f), "weapon point");
    ExpectNear(t.melee1.pushDirection, Vec3(0, -1, 0.2f), "push");
    EXPECT_EQ(t.melee1.pushStrength, 6.0f);
    EXPECT_EQ(t.melee1.damage, 8.0f);
    EXPECT_EQ(t.melee1.secondFrame, -1);        // no field 11
    EXPECT_EQ(Sound(t, "run"), "growl");
    EXPECT_EQ(t.fire.firstFrame, -1);           // no "fire" line: logged
    EXPECT_TRUE(log.Contains("[Data\\ai.dat] line 2: type \"beast\" fires but [Data\\Ai\\a.dat] has no \"fire\" line"));
}

TEST_F(AIDataFilesTest, MendsBadLines)
{
    game.Write("Data/Ai/a.dat", "melee 5 1 1 1 1 1 1 1 1\n");
    // Each case gives the expected direction and melee count, plus a piece of the log, or null
    // when the log must stay empty. flat has x and y zero and falls back to (0, 1, 0). nomelee can
    // melee with count 0 and gets 1. huge, at (1e38, -3e38), still normalises to (1, -3) over the
    // square root of 10. dead has life 0, and noclaws cannot melee and keeps 0.
    const struct { const char* name; const char* line; Vec3 direction; int meleeCount; const char* logged; } cases[] = {
        {"upward", "upward 10 1 1 1 1 1 0 1 none 1 1 0 1 5 a.dat b s 1", {0, 1, 0}, 1, nullptr},
        {"flat", "flat 10 1 1 1 1 1 0 1 none 1 1 0 0 7 a.dat b s 1", {0, 1, 0}, 1, "no flat reference direction"},
        {"nomelee", "nomelee 10 1 1 1 1 1 0 1 none 0 1 1 0 0 a.dat b s 1", {1, 0, 0}, 1, "melee animations; 1 is used"},
        {"huge", "huge 10 1 1 1 1 1 0 1 none 1 1 1e38 -3e38 0 a.dat b s 1", {0.316228f, -0.948683f, 0}, 1, nullptr},
        {"noclaws", "noclaws 10 1 1 1 1 1 0 0 none 0 1 1 0 0 a.dat b s 1", {1, 0, 0}, 0, nullptr},
        {"dead", "dead 0 1 1 1 1 1 0 1 none 1 1 1 0 0 a.dat b s 1", {1, 0, 0}, 1, "will never act"},
    };
    for (const auto& c : cases) {
        // Both are cleared each round, so a case sees only its own type and its own log lines.
        log.Clear();
        types.Clear();
        ReadTypes(c.line);
        const SPAIType& t = Type(c.name);
        ExpectNear(t.referenceDirection, c.direction, c.name);
        EXPECT_EQ(t.meleeCount, c.meleeCount) << c.name;
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        else
            EXPECT_TRUE(log.Lines().empty()) << c.name << ": " << (log.Lines().empty() ? "" : log.Lines()[0]);
    }

    // A short line: zeros and empty names, the attack file "Data\Ai\" cannot be read.
    log.Clear();
    // Only three of the nineteen fields are given, so the rest read as zero or empty. The empty
    // attack file name leaves only the folder to open.
    ReadTypes("short 12 1.5\n");
    const SPAIType& s = Type("short");
    EXPECT_EQ(s.life, 12.0f);
    EXPECT_EQ(s.height, 1.5f);
    EXPECT_EQ(s.speed, 0.0f);
    EXPECT_EQ(s.weapon, "");
    EXPECT_EQ(s.bloodEffect, "");
    EXPECT_EQ(s.reward, 0);
    EXPECT_EQ(*groupSounds.Find("short"), "");
    EXPECT_EQ(s.melee1.firstFrame, -1);
    EXPECT_EQ(s.melee1.firstPoint, Vec3::zero);
    EXPECT_TRUE(log.Contains("[Data\\ai.dat] line 1: 3 of 19 fields"));
    EXPECT_TRUE(log.Contains("[Data\\ai.dat] line 1: the attack file [Data\\Ai\\] cannot be read"));
}

TEST_F(AIDataFilesTest, LaterLineOfATypeWinsWhole)
{
    game.Write("Data/Ai/one.dat", "run first\nhit1 thud\n");
    game.Write("Data/Ai/two.dat", "run second\n");
    ReadTypes("twin 10 1 1 1 1 1 0 1 none 1 1 0 1 0 one.dat b pack1 1\n"
              "twin 20 1 1 1 1 1 0 1 none 1 1 0 1 0 two.dat b pack2 1\n");
    const SPAIType& t = Type("twin");
    EXPECT_EQ(t.life, 20.0f);
    EXPECT_EQ(Sound(t, "run"), "second");
    EXPECT_EQ(Sound(t, "hit1"), "(none)");     // the sound map is replaced whole
    EXPECT_EQ(*groupSounds.Find("twin"), "pack2");
    EXPECT_EQ(types.size(), 1u);
}

// Each type line reads its attack file and, at the first level, builds a model: the first 256
// type lines are read, the rest (after one line says so) are not.
TEST_F(AIDataFilesTest, TheFirst256TypeLinesAreRead)
{
    for (const int lines : {256, 258}) {
        std::string text = "// a comment does not count\n";
        for (int i = 0; i < lines; ++i)
            text += "t" + std::to_string(i) + " 1 1 1 1 1 1 0 1 none 1 1 0 -1 0 t.dat blood1 none 1\n";
        types.Clear();
        log.Clear();
        ReadTypes(text);
        EXPECT_EQ(types.size(), 256u) << lines;
        EXPECT_EQ(log.Contains("line 258: more than 256 type lines; the rest are not read"), lines > 256) << lines;
    }
}

TEST_F(AIDataFilesTest, AttackFileLines)
{
    const std::string text =
        "melee 1 1 0 0 0 0 0 0 1\n"
        "melee 2 2 0 0 0 0 0 0 2\n"
        "melee 3 3 0 0 0 0 0 0 3 9 4 5 6\n"
        "fire 7 0 0 1 0 0 0 0 0\n"
        "fire blast\n"
        "run howl\n"
        "run howl2\n";
    SPAIAttack melee1, melee2, fire;
    CPHashMap<std::string> sounds(100);
    // There are three melee lines and two fire lines. melee1 keeps the first melee line and melee2
    // takes the last. The ten-field fire line is an attack, while the two-field one counts as a
    // sound.
    const SPAttackLines found = AI_ParseAttackText(text.data(), int(text.size()), "Data\\Ai\\x.dat", melee1, melee2,
                                                   fire, sounds);
    EXPECT_EQ(found.melee, 3);
    EXPECT_EQ(found.fire, 1);
    EXPECT_EQ(melee1.firstFrame, 1);             // the first "melee" line
    EXPECT_EQ(melee1.damage, 1.0f);
    EXPECT_EQ(melee2.firstFrame, 3);             // the last one
    EXPECT_EQ(melee2.secondFrame, 9);
    EXPECT_EQ(melee2.secondPoint, Vec3(4, 5, 6));
    EXPECT_EQ(fire.firstFrame, 7);
    EXPECT_EQ(fire.firstPoint, Vec3(0, 0, 1));
    EXPECT_EQ(fire.secondFrame, -1);
    EXPECT_EQ(*sounds.Find("fire"), "blast");   // the second "fire" is a sound line
    EXPECT_EQ(*sounds.Find("run"), "howl2");
    EXPECT_TRUE(log.Lines().empty());

    // A missing file: false, logged, attacks untouched; a path out of the game folder is refused.
    SPAIAttack untouched;
    // The same struct fills all three attack slots. A failed read leaves its firstFrame at -1.
    EXPECT_FALSE(AI_ReadAttackFile("Data\\Ai\\missing.dat", untouched, untouched, untouched, sounds));
    EXPECT_EQ(untouched.firstFrame, -1);
    EXPECT_TRUE(log.Contains("cannot be read"));
    game.Write("secret.dat", "run leaked\n");
    // The path climbs out of the game folder to the secret.dat written just above. It is refused,
    // and the sounds map still holds howl2.
    EXPECT_FALSE(AI_ReadAttackFile("Data\\Ai\\..\\..\\secret.dat", untouched, untouched, untouched, sounds));
    EXPECT_EQ(*sounds.Find("run"), "howl2");
}

TEST_F(AIDataFilesTest, MissingTypeListGivesNoTypes)
{
    EXPECT_FALSE(AI_ReadTypes(kAIDataFile, types, groupSounds));
    EXPECT_TRUE(types.empty());
    EXPECT_TRUE(log.Contains("cannot be read; there are no enemy types"));
}
