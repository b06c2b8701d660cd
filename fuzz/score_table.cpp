// Fuzz target: the score table "Data\scores.dat". The input is the file's unscrambled bytes:
// read in memory, then scrambled into the game folder and loaded as the game data does.
#include "FuzzSupport.h"
#include "core/PScramble.h"
#include "gamedata/PGameData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<SPScoreLine> lines;
    const bool whole = CPGameData::ReadScoreBytes(data, size, lines);
    FuzzCheck(lines.size() == (whole ? size_t(CPGameData::kScoreLineCount) : 0u), "twelve lines or none");

    std::vector<uint8_t> scrambled(data, data + size);
    ScrambleBuffer(scrambled.data(), scrambled.size());
    WriteFuzzFile("Data/scores.dat", scrambled.data(), scrambled.size());
    CPGameData gameData;
    gameData.Load();
    FuzzCheck(gameData.GetScoreTable().size() == size_t(CPGameData::kScoreLineCount), "twelve lines");
    return 0;
}
