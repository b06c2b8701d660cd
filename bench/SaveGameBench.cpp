// GetSaves over thirteen full slots: the save menu's listing, which reads and checks every slot
// whole (ms per listing). The saves are written once into a temporary folder by SaveGame.
#include "game/PSaveGame.h"
#include "gamedata/PGameData.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_GetSavesThirteenFullSlots(benchmark::State& state)
{
    CPTempDir folder;
    CPGameData data;
    SPCarSettings& car = data.GetRealCarSettings();
    car = {"mgun", "rlauncher", "firethrower", "repair", "analyzer", "bumper_thorn", "engine3", "armor3",
           "smart", 3, "mine1"};
    data.SetMoney(123456.0f);
    data.SetCurrentMission(7);
    data.GetStrings()["autosave"] = "AUTOSAVE";
    for (int slot = 1; slot <= kSaveSlotCount; ++slot)
        SaveGame(data, "save" + std::to_string(slot) + ".sav");
    for (auto _ : state) {
        const std::vector<std::string> titles = GetSaveTitles();
        if (titles.back() != "AUTOSAVE") {
            state.SkipWithError("the slots did not load");
            break;
        }
        benchmark::DoNotOptimize(titles.data());
    }
}
BENCHMARK(BM_GetSavesThirteenFullSlots)->Unit(benchmark::kMillisecond);

} // namespace
