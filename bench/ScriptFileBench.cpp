// A script's rewrite of a small file (opened with truncation, written, closed: the new file
// flushed to the disk and renamed over the old one) while other scripts hold files open for
// reading, each as many as it may. The rewrite asks whether a script's handle holds the file it
// replaces; the figure to watch is that its cost stays the same with none held ("held" 0), with
// one script at its bound (64) and with the scripts' total held (16 scripts, each at its share).
#include "script/PLuaSandbox.h"
#include "script/PScriptBudget.h"
#include "script/PScriptOpenFiles.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

const char kHold[] = "held = {} while true do local f = io.open('held.txt') if not f then break end held[#held + 1] = f end";

const char kRewrite[] = R"LUA(
    local f = assert(io.open("state.txt", "w"))
    f:write("level 3")
    assert(f:close())
)LUA";

// A script state of its own budget, closed with it.
struct SPBenchState {
    explicit SPBenchState(const SPScriptLimits& limits) : budget(limits), L(NewGameState(&CPScriptBudget::Allocate, &budget)) {}
    ~SPBenchState()
    {
        if (L)
            CPScriptBudget::CloseState(L);
    }
    CPScriptBudget budget;
    lua_State*     L;
};

void BM_ScriptRewrite(benchmark::State& state)
{
    const CPTempDir folder;
    folder.Write("held.txt", "held");
    std::vector<std::unique_ptr<SPBenchState>> holders;
    for (int64_t i = 0; i < state.range(0); ++i)
        holders.push_back(std::make_unique<SPBenchState>(GetScriptLimits()));
    const SPBenchState writer(GetScriptLimits());
    for (const auto& holder : holders)
        if (!holder->L || luaL_dostring(holder->L, kHold) != 0) {
            state.SkipWithError("a holder did not hold its files");
            return;
        }
    lua_State* L = writer.L;
    if (!L || luaL_loadstring(L, kRewrite) != 0) {
        state.SkipWithError("the rewrite did not compile");
        return;
    }
    for (auto _ : state) {
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    state.counters["held"] = double(CountScriptOpenFiles());
}

BENCHMARK(BM_ScriptRewrite)->ArgName("holders")->Arg(0)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
