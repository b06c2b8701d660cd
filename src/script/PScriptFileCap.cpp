#include "script/PScriptFileCap.h"

#include "base/PLog.h"
#include "core/PDiskFile.h"
#include "script/PLuaScript.h"
#include "script/PScriptBudget.h"
#include "script/PScriptDiskRoom.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// What the environment of a handle a script opened for writing holds besides its __close (the
// io library closes a handle through the __close of the handle's environment).
const char kWrittenField[] = "path";            // the file it writes (CPScriptDiskRoom::KeyOf)
const char kTargetField[] = "target";           // the file its new file replaces at the close
const char kRefusedField[] = "refused";         // a write was refused: the new file is dropped

// Log lines a script put out in the run, by its name.
struct SPLogAllowance {
    uint64_t spent = 0;
    bool     told = false;                       // the log said that its lines are dropped
};
std::map<std::string, SPLogAllowance> g_logLines;

CPScriptDiskRoom& Room()
{
    return CPScriptDiskRoom::Get();
}

// The cap of L's scripts: the one its budget was made with.
uint64_t CapOf(lua_State* L)
{
    const CPScriptBudget* budget = CPScriptBudget::FromState(L);
    return (budget ? budget->GetLimits() : GetScriptLimits()).fileBytes;
}

int64_t LeftOf(lua_State* L)
{
    return Room().GetLeft(CapOf(L));
}

// Raises the refusal of what (the call and its size: "write of 10 bytes") in L.
int Refuse(lua_State* L, const std::string& what)
{
    return luaL_error(L, "%s refused: %s", what.c_str(), Room().DescribeCap(CapOf(L)).c_str());
}

bool IsStandardStream(FILE* f)
{
    return f == stdout || f == stderr;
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

// Where a write to f starts: at its position, or at its end (EndOf) in append mode.
int64_t WriteStart(FILE* f, int64_t end)
{
    const int flags = fcntl(fileno(f), F_GETFL);
    return flags != -1 && (flags & O_APPEND) != 0 ? end : ftello(f);
}

// The hole a write of bytes to f leaves between the file's end and the bytes written.
uint64_t HoleOf(FILE* f, int64_t end, uint64_t bytes)
{
    const int64_t start = WriteStart(f, end);
    return bytes > 0 && end >= 0 && start > end ? uint64_t(start - end) : 0;
}

// The size of f's file (ending at end) once bytes are written to it.
int64_t SizeAfterWrite(FILE* f, int64_t end, uint64_t bytes)
{
    if (bytes == 0)
        return end;
    int64_t size = 0;
    if (__builtin_add_overflow(WriteStart(f, end), std::min<uint64_t>(bytes, INT64_MAX), &size))
        return INT64_MAX;
    return std::max(end, size);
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

// The library function a capped form stands for (upvalue 1, as light userdata). It runs in the
// capped form's own frame, whose environment is the original's, so its argument errors name the
// function as the script called it and it finds the io library's default files.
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

// The text of field name of the table on top of the stack; empty when it has none.
std::string FieldText(lua_State* L, const char* name)
{
    lua_getfield(L, -1, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "";
    lua_pop(L, 1);
    return value;
}

// The file the handle at index handle writes, as the ledger knows it; empty for a handle no
// script opened for writing (a standard stream, a file open for reading).
std::string WrittenFile(lua_State* L, int handle)
{
    lua_getfenv(L, handle);
    std::string file = FieldText(L, kWrittenField);
    lua_pop(L, 1);
    return file;
}

// What the library's close answers: true, or nil and why.
int CloseResult(lua_State* L, bool closed, const std::string& why)
{
    if (closed) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushnil(L);
    lua_pushlstring(L, why.data(), why.size());
    return 2;
}

// The __close of a handle a script opened for writing. The io library calls it directly, with
// the handle at index 1, from close, io.close, the collector and the state's close. Closes the
// file; the new file of a handle that replaces one then replaces it when it was written whole,
// and is dropped otherwise. Answers as the library's close does.
int CloseWritten(lua_State* L)
{
    auto** handle = static_cast<FILE**>(lua_touserdata(L, 1));
    lua_getfenv(L, 1);
    const std::string written = FieldText(L, kWrittenField);
    const std::string target = FieldText(L, kTargetField);
    lua_getfield(L, -1, kRefusedField);
    const bool whole = !lua_toboolean(L, -1) && !ferror(*handle);
    const bool closed = std::fclose(*handle) == 0;
    const int code = errno;
    *handle = nullptr;
    if (target.empty())
        return CloseResult(L, closed, written + ": " + std::strerror(code));
    const int64_t was = CPScriptDiskRoom::RoomOnDisk(target);
    const bool replaced = closed && whole && std::rename(written.c_str(), target.c_str()) == 0;
    const std::string why = !whole ? target + ": left as it was: a write to it was refused or failed"
                                   : target + ": left as it was: " + std::strerror(closed ? errno : code);
    if (!replaced)
        std::remove(written.c_str());
    Room().Note(written, 0, 0);                  // gone either way
    Room().Note(target, was, CPScriptDiskRoom::RoomOnDisk(target));
    return CloseResult(L, replaced, why);
}

// Pushes a new, closed handle that writes the file written (a ledger key) and, with a target,
// replaces target by it at the close.
FILE** PushWritingHandle(lua_State* L, const std::string& written, const std::string& target)
{
    auto** handle = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
    *handle = nullptr;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_setmetatable(L, -2);
    lua_createtable(L, 0, 4);
    lua_pushcfunction(L, CloseWritten);
    lua_setfield(L, -2, "__close");
    lua_pushlstring(L, written.data(), written.size());
    lua_setfield(L, -2, kWrittenField);
    lua_pushlstring(L, target.data(), target.size());
    lua_setfield(L, -2, kTargetField);
    lua_pushboolean(L, 0);                       // the key exists: marking a refusal allocates nothing
    lua_setfield(L, -2, kRefusedField);
    lua_setfenv(L, -2);
    return handle;
}

// What a failed open answers: nil and "<name>: <why>".
int OpenFailed(lua_State* L, const std::string& name, const std::string& why)
{
    lua_pushnil(L);
    lua_pushstring(L, (name + ": " + why).c_str());
    return 2;
}

// Opens target (a ledger key) for a replacement: the handle writes a new file beside it.
int OpenReplacing(lua_State* L, const std::string& name, const std::string& target, const char* mode)
{
    std::string written;
    const int fd = CPDiskFile::CreateTemporary(target, written);
    if (fd < 0)
        return OpenFailed(L, name, std::strerror(errno));
    FILE** handle = nullptr;
    try {
        handle = PushWritingHandle(L, written, target);
    } catch (...) {                              // out of memory: the new file goes
        close(fd);
        std::remove(written.c_str());
        throw;
    }
    FILE* file = fdopen(fd, mode);
    if (!file) {
        const int code = errno;
        close(fd);
        std::remove(written.c_str());
        return OpenFailed(L, name, std::strerror(code));
    }
    *handle = file;
    Room().Note(written, 0, CPScriptDiskRoom::RoomOnDisk(written));
    return 1;
}

// Opens target (a ledger key) to write in place; was: the room it takes before.
int OpenInPlace(lua_State* L, const std::string& name, const std::string& target, const char* mode, int64_t was)
{
    FILE** handle = PushWritingHandle(L, target, std::string());
    FILE* file = std::fopen(target.c_str(), mode);
    if (!file)
        return OpenFailed(L, name, std::strerror(errno));
    *handle = file;
    Room().Note(target, was, CPScriptDiskRoom::RoomOnDisk(target));
    return 1;
}

// Opens the file named at index 1 (a path) in mode, which writes: answers the handle, or nil and
// why. Only a regular file is written, as the library would (a folder fails to open), and a
// replacement writes no file the script could not write in place.
int OpenForWriting(lua_State* L, const char* mode)
{
    const std::string name = luaL_checkstring(L, 1);
    const std::string target = CPScriptDiskRoom::KeyOf(name);
    struct stat status;
    const bool exists = stat(target.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
        return OpenFailed(L, name, S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    const bool replacing = mode[0] == 'w' && !std::strchr(mode, 'x');
    if (replacing && exists && access(target.c_str(), W_OK) != 0)
        return OpenFailed(L, name, std::strerror(errno));
    const bool makesFile = replacing || (!exists && mode[0] != 'r');
    if (makesFile && CPScriptDiskRoom::RoomOf(0) > LeftOf(L))
        return OpenFailed(L, name, "refused: " + Room().DescribeCap(CapOf(L)));
    if (replacing)
        return OpenReplacing(L, name, target, mode);
    return OpenInPlace(L, name, target, mode, exists ? CPScriptDiskRoom::RoomOf(status.st_size) : 0);
}

// io.open (name [, mode]): a mode that writes opens through OpenForWriting.
int CappedOpen(lua_State* L)
{
    luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    return IsWriteMode(mode) ? OpenForWriting(L, mode) : Original(L)(L);
}

// io.output ([file]): a name opens as io.open's "w" opens it, and a refusal raises the error.
int CappedOutput(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TSTRING) {
        lua_settop(L, 1);
        if (OpenForWriting(L, "w") != 1)
            return luaL_error(L, "%s", lua_tostring(L, -1));
        lua_replace(L, 1);
    }
    return Original(L)(L);
}

// A write through the handle at index handle, whose file is f (null when closed: the original
// refuses it), of the arguments first to last. io.write's handle, the default output, lies
// above its arguments and is taken away before the original, which writes every argument, runs.
// A write to a file counts against the cap; one to a standard stream is a log line.
int CappedWrite(lua_State* L, FILE* f, int handle, int first, int last)
{
    uint64_t bytes = 0;
    for (int i = first; i <= last; ++i)
        bytes += BytesOf(L, i);
    const std::string written = f && !IsStandardStream(f) ? WrittenFile(L, handle) : std::string();
    const int64_t end = f ? EndOf(f) : -1;
    const int64_t was = CPScriptDiskRoom::RoomOf(end);
    if (!written.empty() && CPScriptDiskRoom::RoomOf(SizeAfterWrite(f, end, bytes)) - was > LeftOf(L)) {
        lua_getfenv(L, handle);
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, kRefusedField);
        return Refuse(L, "write of " + std::to_string(bytes) + " bytes");
    }
    lua_settop(L, last);
    if (f && IsStandardStream(f) && !TakeScriptLogBytes(L, bytes + HoleOf(f, end, bytes))) {
        lua_pushboolean(L, 1);                   // dropped, as the write answers a success
        return 1;
    }
    const int results = Original(L)(L);
    if (!written.empty())
        Room().Note(written, was, CPScriptDiskRoom::RoomOf(EndOf(f)));
    return results;
}

// file:write (...)
int CappedFileWrite(lua_State* L)
{
    return CappedWrite(L, HandleFile(L), 1, 2, lua_gettop(L));
}

// io.write (...) to the default output (upvalue 2: io.output).
int CappedDefaultWrite(lua_State* L)
{
    const int last = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_call(L, 0, 1);
    FILE* const* handle = static_cast<FILE**>(lua_touserdata(L, -1));
    return CappedWrite(L, handle ? *handle : nullptr, last + 1, 1, last);
}

// file:seek ([whence [, offset]]) on a file a script writes: refused when the file up to the new
// position would pass the cap.
int CappedSeek(lua_State* L)
{
    static const char* const kWhence[] = {"set", "cur", "end", nullptr};
    FILE* f = HandleFile(L);
    if (f && !IsStandardStream(f) && !WrittenFile(L, 1).empty()) {
        const int whence = luaL_checkoption(L, 2, "cur", kWhence);
        const int64_t offset = luaL_optlong(L, 3, 0);
        const int64_t end = EndOf(f);
        const int64_t base = whence == 0 ? 0 : whence == 1 ? ftello(f) : end;
        int64_t position = 0;
        const bool beyond = __builtin_add_overflow(base, offset, &position);
        const int64_t growth = beyond ? INT64_MAX : CPScriptDiskRoom::RoomOf(std::max(position, end)) - CPScriptDiskRoom::RoomOf(end);
        if (growth > LeftOf(L))
            return Refuse(L, "seek " + (beyond ? std::string("beyond any size") : std::to_string(position - end) + " bytes") +
                                 " past the file's end");
    }
    return Original(L)(L);
}

// print (...): the library's, to standard output, a log line counted whole before any of it is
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
    if (!TakeScriptLogBytes(L, bytes))
        return 0;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            std::fputs("\t", stdout);
        std::fputs(lua_tostring(L, i), stdout);
    }
    std::fputs("\n", stdout);
    return 0;
}

// Replaces the C function table[name] (the table on top of the stack) by capped, with the
// original as upvalue 1 and, when partner names one, the function table[partner] as upvalue 2.
// The capped form gets the original's environment (Original).
void Cap(lua_State* L, const char* name, lua_CFunction capped, const char* partner = nullptr)
{
    lua_getfield(L, -1, name);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(lua_tocfunction(L, -1)));
    if (partner)
        lua_getfield(L, -3, partner);
    lua_pushcclosure(L, capped, partner ? 2 : 1);
    lua_getfenv(L, -2);
    lua_setfenv(L, -2);
    lua_setfield(L, -3, name);
    lua_pop(L, 1);
}

// The name a script's log lines are counted under.
std::string ScriptNameOf(lua_State* L)
{
    const CPLuaScript* script = CPLuaScript::FromState(L);
    return script ? script->GetName() : "a script state";
}

} // namespace

void CapScriptFileWrites(lua_State* L)
{
    Room();                                      // watches the engine's writes from now on
    luaL_getmetatable(L, LUA_FILEHANDLE);
    Cap(L, "write", CappedFileWrite);
    Cap(L, "seek", CappedSeek);
    lua_pop(L, 1);
    lua_getglobal(L, "io");
    Cap(L, "write", CappedDefaultWrite, "output");
    Cap(L, "open", CappedOpen);
    Cap(L, "output", CappedOutput);
    lua_pop(L, 1);
    lua_pushcfunction(L, CappedPrint);
    lua_setglobal(L, "print");
}

bool IsWriteMode(const char* mode)
{
    return mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+') != nullptr;
}

bool TakeScriptLogBytes(lua_State* L, uint64_t bytes)
{
    const std::string name = ScriptNameOf(L);
    SPLogAllowance& allowance = g_logLines[name];
    const uint64_t cap = CapOf(L);
    if (bytes <= cap - std::min(cap, allowance.spent)) {
        allowance.spent += bytes;
        return true;
    }
    if (!allowance.told)
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Script,
                        "Script: %s has put out its %s of log lines for the run (print, io.write to the console, SaveLog; as "
                        "much as the files cap, KORSAVIA_SCRIPT_FILES_MB): its further lines are dropped",
                        name.c_str(), CPScriptDiskRoom::SizeText(cap).c_str());
    allowance.told = true;
    allowance.spent = cap;                       // no shorter line comes after a dropped one
    return false;
}
