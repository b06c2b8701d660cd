#include "script/PScriptFileCap.h"

#include "script/PScriptBudget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

uint64_t g_written = 0;                          // by all scripts since the program started

// The cap of L's scripts: the one its budget was made with.
uint64_t CapOf(lua_State* L)
{
    const CPScriptBudget* budget = CPScriptBudget::FromState(L);
    return (budget ? budget->GetLimits() : GetScriptLimits()).fileBytes;
}

uint64_t LeftOf(lua_State* L)
{
    const uint64_t cap = CapOf(L);
    return cap > g_written ? cap - g_written : 0;
}

// Raises the refusal of what (the call and its size: "write of 10 bytes") in L.
int Refuse(lua_State* L, const std::string& what)
{
    const uint64_t cap = CapOf(L);
    const std::string capText = cap % (uint64_t(1) << 20) == 0 ? std::to_string(cap >> 20) + " MB"
                                                               : std::to_string(cap) + " bytes";
    return luaL_error(L, "%s refused: all scripts together may write %s to files in a run "
                         "(KORSAVIA_SCRIPT_FILES_MB) and %s bytes are left",
                      what.c_str(), capText.c_str(), std::to_string(LeftOf(L)).c_str());
}

// Counts bytes as written when they fit in what is left of the cap; false (nothing counted)
// otherwise.
bool Take(lua_State* L, uint64_t bytes)
{
    if (bytes > LeftOf(L))
        return false;
    g_written += bytes;
    return true;
}

// Where the file behind f ends, the bytes still in its buffer included; -1 when it is no regular
// file (a pipe, a terminal: nothing there leaves a hole).
int64_t EndOf(FILE* f)
{
    struct stat status;
    if (fstat(fileno(f), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    int64_t end = status.st_size;
    if (__fpending(f) > 0)                       // the buffer ends at the position
        end = std::max<int64_t>(end, ftello(f));
    return end;
}

// The hole a write at position leaves between the file's end and the bytes written.
uint64_t HoleAt(FILE* f, int64_t position)
{
    const int64_t end = EndOf(f);
    return end >= 0 && position > end ? uint64_t(position - end) : 0;
}

// The bytes the library's write puts in a file for argument i: a number as LUA_NUMBER_FMT
// prints it, a string (checked as the write checks it, so a wrong argument is refused before
// anything is written).
uint64_t BytesOf(lua_State* L, int i)
{
    if (lua_type(L, i) == LUA_TNUMBER)
        return uint64_t(std::snprintf(nullptr, 0, LUA_NUMBER_FMT, lua_tonumber(L, i)));
    size_t size = 0;
    luaL_checklstring(L, i, &size);
    return size;
}

// What a write of the arguments from first on adds to f's file: their bytes and the hole
// before them.
uint64_t WriteCost(lua_State* L, FILE* f, int first)
{
    uint64_t bytes = 0;
    for (int i = first; i <= lua_gettop(L); ++i)
        bytes += BytesOf(L, i);
    const int flags = fcntl(fileno(f), F_GETFL);
    if (bytes == 0 || (flags != -1 && (flags & O_ACCMODE) == O_RDONLY))
        return 0;                                // nothing written: no hole made either
    if (flags == -1 || (flags & O_APPEND) == 0)
        bytes += HoleAt(f, ftello(f));
    return bytes;
}

// The library function a capped form stands for (upvalue 1, as light userdata). It runs in the
// capped form's own frame, so its argument errors name the function as the script called it.
lua_CFunction Original(lua_State* L)
{
    return reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The open file of a handle at index 1 (a wrong argument raises the library's error); null when
// the handle is closed, which the original refuses.
FILE* HandleFile(lua_State* L)
{
    return *static_cast<FILE**>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
}

// Writes through the original (upvalue 1) when what the write adds to f's file (the arguments
// from first on) fits in what is left of the cap; otherwise raises the refusal, and nothing is
// written. A null f (a closed file) is the original's to refuse.
int CappedWrite(lua_State* L, FILE* f, int first)
{
    if (f) {
        const uint64_t bytes = WriteCost(L, f, first);
        if (!Take(L, bytes))
            return Refuse(L, "write of " + std::to_string(bytes) + " bytes");
    }
    return Original(L)(L);
}

// file:write (...)
int CappedFileWrite(lua_State* L)
{
    return CappedWrite(L, HandleFile(L), 2);
}

// file:seek ([whence [, offset]]): refused when a write at the new position would leave a hole
// larger than what is left of the cap.
int CappedSeek(lua_State* L)
{
    static const char* const kWhence[] = {"set", "cur", "end", nullptr};
    if (FILE* f = HandleFile(L)) {
        const int whence = luaL_checkoption(L, 2, "cur", kWhence);
        const int64_t offset = luaL_optlong(L, 3, 0);
        const int64_t base = whence == 0 ? 0 : whence == 1 ? ftello(f) : EndOf(f);
        int64_t position = 0;
        const bool beyond = base >= 0 && __builtin_add_overflow(base, offset, &position);
        const uint64_t hole = beyond ? UINT64_MAX : base >= 0 ? HoleAt(f, position) : 0;
        if (hole > LeftOf(L))
            return Refuse(L, "seek " + (beyond ? std::string("beyond any size") : std::to_string(hole) + " bytes") +
                                 " past the file's end");
    }
    return Original(L)(L);
}

// io.write (...) to the default output (upvalue 2: io.output). Its environment is the io
// library's, where the original finds that file.
int CappedDefaultWrite(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_call(L, 0, 1);
    FILE* const* handle = static_cast<FILE**>(lua_touserdata(L, -1));
    FILE* f = handle ? *handle : nullptr;
    lua_pop(L, 1);
    return CappedWrite(L, f, 1);
}

// print (...): the library's, to standard output, counted as a whole line before any of it is
// written. Each argument becomes its tostring text in place (tostring runs once for each).
int CappedPrint(lua_State* L)
{
    const int count = lua_gettop(L);
    lua_getglobal(L, "tostring");
    uint64_t bytes = 1;                          // the line's end
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* text = lua_tostring(L, -1);
        if (!text)
            return luaL_error(L, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
        bytes += std::strlen(text) + (i > 1 ? 1 : 0);   // the library prints up to a zero byte
        lua_replace(L, i);
    }
    if (!Take(L, bytes))
        return Refuse(L, "print of " + std::to_string(bytes) + " bytes");
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            std::fputs("\t", stdout);
        std::fputs(lua_tostring(L, i), stdout);
    }
    std::fputs("\n", stdout);
    return 0;
}

// Replaces the C function table[name] (the table on top of the stack) by capped, with the
// original as its upvalue.
void Cap(lua_State* L, const char* name, lua_CFunction capped)
{
    lua_getfield(L, -1, name);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(lua_tocfunction(L, -1)));
    lua_pushcclosure(L, capped, 1);
    lua_setfield(L, -3, name);
    lua_pop(L, 1);
}

// io.write capped (io, the table, on top of the stack).
void CapDefaultWrite(lua_State* L)
{
    lua_getfield(L, -1, "write");
    lua_pushlightuserdata(L, reinterpret_cast<void*>(lua_tocfunction(L, -1)));
    lua_getfield(L, -3, "output");
    lua_pushcclosure(L, CappedDefaultWrite, 2);
    lua_getfenv(L, -2);                          // the library's default files
    lua_setfenv(L, -2);
    lua_setfield(L, -3, "write");
    lua_pop(L, 1);
}

} // namespace

void CapScriptFileWrites(lua_State* L)
{
    luaL_getmetatable(L, LUA_FILEHANDLE);
    Cap(L, "write", CappedFileWrite);
    Cap(L, "seek", CappedSeek);
    lua_pop(L, 1);
    lua_getglobal(L, "io");
    CapDefaultWrite(L);
    lua_pop(L, 1);
    lua_pushcfunction(L, CappedPrint);
    lua_setglobal(L, "print");
}

uint64_t GetScriptFileBytesWritten()
{
    return g_written;
}
