// Fuzz target: a save game "DATA\Saves\save1.sav". The input is the file's unscrambled bytes:
// read in memory, then scrambled into the game folder and loaded and listed as the scripts do.
#include "FuzzSupport.h"
#include "core/PScramble.h"
#include "game/PSaveGame.h"
#include "gamedata/PGameData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SPSaveGame save;
    const bool whole = ReadSaveGameBytes(data, size, save);
    FuzzCheck(!whole || SaveGameBytes(save).size() <= size, "a save reads no more than its bytes");

    std::vector<uint8_t> scrambled(data, data + size);
    ScrambleBuffer(scrambled.data(), scrambled.size());
    WriteFuzzFile("DATA/Saves/save1.sav", scrambled.data(), scrambled.size());
    CPGameData gameData;
    FuzzCheck(LoadGame(gameData, "save1.sav") == whole, "LoadGame takes exactly the whole saves");
    FuzzCheck(GetSaveTitles().size() == kSaveSlotCount, "thirteen titles");
    return 0;
}
