// Fuzz target: "data\enemies.dat", the enemy-type table, read from the given bytes.
#include "gamedata/PEnemiesData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPEnemiesData table;
    table.Read(reinterpret_cast<const char*>(data), static_cast<int>(size), "data\\enemies.dat");
    table.GetEnemyData("mute");
    return 0;
}
