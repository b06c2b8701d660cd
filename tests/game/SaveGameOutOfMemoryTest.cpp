// Save games loaded while memory runs out (this program's operator new fails on demand).
#include "SaveGameFixture.h"

#include "support/AllocationFault.h"
#include "support/GameSourceFile.h"

namespace {

// Memory that runs out anywhere in a load leaves the game as it was (a line says why, and
// LoadGame answers false): never a save taken half, nor the difficulty of one with the
// coefficients of another. Once the load needs no more than it is given, it takes the save whole.
TEST_F(SaveGameTest, RunningOutOfMemoryInALoadLeavesTheGameAsItWas)
{
    g_difficulty = 1;
    dir.Write("DATA/coeff.dat", ReadGameFile("Data/coeff.dat"));
    WriteScrambled("DATA/Saves/save6.sav", SaveBytes("normal", 10, 0));
    const SPCarSettings car = data.GetRealCarSettings();
    const auto start = [&] {                     // the hard mode, as SetUp left the rest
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
        if (loaded)                              // the coefficients' file, read as a missing one
            continue;
        EXPECT_EQ(data.GetMoney(), 1234.9f) << n;
        EXPECT_EQ(data.GetCurrentMission(), 5) << n;
        EXPECT_EQ(data.GetRealCarSettings(), car) << n;
        EXPECT_EQ(data.GetScoreCounter(), 777) << n;
        EXPECT_TRUE(data.IsDifficult()) << n;
        EXPECT_EQ(data.GetCoefficients().damage, 1.0f) << n;
    }
    EXPECT_GT(n, 10u);
    EXPECT_EQ(data.GetCurrentMission(), 3);
    EXPECT_EQ(data.GetRealCarSettings().weapon2, "lgun");
    EXPECT_FALSE(data.IsDifficult());
    EXPECT_NE(data.GetCoefficients().damage, 1.0f) << "the normal game's";
}

}   // namespace
