// Game scripts in the sandbox. The first byte picks the form: a byte below 0x80 makes the rest a
// script chunk that runs; otherwise its low bits pick a guarded file function (io.open with
// one of the modes, io.lines, io.input, io.output, dofile, loadfile) called with the rest as
// the file name, so the fuzzer steers names through the game-folder check. The state allocates
// from a capped budget and a count hook ends long runs; standard input and output are files of
// the fuzz folder. What must hold: any script and any name leave the process standing, and a
// closed state has given back all it took.
#include "FuzzSupport.h"

#include "script/PLuaSandbox.h"

#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

constexpr size_t kMemoryBudget = 64u << 20;
constexpr int kInstructionBudget = 200000;
constexpr int kHookPeriod = 1000;

struct SPBudget {
    size_t used = 0;
    int instructions = 0;
};

void* CappedAlloc(void* userData, void* block, size_t oldSize, size_t newSize)
{
    auto* budget = static_cast<SPBudget*>(userData);
    if (newSize == 0) {
        budget->used -= oldSize;
        std::free(block);
        return nullptr;
    }
    if (newSize > oldSize && budget->used + (newSize - oldSize) > kMemoryBudget)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown)
        budget->used = budget->used - oldSize + newSize;
    return grown;
}

void CountHook(lua_State* L, lua_Debug*)
{
    SPBudget* budget = nullptr;
    lua_getallocf(L, reinterpret_cast<void**>(&budget));
    budget->instructions += kHookPeriod;
    if (budget->instructions > kInstructionBudget)
        luaL_error(L, "instruction budget spent");
}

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

void RunChunk(lua_State* L, const uint8_t* data, size_t size)
{
    if (LoadTextChunk(L, reinterpret_cast<const char*>(data), size, "fuzz") == 0)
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
    SPBudget budget;
    lua_State* L = NewGameState(CappedAlloc, &budget);
    if (!L)
        return 0;
    lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookPeriod);
    if (size > 0 && luaL_dostring(L, kQuietConsole) == 0) {
        if (data[0] < 0x80)
            RunChunk(L, data + 1, size - 1);
        else
            CallGuarded(L, kCalls[data[0] % (sizeof(kCalls) / sizeof(kCalls[0]))], data + 1, size - 1);
    }
    lua_close(L);
    FuzzCheck(budget.used == 0, "a closed state gives back all its memory");
    return 0;
}
