// Fuzz target: the seven car-part table files, which share one reader. The first byte picks
// the table (modulo seven: w, m, b, sw, e, a, d); the rest is the file. A car fitted with the
// table's first key everywhere is priced afterwards, as the shop would.
#include "gamedata/PGameData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const struct { EPGameDataFile file; EPCarField slot; } tables[] = {
        {EPGameDataFile::Weapons, EPCarField::Weapon1}, {EPGameDataFile::Mines, EPCarField::Mine},
        {EPGameDataFile::Bumpers, EPCarField::Bumper}, {EPGameDataFile::SuperWeapons, EPCarField::SuperWeapon},
        {EPGameDataFile::Equipment, EPCarField::Equipment1}, {EPGameDataFile::Armor, EPCarField::Armor},
        {EPGameDataFile::Engines, EPCarField::Engine},
    };
    const auto& picked = tables[data[0] % 7];
    CPGameData gameData;
    gameData.ReadText(picked.file, reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    const IPPartTable* table = gameData.GetTableOf(picked.slot);
    SPCarSettings car;
    car.superWeaponCount = 3;
    if (table->GetLineCount() > 0)
        for (const auto& field : kCarFields)
            if (field.text)
                car.*field.text = table->GetLineKey(0);
    gameData.CalcCarCost(car);
    return 0;
}
