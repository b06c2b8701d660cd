// Fuzz target: "Data\shop.dat", the shop's preset cars, read from the given bytes.
#include "gamedata/PGameData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPGameData gameData;
    gameData.ReadText(EPGameDataFile::Shop, reinterpret_cast<const char*>(data), static_cast<int>(size));
    return 0;
}
