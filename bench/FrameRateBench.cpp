// The frame rate of the real program: `korsavia` in a 1024 x 768 window off-screen on Mesa's
// software OpenGL (llvmpipe), null audio, on a scratch copy of the game folder. A probe script
// (ProbeGame.h) owns the title screen: it skips the intro, starts mission 1 from the menu and
// the briefing, then drives level 1 along a fixed route (full throttle, steering left and right
// in a fixed rhythm, firing in bursts) for 30 s of game time and ends the game. The program
// reports its frame figures at exit (KORSAVIA_FRAME_STATS, app/PFrameStats.h); they become the
// counters. One iteration is one whole run.
//
// llvmpipe's thread count follows LP_NUM_THREADS when it is set (e.g. LP_NUM_THREADS=2).
// KORSAVIA_RUN_WRAPPER, when set, is put in front of the program's command line, e.g.
// "perf record -F 500 -g -o /tmp/frame.data" to profile the run.
#include "app/ProbeGame.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include <sys/resource.h>

namespace {

// After the common toolkit (ProbeGame.h).
const char kProbe[] = R"LUA(
Frames(5)
SendCommandByName("main", "any_key", "")
Await("menu", 300)
Click("start")
Await("briefing", 300)
Click("go")
local inLevel = Await("level", 600)
print("probe: level " .. tostring(inLevel))
-- The route: full throttle; every 4 s of game time a 1.2 s turn, left and right in turn; the
-- gun fires for 1 s in every 3.
Key("forward", true)
local t, turning, firing, turns = 0.0, nil, false, 0
while t < 30.0 do
    Drain()
    Update()
    t = t + GetDeltaTime()
    local phase = t % 4.0
    if phase < 1.2 and not turning then
        turning = (turns % 2 == 0) and "turn_left" or "turn_right"
        turns = turns + 1
        Key(turning, true)
    elseif phase >= 1.2 and turning then
        Key(turning, false)
        turning = nil
    end
    local fire = (t % 3.0) < 1.0
    if fire ~= firing then Key("fire", fire) firing = fire end
    if current ~= "level" and current ~= nil then break end
end
Key("forward", false)
print(string.format("probe: drove %.1f s, screen %s", t, tostring(current)))
io.stdout:flush()
Tap("menu")
Await("pause", 120)
Click("quit")
Await("menu", 300)
Click("exit")
while true do Frames(1) end
)LUA";

std::map<std::string, double> ReadFigures(const std::string& text)
{
    std::map<std::string, double> figures;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos)
            figures[line.substr(0, eq)] = std::atof(line.c_str() + eq + 3);
    }
    return figures;
}

void BM_FrameRateLevel1(benchmark::State& state)
{
    std::map<std::string, double> figures;
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        CPTempDir game;
        if (!MakeProbeGame(game, kProbe)) {
            state.SkipWithError("the title screen has no owner line to hand to the probe");
            return;
        }
        const std::string stats = game.Path() + "/frames.txt";
        const char* wrapper = std::getenv("KORSAVIA_RUN_WRAPPER");
        const std::string command = "cd '" + game.Path() +
                                    "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null KORSAVIA_MAX_FRAMES=20000 "
                                    "KORSAVIA_FRAME_STATS='" + stats + "' timeout 600 " + (wrapper ? wrapper : "") + " '" KORSAVIA_GAME_DIR
                                    "/../korsavia' > probe.out 2>&1";
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        const int status = std::system(command.c_str());
        getrusage(RUSAGE_CHILDREN, &after);
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
        cpuSeconds = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                     seconds(before.ru_stime);
        if (status != 0) {
            state.SkipWithError(("korsavia ended with " + std::to_string(status) + ": " +
                                 game.Read("probe.out").substr(0, 400)).c_str());
            return;
        }
        figures = ReadFigures(game.Read("frames.txt"));
        if (figures["frames"] < 1) {
            state.SkipWithError(("no level frames: " + game.Read("probe.out").substr(0, 400)).c_str());
            return;
        }
    }
    for (const char* key : {"fps_mean", "fps_low1", "frame_ms_max", "draws_per_frame", "triangles_per_frame",
                            "batch_draws_per_frame", "instance_draws_per_frame", "groups_per_frame",
                            "batch_groups_per_frame", "frames", "all_frames", "frames_draws_equal_groups", "game_seconds", "cores"})
        state.counters[key] = figures[key];
    // The processor time of the whole run (every thread, llvmpipe's included) per frame drawn:
    // steadier than the frame rate on a machine that other work shares.
    state.counters["cpu_ms_per_frame"] = figures["all_frames"] > 0 ? 1000.0 * cpuSeconds / figures["all_frames"] : 0.0;
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["llvmpipe_threads"] = threads && *threads ? std::atof(threads) : figures["cores"];
}
BENCHMARK(BM_FrameRateLevel1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
