// Save games loaded while memory runs out (this program's operator new fails on demand).
#include "SaveGameFixture.h"

#include "support/AllocationFault.h"
#include "support/GameSourceFile.h"

namespace {

// Memory that runs out anywhere in a load leaves the game as it was (a line says why, and
// LoadGame answers false): never a save taken half, nor the difficulty of one with the
// coefficients of another, also when the coefficients' file runs out after its first value (a
// comment line after it takes memory of its own). Once the load needs no more than it is given,
// it takes the save whole.
TEST_F(SaveGameTest, RunningOutOfMemoryInALoadLeavesTheGameAsItWas)
{
    const std::string kCommentAfterFirst =
        "0.6\n// the damage the car takes, a tenth of the hard game's, on the next line\n0.1\n1.5\n4\n";
    const std::string coefficientFiles[] = {ReadGameFile("Data/coeff.dat"), kCommentAfterFirst};
    g_difficulty = 1;
    WriteScrambled("DATA/Saves/save6.sav", SaveBytes("normal", 10, 0));
    const SPCarSettings car = data.GetRealCarSettings();
    for (const std::string& coefficients : coefficientFiles) {
        SCOPED_TRACE(coefficients.substr(0, 40));
        dir.Write("DATA/coeff.dat", coefficients);
        const auto start = [&] {                 // the hard mode, as SetUp left the rest
            data.SetMoney(1234.9f);
            data.SetCurrentMission(5);
            data.GetRealCarSettings() = car;
            data.SetScoreCounter(777);
            data.SetDifficult(true);
            data.SetCoefficients(SPDifficultyCoefficients());
        };
        size_t n = 0;
        for (;; ++n) {
            start();
            log.Clear();
            CPAllocationFault::FailAfter(n);
            const bool loaded = LoadGame(data, "save6.sav");
            CPAllocationFault::Disarm();
            if (!CPAllocationFault::HasFailed()) {
                ASSERT_TRUE(loaded);
                break;
            }
            EXPECT_FALSE(log.Lines().empty()) << n;
            if (loaded)                          // the coefficients' file, read as a missing one
                continue;
            EXPECT_EQ(data.GetMoney(), 1234.9f) << n;
            EXPECT_EQ(data.GetCurrentMission(), 5) << n;
            EXPECT_EQ(data.GetRealCarSettings(), car) << n;
            EXPECT_EQ(data.GetScoreCounter(), 777) << n;
            EXPECT_TRUE(data.IsDifficult()) << n;
            const SPDifficultyCoefficients& kept = data.GetCoefficients();
            EXPECT_EQ(kept.enemyLife, 1.0f) << n;
            EXPECT_EQ(kept.damage, 1.0f) << n;
            EXPECT_EQ(kept.bonusChance, 1.0f) << n;
            EXPECT_EQ(kept.levelTime, 1.0f) << n;
        }
        EXPECT_GT(n, 10u);
        EXPECT_EQ(data.GetCurrentMission(), 3);
        EXPECT_EQ(data.GetRealCarSettings().weapon2, "lgun");
        EXPECT_FALSE(data.IsDifficult());
        EXPECT_EQ(data.GetCoefficients().enemyLife, 0.6f) << "the normal game's";
        EXPECT_EQ(data.GetCoefficients().damage, 0.1f);
    }
}

}   // namespace
