// Game scripts in the sandbox. The first byte picks the form: a byte below 0x80 makes the rest a
// script chunk that runs, read as a script of the list, a file loadfile read or text loadstring
// took (the byte modulo 3); otherwise its low bits pick a guarded file function (io.open with
// one of the modes, io.lines, io.input, io.output, dofile, loadfile) called with the rest as
// the file name, so the fuzzer steers names through the game-folder check. Standard input and
// output are files of the fuzz folder. The state spends from a script budget (a memory cap,
// instructions per step) as the game's scripts do, with smaller caps; each input's files may
// take a megabyte more of the disk than all inputs' before it. What must hold: any script and
// any name leave the process standing, and a closed state has given back all it took.
#include "FuzzSupport.h"

#include "script/PLuaSandbox.h"
#include "script/PScriptBudget.h"
#include "script/PScriptDiskRoom.h"
#include "script/PScriptOpenFiles.h"

#include <algorithm>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// The fuzz run's own caps: small enough for many runs a second.
const SPScriptLimits kLimits{size_t(64) << 20, 200000};
const uint64_t kFileBytes = uint64_t(1) << 20;     // one input's files
const char kStateLedger[] = "a script state";       // the ledger of a state that is no game script's

const char kQuietConsole[] =
    "print = function() end\n"
    "io.input('fuzz_stdin.txt')\n"
    "io.output('fuzz_stdout.txt')\n";

struct SPGuardedCall {
    const char* library;                         // null: a global
    const char* function;
    const char* mode;                            // io.open's mode, or null
};

const SPGuardedCall kCalls[] = {
    {"io", "open", "r"}, {"io", "open", "w"}, {"io", "open", "a+"}, {"io", "open", "rb"},
    {"io", "lines", nullptr}, {"io", "input", nullptr}, {"io", "output", nullptr},
    {nullptr, "dofile", nullptr}, {nullptr, "loadfile", nullptr},
};

const EPChunkSource kSources[] = {EPChunkSource::Text, EPChunkSource::ListedScript, EPChunkSource::ScriptFile};

void RunChunk(lua_State* L, EPChunkSource source, const uint8_t* data, size_t size)
{
    if (LoadTextChunk(L, reinterpret_cast<const char*>(data), size, "fuzz", source) == 0)
        lua_pcall(L, 0, 0, 0);
}

void CallGuarded(lua_State* L, const SPGuardedCall& call, const uint8_t* name, size_t size)
{
    if (call.library) {
        lua_getglobal(L, call.library);
        lua_getfield(L, -1, call.function);
        lua_remove(L, -2);
    } else {
        lua_getglobal(L, call.function);
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(name), size);
    if (call.mode)
        lua_pushstring(L, call.mode);
    lua_pcall(L, call.mode ? 2 : 1, 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("fuzz_stdin.txt", reinterpret_cast<const uint8_t*>("1 2\nline\n"), 9);
    SPScriptLimits limits = kLimits;
    limits.fileBytes = uint64_t(std::max<int64_t>(CPScriptDiskRoom::Get().GetTaken(kStateLedger), 0)) + kFileBytes;
    CPScriptBudget budget(limits);
    lua_State* L = NewGameState(&CPScriptBudget::Allocate, &budget);
    if (!L)
        return 0;
    budget.BeginStep(L, "fuzz");
    if (size > 0 && luaL_dostring(L, kQuietConsole) == 0) {
        if (data[0] < 0x80)
            RunChunk(L, kSources[data[0] % 3], data + 1, size - 1);
        else
            CallGuarded(L, kCalls[data[0] % (sizeof(kCalls) / sizeof(kCalls[0]))], data + 1, size - 1);
    }
    budget.EndStep();                            // before the close: the step's watch holds the state
    CPScriptBudget::CloseState(L);
    FuzzCheck(budget.GetMemoryUsed() == 0, "a closed state gives back all its memory");
    FuzzCheck(CountScriptOpenFiles() == 0, "a closed state gives back every file it held open");
    return 0;
}
