// Fuzz target: "DATA\player.dat", the starting car, read from the given bytes.
#include "gamedata/PGameData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPGameData gameData;
    gameData.ReadText(EPGameDataFile::Player, reinterpret_cast<const char*>(data), static_cast<int>(size));
    return 0;
}
