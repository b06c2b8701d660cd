#include "script/PScriptOpenFiles.h"

#include "base/PLog.h"
#include "platform/PFileStatus.h"
#include "platform/POpenFileLimit.h"
#include "script/PScriptBudget.h"
#include "script/PScriptDiskRoom.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <new>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

const char kCloserField[] = "closer";           // of a handle's environment: what closes its file
const char kStateKey[] = "korsavia.openfiles";  // of the registry: the state's mark (BoundScriptOpenFiles)

// A handle a script holds open.
struct SPHeldFile {
    const void* handle;                          // its userdata
    const void* state;                           // its state (StateOf)
    SPFileStatus file;                           // the file it holds (device and inode)
};

std::vector<SPHeldFile> g_held;                 // every script's handles
size_t g_states = 0;                            // states counted and not yet closed

// A file the game writes for the whole run.
struct SPGameFile {
    std::string key;                             // CPScriptDiskRoom::KeyOf of its path
    const char* variable;                        // the environment variable that named it
};
std::vector<SPGameFile> g_gameFiles;

// What tells a state apart, its coroutines included: its registry.
const void* StateOf(lua_State* L)
{
    return lua_topointer(L, LUA_REGISTRYINDEX);
}

size_t HeldBy(const void* state)
{
    return size_t(std::count_if(g_held.begin(), g_held.end(), [state](const SPHeldFile& held) { return held.state == state; }));
}

// The most files a script may hold: its own bound, or its even share of the total when the
// scripts are too many for each to have its own.
size_t BoundOf(const SPScriptLimits& limits)
{
    return std::min(limits.openFiles, limits.allScriptsOpenFiles / std::max<size_t>(g_states, 1));
}

bool HasRoom(lua_State* L)
{
    const SPScriptLimits& limits = CPScriptBudget::LimitsOf(L);
    return HeldBy(StateOf(L)) < BoundOf(limits) && g_held.size() < limits.allScriptsOpenFiles;
}

// Pushes why L may not open one more file (HasRoom false).
void PushRefusal(lua_State* L)
{
    const SPScriptLimits& limits = CPScriptBudget::LimitsOf(L);
    const size_t held = HeldBy(StateOf(L));
    if (held >= BoundOf(limits))
        lua_pushfstring(L, "this script holds %d files open, the most a script may (%d, and all scripts together %d, shared "
                           "evenly once they are more than %d): close one first",
                        int(held), int(limits.openFiles), int(limits.allScriptsOpenFiles),
                        int(limits.allScriptsOpenFiles / std::max<size_t>(limits.openFiles, 1)));
    else
        lua_pushfstring(L, "the scripts hold %d files open together, the most they may: close one first", int(g_held.size()));
}

// Room in g_held for one more handle, made before the open so that counting it allocates
// nothing; false when the memory cannot be had.
bool MakeRoom()
{
    if (g_held.size() < g_held.capacity())
        return true;
    try {
        g_held.reserve(std::max<size_t>(16, 2 * g_held.capacity()));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The __close of every handle a script opens. The io library calls it itself from the function
// that closes (file:close, io.close, io.lines at the end, the collector, the state's close),
// in that function's frame, with the handle at index 1: so no upvalues. Gives the handle back,
// then closes its file with the closer its environment names, answering what that answers.
int CloseCounted(lua_State* L)
{
    const void* handle = lua_touserdata(L, 1);
    const auto held = std::find_if(g_held.begin(), g_held.end(), [handle](const SPHeldFile& file) { return file.handle == handle; });
    if (held != g_held.end()) {
        *held = g_held.back();
        g_held.pop_back();
    }
    lua_getfenv(L, 1);
    lua_getfield(L, -1, kCloserField);
    const auto closer = reinterpret_cast<lua_CFunction>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return closer(L);
}

// The __gc of a state's mark: the state is closed and no longer shares the total.
int ForgetState(lua_State*)
{
    --g_states;
    return 0;
}

} // namespace

void BoundScriptOpenFiles(lua_State* L)
{
    // The io library's functions share one environment, which every handle they open takes and
    // whose __close closes it; io.open keeps it under the writes' cap (PScriptFileCap.h).
    lua_getglobal(L, "io");
    lua_getfield(L, -1, "open");
    lua_getfenv(L, -1);
    lua_getfield(L, -1, "__close");
    const lua_CFunction close = lua_tocfunction(L, -1);
    assert(close && close != CloseCounted);     // counted once
    lua_pop(L, 1);
    CountScriptFileClose(L, close);
    lua_pop(L, 3);
    // The mark lives as long as the state: its close collects it.
    lua_newuserdata(L, 0);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, ForgetState);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    ++g_states;                                  // from here the mark's __gc runs
    lua_setfield(L, LUA_REGISTRYINDEX, kStateKey);
}

bool MayOpenScriptFile(lua_State* L)
{
    if (!HasRoom(L))
        lua_gc(L, LUA_GCCOLLECT, 0);             // closes the handles the script dropped
    if (!HasRoom(L)) {
        PushRefusal(L);
        return false;
    }
    if (!MakeRoom()) {
        lua_pushliteral(L, "not enough memory");
        return false;
    }
    return true;
}

void HoldScriptFile(lua_State* L, int index)
{
    const int top = lua_gettop(L);
    if (index < 0)
        index = top + index + 1;
    if (lua_type(L, index) == LUA_TFUNCTION && lua_getupvalue(L, index, 1))
        index = lua_gettop(L);
    FILE** handle = nullptr;
    if (lua_getmetatable(L, index)) {
        luaL_getmetatable(L, LUA_FILEHANDLE);
        if (lua_rawequal(L, -1, -2))
            handle = static_cast<FILE**>(lua_touserdata(L, index));
    }
    lua_settop(L, top);
    if (!handle || !*handle)
        return;
    SPFileStatus file;
    ReadOpenFileStatus(fileno(*handle), file);   // failing, it holds no file that a rewrite asks for
    g_held.push_back(SPHeldFile{handle, StateOf(L), file});   // room made before the open
}

void CountScriptFileClose(lua_State* L, lua_CFunction closer)
{
    lua_pushcfunction(L, CloseCounted);
    lua_setfield(L, -2, "__close");
    lua_pushlightuserdata(L, reinterpret_cast<void*>(closer));
    lua_setfield(L, -2, kCloserField);
}

bool IsHeldByScript(const std::string& path)
{
    SPFileStatus status;
    if (!ReadFileStatus(path, status))
        return false;
    return std::any_of(g_held.begin(), g_held.end(), [&status](const SPHeldFile& held) { return held.file.IsSameFile(status); });
}

size_t CountScriptOpenFiles()
{
    return g_held.size();
}

size_t CountScriptStates()
{
    return g_states;
}

void ProtectGameFile(const std::string& path, const char* variable)
{
    if (!path.empty())
        g_gameFiles.push_back(SPGameFile{CPScriptDiskRoom::KeyOf(path), variable});
}

const char* GameFileVariable(const std::string& key)
{
    if (g_gameFiles.empty())
        return nullptr;
    SPFileStatus asked;
    const bool exists = ReadFileStatus(key, asked);
    for (const SPGameFile& file : g_gameFiles) {
        SPFileStatus game;
        if (file.key == key || (exists && ReadFileStatus(file.key, game) && game.IsSameFile(asked)))
            return file.variable;
    }
    return nullptr;
}

void ForgetGameFiles()
{
    g_gameFiles.clear();
}

void FitScriptOpenFilesToTheProcess(size_t processFiles)
{
    const size_t files = RaiseOpenFileLimit(processFiles);
    SPScriptLimits limits = GetScriptLimits();
    if (files / 4 >= limits.allScriptsOpenFiles)
        return;
    GetLog().Printf(EPLogLevel::Warning, EPLogTag::Files,
                    "Files: the process may hold %zu files open, so the scripts may hold %zu of them together (not %zu)", files,
                    files / 4, limits.allScriptsOpenFiles);
    limits.allScriptsOpenFiles = files / 4;
    SetScriptLimits(limits);
}
