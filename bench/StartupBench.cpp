// The start-up figures of the real program, with its own clock: from the process's start to the
// first menu shown (the intro skipped at once), and from "go" on the briefing to mission 1's
// level started. Each iteration runs korsavia headless on a scratch game folder with a probe
// that clicks through and exits; the program logs "clock: screen <name> <a> ms from start, ..."
// as each screen shows, and the probe logs "clock: go <a> ms from start, ..." the moment it
// clicks "go". The figures from the start are the manual times (goal: under 1 s): the menu's,
// and the level's less the click's. The peak resident size logged at exit is a counter beside.
#include "app/ProbeGame.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// After the common toolkit (ProbeGame.h): through the menu and the briefing into mission 1,
// paused, quit and exit.
const char kProbe[] = R"LUA(
SendCommandByName("main", "any_key", "")
Await("menu", 600)
Click("start")
Await("briefing", 600)
ClockMark("go")
Click("go")
Await("level", 600)
Tap("menu")
Await("pause", 600)
Click("quit")
Await("menu", 600)
Click("exit")
while true do Frames(1) end
)LUA";

// The milliseconds from the start of the first "clock: <label> " line of the log; -1 when absent.
double ClockFromStart(const std::string& log, const std::string& label)
{
    const std::string head = "clock: " + label + " ";
    const size_t at = log.find(head);
    double fromStart = -1.0;
    if (at == std::string::npos || std::sscanf(log.c_str() + at + head.size(), "%lf ms from start", &fromStart) != 1)
        return -1.0;
    return fromStart;
}

// One play of the road: the two figures in seconds and the peak resident size the program
// logged at exit (KiB), false when the run failed.
bool MeasureStartup(double& toMenu, double& toLevel, double& peakKiB)
{
    CPTempDir game;
    if (!MakeProbeGame(game, kProbe, "campaign"))
        return false;
    int exitCode = -1;
    RunProgram(game.Path(), 4000, "KORSAVIA_LOG=game.log", false, exitCode);
    const std::string log = game.Read("game.log");
    toMenu = ClockFromStart(log, "screen menu") / 1000.0;
    const double go = ClockFromStart(log, "go"), level = ClockFromStart(log, "screen level");
    toLevel = go >= 0.0 && level >= go ? (level - go) / 1000.0 : -1.0;
    const size_t peak = log.find("Peak resident size - ");
    peakKiB = peak == std::string::npos ? 0.0 : std::atof(log.c_str() + peak + 21);
    return exitCode == 0 && toMenu >= 0.0 && toLevel >= 0.0;
}

void StartupFigures(benchmark::State& state, bool level)
{
    double total = 0.0, peakKiB = 0.0;
    for (auto _ : state) {
        double toMenu = 0.0, toLevel = 0.0;
        if (!MeasureStartup(toMenu, toLevel, peakKiB)) {
            state.SkipWithError("the program's run or its clock lines failed");
            return;
        }
        const double figure = level ? toLevel : toMenu;
        state.SetIterationTime(figure);
        total += figure;
    }
    state.counters[level ? "go_to_level_s" : "start_to_menu_s"] = total / double(state.iterations());
    state.counters["peak_rss_MiB"] = peakKiB / 1024.0;
}

void StartupToMenu(benchmark::State& state) { StartupFigures(state, false); }
void StartupGoToLevel(benchmark::State& state) { StartupFigures(state, true); }

BENCHMARK(StartupToMenu)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupGoToLevel)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}   // namespace
