#include "script/PScriptFileCap.h"

#include "base/PLog.h"
#include "core/PDiskFile.h"
#include "platform/PConsoleWrite.h"
#include "platform/PFileStatus.h"
#include "script/PLuaScript.h"
#include "script/PScriptBudget.h"
#include "script/PScriptDiskRoom.h"
#include "script/PScriptOpenFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include <stdio_ext.h>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// What the environment of a handle a script opened for writing holds besides its __close (the
// io library closes a handle through the __close of the handle's environment, which gives the
// handle back to the count of open files and then calls CloseWritten: PScriptOpenFiles.h).
const char kFileField[] = "file";       // the file it writes or replaces (CPScriptDiskRoom::KeyOf)
const char kNewField[] = "new";         // a replacement's new file, which the handle writes; "" in place
const char kScriptField[] = "script";   // whose ledger it counts in
const char kFloorField[] = "floor";     // a replacement: the room the file it replaces took at the open
const char kRefusedField[] = "refused"; // a write was refused: the new file is dropped
const char kClosingField[] = "closing"; // the script itself closes it (close, io.close)

// The files that a replacing handle is open on, which no other handle may write until it closes.
std::set<std::string> g_replacing;

// What a handle a script opened for writing writes, from its environment.
struct SPWriting {
    std::string file;
    std::string fresh;                           // kNewField
    std::string script;
    int64_t     floor = 0;
    // The room the file takes in the script's ledger once the handle's file is size bytes: a
    // replacement costs only what its new file adds to the room of the file it replaces.
    int64_t Charged(int64_t size) const { return std::max(floor, CPScriptDiskRoom::RoomOf(size)); }
};

CPScriptDiskRoom& Room()
{
    return CPScriptDiskRoom::Get();
}

// The name whose ledger L's writes and log lines count in.
std::string ScriptNameOf(lua_State* L)
{
    const CPLuaScript* script = CPLuaScript::FromState(L);
    return script ? script->GetName() : "a script state";
}

// Why writing's file may not go from taking was bytes of room to now, the file its handle writes
// growing by grows bytes of room on the disk, under the bounds of L's script
// (CPScriptDiskRoom::Refusal); empty when it may.
std::string RefusalOf(lua_State* L, const SPWriting& writing, int64_t was, int64_t now, int64_t grows)
{
    return Room().Refusal(writing.script, writing.file, was, now, SPDiskGrowth{grows, false}, CPScriptBudget::LimitsOf(L));
}

// Raises the refusal of what (the call and its size: "write of 10 bytes") in L, for why.
int Refuse(lua_State* L, const std::string& what, const std::string& why)
{
    return luaL_error(L, "%s refused: %s", what.c_str(), why.c_str());
}

bool IsStandardStream(FILE* f)
{
    return f == stdout || f == stderr;
}

// Where the file behind f ends, the bytes still in its buffer included; -1 when it is no regular
// file (a pipe, a terminal: nothing there leaves a hole).
int64_t EndOf(FILE* f)
{
    SPFileStatus status;
    if (!ReadOpenFileStatus(fileno(f), status) || !status.regular)
        return -1;
    int64_t end = int64_t(std::min<uint64_t>(status.size, INT64_MAX));
    if (__fpending(f) > 0)                       // the buffer ends at the position
        end = std::max<int64_t>(end, ftello(f));
    return end;
}

// Where a write to f starts: at its position, or at its end (EndOf) in append mode.
int64_t WriteStart(FILE* f, int64_t end)
{
    return IsOpenToAppend(fileno(f)) ? end : ftello(f);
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

bool FieldFlag(lua_State* L, const char* name)
{
    lua_getfield(L, -1, name);
    const bool flag = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return flag;
}

// What the handle at index handle writes, from its environment; file stays empty for a handle no
// script opened for writing (a standard stream, a file open for reading).
SPWriting WritingOf(lua_State* L, int handle)
{
    SPWriting writing;
    lua_getfenv(L, handle);
    if (lua_istable(L, -1)) {
        writing.file = FieldText(L, kFileField);
        writing.fresh = FieldText(L, kNewField);
        writing.script = FieldText(L, kScriptField);
        lua_getfield(L, -1, kFloorField);
        writing.floor = int64_t(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return writing;
}

// Sets flag name in the environment of the handle at index handle, when a script opened it for
// writing. The key exists from the open on, so this allocates nothing.
void MarkHandle(lua_State* L, int handle, const char* name)
{
    if (lua_type(L, handle) != LUA_TUSERDATA)
        return;
    lua_getfenv(L, handle);
    lua_getfield(L, -1, kFileField);
    const bool writing = lua_isstring(L, -1) != 0;
    lua_pop(L, 1);
    if (writing) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

// What the library's close and write answer: true, or nil and why.
int LibraryResult(lua_State* L, bool done, const std::string& why)
{
    if (done) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushnil(L);
    lua_pushlstring(L, why.data(), why.size());
    return 2;
}

// Ends the replacement of writing.file by the new file f writes, closing f: the new file takes
// its place through the game's one replacing path (CPDiskFile::FinishReplace: flushed to the
// disk, a read-only file left alone) when the script closed the handle itself (byScript) and
// every write to it succeeded; it is dropped otherwise. False, why receiving the reason, when
// the file is left as it was.
bool FinishRewrite(FILE* f, const SPWriting& writing, bool byScript, bool refused, std::string& why)
{
    const bool whole = byScript && !refused && !ferror(f) && std::fflush(f) == 0;
    const int fd = whole ? dup(fileno(f)) : -1;  // to flush to the disk once the stream is closed
    const bool closed = std::fclose(f) == 0;
    if (!byScript) {
        why = "the script did not close it";
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script,
                        "Script: %s left %s as it was: the script did not close the file it opened with truncation (its "
                        "step ended, or the script was closed or collected it), so the new bytes are dropped",
                        writing.script.c_str(), writing.file.c_str());
    } else if (!whole || !closed || fd < 0) {
        why = "a write to it was refused or failed";
    } else if (IsHeldByScript(writing.file)) {
        why = "it is open in another handle";    // replaced, the old bytes would stay on the disk uncounted
    } else {
        if (CPDiskFile::FinishReplace(fd, writing.fresh, writing.file, true))
            return true;
        why = std::strerror(errno);
        return false;
    }
    CPDiskFile::AbandonReplace(fd, writing.fresh);
    return false;
}

// What closes a handle a script opened for writing. The io library calls it (through the count
// of open files) with the handle at index 1, from close, io.close, the collector and the state's
// close. Closes the file; a replacing handle's new file then replaces its file only when the
// script closed it (close, io.close: CappedClose) and every write to it succeeded
// (FinishRewrite). Answers as the library's close does.
int CloseWritten(lua_State* L)
{
    auto** handle = static_cast<FILE**>(lua_touserdata(L, 1));
    const SPWriting writing = WritingOf(L, 1);
    lua_getfenv(L, 1);
    const bool refused = FieldFlag(L, kRefusedField);
    const bool byScript = FieldFlag(L, kClosingField);
    lua_pop(L, 1);
    FILE* f = *handle;
    *handle = nullptr;
    if (writing.fresh.empty()) {
        const bool closed = std::fclose(f) == 0;
        const int code = errno;
        return LibraryResult(L, closed, writing.file + ": " + std::strerror(code));
    }
    g_replacing.erase(writing.file);
    std::string why;
    const bool replaced = FinishRewrite(f, writing, byScript, refused, why);
    Room().Note(writing.script, writing.file, writing.floor, CPScriptDiskRoom::RoomOnDisk(writing.file));
    return LibraryResult(L, replaced, writing.file + ": left as it was: " + why);
}

// Pushes a new, closed handle that writes for writing.
FILE** PushWritingHandle(lua_State* L, const SPWriting& writing)
{
    auto** handle = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
    *handle = nullptr;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_setmetatable(L, -2);
    lua_createtable(L, 0, 8);
    CountScriptFileClose(L, CloseWritten);
    const std::pair<const char*, const std::string*> texts[] = {
        {kFileField, &writing.file}, {kNewField, &writing.fresh}, {kScriptField, &writing.script}};
    for (const auto& text : texts) {
        lua_pushlstring(L, text.second->data(), text.second->size());
        lua_setfield(L, -2, text.first);
    }
    lua_pushnumber(L, lua_Number(writing.floor));
    lua_setfield(L, -2, kFloorField);
    for (const char* flag : {kRefusedField, kClosingField}) {
        lua_pushboolean(L, 0);                   // the key exists: marking allocates nothing
        lua_setfield(L, -2, flag);
    }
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

// Opens writing.file for a replacement: the handle writes a new file beside it.
int OpenReplacing(lua_State* L, const std::string& name, SPWriting writing, const char* mode)
{
    const int fd = CPDiskFile::CreateTemporary(writing.file, writing.fresh);
    if (fd < 0)
        return OpenFailed(L, name, std::strerror(errno));
    FILE** handle = nullptr;
    try {
        handle = PushWritingHandle(L, writing);
    } catch (...) {                              // out of memory: the new file goes
        CPDiskFile::AbandonReplace(fd, writing.fresh);
        throw;
    }
    FILE* file = fdopen(fd, mode);
    if (!file) {
        CPDiskFile::AbandonReplace(fd, writing.fresh);
        return OpenFailed(L, name, std::strerror(errno));
    }
    *handle = file;
    g_replacing.insert(writing.file);
    Room().Note(writing.script, writing.file, writing.floor, writing.Charged(0));
    return 1;
}

// Opens writing.file to write in place; was: the room it takes before.
int OpenInPlace(lua_State* L, const std::string& name, const SPWriting& writing, const char* mode, int64_t was)
{
    FILE** handle = PushWritingHandle(L, writing);
    FILE* file = std::fopen(writing.file.c_str(), mode);
    if (!file)
        return OpenFailed(L, name, std::strerror(errno));
    *handle = file;
    Room().Note(writing.script, writing.file, was, CPScriptDiskRoom::RoomOnDisk(writing.file));
    return 1;
}

// Whether an open in mode, which writes, replaces its file: "w" and "w+" without "x" (which makes
// a new file only).
bool IsReplacing(const char* mode)
{
    return mode[0] == 'w' && !std::strchr(mode, 'x');
}

// Why L's script may not open writing.file to write in mode (exists: status describes the file);
// empty when it may. Only a regular file is written, as the library would (a folder fails to
// open), and never one the game writes for the run. No file is written by two handles when one
// of them replaces it: a handle written to the old file after the replacement would lose its
// bytes, and the old file would keep its room uncounted until that handle closed.
std::string OpenRefusal(lua_State* L, const SPWriting& writing, const char* mode, bool exists, const SPFileStatus& status)
{
    if (exists && !status.regular)
        return status.directory ? std::strerror(EISDIR) : "not a regular file";
    if (const char* variable = GameFileVariable(writing.file))
        return std::string("refused: the game writes it for the whole run (") + variable + " names it)";
    if (g_replacing.count(writing.file))
        return "refused: a handle that replaces it is open (close that one first)";
    if (IsReplacing(mode) && exists && IsHeldByScript(writing.file))
        return "refused: it is open in another handle, and a file replaced under an open handle loses what is written "
               "through it (close that one first)";
    if (IsReplacing(mode) && exists && !CPDiskFile::MayReplaceFile(writing.file))
        return std::strerror(errno);
    const int64_t block = CPScriptDiskRoom::RoomOf(0);
    const std::string refusal = !exists && mode[0] != 'r' ? RefusalOf(L, writing, 0, block, block) : "";
    return refusal.empty() ? refusal : "refused: " + refusal;
}

// Opens the file named at index 1 (a path) in mode, which writes: answers the handle, or nil and
// why (OpenRefusal).
int OpenForWriting(lua_State* L, const char* mode)
{
    const std::string name = luaL_checkstring(L, 1);
    SPWriting writing;
    writing.file = CPScriptDiskRoom::KeyOf(name);
    writing.script = ScriptNameOf(L);
    SPFileStatus status;
    const bool exists = ReadFileStatus(writing.file, status);
    const std::string refusal = OpenRefusal(L, writing, mode, exists, status);
    if (!refusal.empty())
        return OpenFailed(L, name, refusal);
    if (IsReplacing(mode)) {
        writing.floor = CPScriptDiskRoom::RoomOnDisk(writing.file);
        return OpenReplacing(L, name, writing, mode);
    }
    return OpenInPlace(L, name, writing, mode, exists ? CPScriptDiskRoom::RoomOf(int64_t(status.size)) : 0);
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

// Pushes the handle that file:close () or io.close ([file]) closes: the argument, or the default
// output (upvalue 2: io.output) when io.close has none.
void PushClosed(lua_State* L)
{
    if (lua_isnone(L, 1) && !lua_isnone(L, lua_upvalueindex(2))) {
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_call(L, 0, 1);
    } else {
        lua_pushvalue(L, 1);
    }
}

// The script closes the handle itself, which only file:close and io.close do (the collector and
// the state's close call __close directly). The handle is marked so before the library's close
// runs its __close: only then may a replacing handle replace its file.
int CloseByScript(lua_State* L)
{
    PushClosed(L);
    MarkHandle(L, lua_gettop(L), kClosingField);
    lua_pop(L, 1);
    return Original(L)(L);
}

// Whether the value at index is an open handle that replaces its file when the script closes it.
bool IsOpenReplacing(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TUSERDATA && !WritingOf(L, index).fresh.empty() &&
           *static_cast<FILE**>(lua_touserdata(L, index)) != nullptr;
}

// file:close () and io.close ([file]). The close of a replacing handle flushes the new file to
// the disk and waits for it, as the game's saves do: it is a loading call of the step, as every
// other call that writes a file (counted against the step's loading calls, its time not the
// step's). Past the count it does not run: the step ends with the budget's error and the handle,
// left open, drops its new file when it is collected.
int CappedClose(lua_State* L)
{
    PushClosed(L);
    const bool replacing = IsOpenReplacing(L, lua_gettop(L));
    lua_pop(L, 1);
    return replacing ? CPScriptBudget::RunCall(L, CloseByScript, true) : CloseByScript(L);
}

// Puts size bytes out on the standard stream f for L's step before it returns (WriteToConsole): a
// reader that comes late gets them all, and while the write waits for one the step looks at the
// window. A close of the game that comes meanwhile (a signal, the window's close box) ends the
// step there, as at its next instruction: what was written stays, the rest is dropped. False
// when the system refused the write (errno says why).
bool PutOut(lua_State* L, FILE* f, const char* bytes, size_t size)
{
    CPScriptBudget* budget = CPScriptBudget::FromState(L);
    const EPConsoleWrite result =
        WriteToConsole(f, bytes, size, [budget] { return budget && budget->WaitEndsForClose(); });
    if (result == EPConsoleWrite::GivenUp)
        budget->Charge(L, 0, true);              // raises the close's error: the step ends
    return result == EPConsoleWrite::Written;
}

// A write of the arguments first to last (bytes in all) to the standard stream f: a log line of
// the step, counted whole (with the hole a write past the end of a file behind f leaves) before
// any of it is written, then put out argument by argument as the library writes them, a number
// as LUA_NUMBER_FMT prints it. Answers as the library's write does; a line past the script's
// allowance is dropped, answered as a success.
int PutOutArguments(lua_State* L, FILE* f, int first, int last, uint64_t bytes)
{
    const bool taken = CPLogPayer::Take(bytes + HoleOf(f, EndOf(f), bytes));
    for (int i = first; taken && i <= last; ++i) {
        char number[64];
        size_t size = 0;
        const char* text = number;
        if (lua_type(L, i) == LUA_TNUMBER)
            size = size_t(std::snprintf(number, sizeof(number), LUA_NUMBER_FMT, lua_tonumber(L, i)));
        else
            text = lua_tolstring(L, i, &size);
        if (!PutOut(L, f, text, size))
            return LibraryResult(L, false, std::strerror(errno));
    }
    return LibraryResult(L, true, "");
}

// A write through the handle at index handle, whose file is f (null when closed: the original
// refuses it), of the arguments first to last. io.write's handle, the default output, lies
// above its arguments and is taken away before the original, which writes every argument, runs.
// A write to a file counts against the cap; one to a standard stream is a log line
// (PutOutArguments).
int CappedWrite(lua_State* L, FILE* f, int handle, int first, int last)
{
    uint64_t bytes = 0;
    for (int i = first; i <= last; ++i)
        bytes += BytesOf(L, i);
    if (f && IsStandardStream(f))
        return PutOutArguments(L, f, first, last, bytes);
    const SPWriting writing = f ? WritingOf(L, handle) : SPWriting();
    const int64_t end = f ? EndOf(f) : -1;
    const int64_t was = writing.Charged(end);
    const int64_t after = SizeAfterWrite(f, end, bytes);
    const int64_t grows = CPScriptDiskRoom::RoomOf(after) - CPScriptDiskRoom::RoomOf(end);   // a rewrite's new file too
    const std::string refusal = writing.file.empty() ? std::string() : RefusalOf(L, writing, was, writing.Charged(after), grows);
    if (!refusal.empty()) {
        MarkHandle(L, handle, kRefusedField);
        return Refuse(L, "write of " + std::to_string(bytes) + " bytes", refusal);
    }
    lua_settop(L, last);
    const int results = Original(L)(L);
    if (!writing.file.empty())
        Room().Note(writing.script, writing.file, was, writing.Charged(EndOf(f)));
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
    const SPWriting writing = f && !IsStandardStream(f) ? WritingOf(L, 1) : SPWriting();
    if (!writing.file.empty()) {
        const int whence = luaL_checkoption(L, 2, "cur", kWhence);
        const int64_t offset = luaL_optlong(L, 3, 0);
        const int64_t end = EndOf(f);
        const int64_t base = whence == 0 ? 0 : whence == 1 ? ftello(f) : end;
        int64_t position = 0;
        const bool beyond = __builtin_add_overflow(base, offset, &position);
        const std::string refusal =
            RefusalOf(L, writing, writing.Charged(end), beyond ? INT64_MAX : writing.Charged(std::max(position, end)), 0);
        if (!refusal.empty())
            return Refuse(L, "seek " + (beyond ? std::string("beyond any size") : std::to_string(position - end) + " bytes") +
                                 " past the file's end", refusal);
    }
    return Original(L)(L);
}

// The line print writes for its count arguments at the stack's bottom, texts already: each up to
// a zero byte, as the library prints it, with a tab between each two; length receives its bytes.
// Several are joined in a string of the script's memory, left on the stack.
const char* PrintedLine(lua_State* L, int count, size_t& length)
{
    if (count == 1) {
        const char* only = lua_tostring(L, 1);
        length = std::strlen(only);
        return only;
    }
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            luaL_addchar(&buffer, '\t');
        luaL_addstring(&buffer, lua_tostring(L, i));
    }
    luaL_pushresult(&buffer);
    return lua_tolstring(L, -1, &length);
}

// print (...): the library's line, on standard output: each argument's tostring text (up to a
// zero byte, as the library prints it; tostring runs once for each), a tab between each two and
// the line's end. A log line of the step, counted whole before any of it is written, and put out
// before print returns (PutOut), so a kill loses no line printed. The log takes a copy when it
// keeps a file of its own (CPLog::TakesPrintedLines), counted as every line of the log.
int CappedPrint(lua_State* L)
{
    const int count = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_tostring(L, -1))
            return luaL_error(L, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
        lua_replace(L, i);
    }
    lua_pop(L, 1);
    size_t length = 0;
    const char* line = PrintedLine(L, count, length);
    if (!CPLogPayer::Take(length + 1))
        return 0;
    if (GetLog().TakesPrintedLines())            // first: a line on the console is in the log
        GetLog().Printf(EPLogLevel::Report, EPLogTag::Script, "%s printed: %s", ScriptNameOf(L).c_str(), line);
    if (PutOut(L, stdout, line, length))
        PutOut(L, stdout, "\n", 1);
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

} // namespace

void CapScriptFileWrites(lua_State* L)
{
    Room();                                      // watches the engine's writes from now on
    luaL_getmetatable(L, LUA_FILEHANDLE);
    Cap(L, "write", CappedFileWrite);
    Cap(L, "seek", CappedSeek);
    Cap(L, "close", CappedClose);
    lua_pop(L, 1);
    lua_getglobal(L, "io");
    Cap(L, "write", CappedDefaultWrite, "output");
    Cap(L, "open", CappedOpen);
    Cap(L, "output", CappedOutput);
    Cap(L, "close", CappedClose, "output");
    lua_pop(L, 1);
    lua_pushcfunction(L, CappedPrint);
    lua_setglobal(L, "print");
}

bool IsWriteMode(const char* mode)
{
    return mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+') != nullptr;
}
