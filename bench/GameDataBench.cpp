// Loading the game data and the enemy-type table from the shipped demo data, as start-up does
// (part of the start-up budget). Each pass builds the object afresh and reads every file.
#include "core/PConfig.h"
#include "gamedata/PEnemiesData.h"
#include "gamedata/PGameData.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The staged game folder is the working directory while a benchmark runs.
class CPInGameFolder {
public:
    CPInGameFolder() : m_previous(fs::current_path()) { fs::current_path(KORSAVIA_GAME_DIR); }
    ~CPInGameFolder() { fs::current_path(m_previous); }

private:
    fs::path m_previous;
};

void BM_GameDataLoad(benchmark::State& state)
{
    CPInGameFolder folder;
    g_difficulty = 0;
    for (auto _ : state) {
        CPGameData data;
        data.Load();
        if (data.GetShopRows().empty()) {
            state.SkipWithError("the demo data did not load");
            break;
        }
        benchmark::DoNotOptimize(data.GetStrings().size());
    }
}
BENCHMARK(BM_GameDataLoad)->Unit(benchmark::kMicrosecond);

void BM_EnemiesDataLoad(benchmark::State& state)
{
    CPInGameFolder folder;
    for (auto _ : state) {
        CPEnemiesData table;
        if (table.Load("data\\enemies.dat") != 0) {
            state.SkipWithError("the demo data did not load");
            break;
        }
        benchmark::DoNotOptimize(table.GetTypes().size());
    }
}
BENCHMARK(BM_EnemiesDataLoad)->Unit(benchmark::kMicrosecond);

} // namespace
