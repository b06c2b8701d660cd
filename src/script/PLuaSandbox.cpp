#include "script/PLuaSandbox.h"

#include "base/PLog.h"
#include "base/PStringUtils.h"
#include "core/PTextDecoding.h"
#include "core/PUtilities.h"
#include "platform/PPathResolver.h"
#include "script/PScriptBudget.h"
#include "script/PScriptFileCap.h"
#include "script/PScriptOpenFiles.h"
#include "script/PStringPatterns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// How a guarded function uses the file it names.
enum EPFileUse : int {
    kReadFile = 0,                               // io.lines, io.input, dofile, loadfile
    kWriteFile = 1,                              // io.output
    kFileByMode = 2,                             // io.open: the mode decides
};

// The path on disk for a game name, or false when the name reaches outside the game folder,
// itself or through a link, or leads (to write), by its name or through a link, to a document
// the desktop may be asked to open. A name to read that does not exist yet maps like a new
// file, so the open fails normally.
bool ResolveGameFile(const std::string& name, bool write, std::string& path)
{
    if (!IsAcceptableGamePath(name))
        return false;
    const bool resolved = (!write && ResolveExistingPath(name, path)) || ResolveWritePath(name, path);
    if (!resolved || !StaysInGameFolder(path))
        return false;
    if (write && IsOfferedDocumentOnDisk(path)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "Script: [%s] is a document the game offers the desktop, not written", name.c_str());
        return false;
    }
    return true;
}

// Replaces a file name at index 1 by its resolved path; false when refused. Works on the Lua
// stack only, so a Lua error raised afterwards skips no C++ destructor.
bool ReplaceWithResolvedPath(lua_State* L, bool write)
{
    size_t size = 0;
    const char* name = lua_tolstring(L, 1, &size);
    std::string path;
    if (!ResolveGameFile(std::string(name, size), write, path))   // a zero byte is refused
        return false;
    lua_pushlstring(L, path.data(), path.size());
    lua_replace(L, 1);
    return true;
}

// Calls the original function (upvalue 1 of a guarded form) with every argument; answers all
// its results.
int CallOriginal(lua_State* L)
{
    const int arguments = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, arguments, LUA_MULTRET);
    return lua_gettop(L);
}

// Refuses to open the file named at index 1: io.open (use kFileByMode) answers nil and
// "<name>: <why>"; the others raise it.
int RefuseOpen(lua_State* L, int use, const char* why)
{
    lua_pushfstring(L, "%s: %s", lua_tostring(L, 1), why);
    if (use != kFileByMode)
        return luaL_error(L, "%s", lua_tostring(L, -1));
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// Opens through the original the file named at index 1, when the script may hold one more
// (PScriptOpenFiles.h), and counts the handle it answers.
int CallHoldingFile(lua_State* L, int use)
{
    if (!MayOpenScriptFile(L)) {
        lua_pushfstring(L, "refused: %s", lua_tostring(L, -1));
        return RefuseOpen(L, use, lua_tostring(L, -1));
    }
    const int results = CallOriginal(L);
    if (results > 0)
        HoldScriptFile(L, 1);
    return results;
}

// The guarded form of a library function: upvalue 1 is the original, upvalue 2 its EPFileUse,
// upvalue 3 true for dofile and loadfile, which open their file through io.open. A file name
// argument is mapped into the game folder, and the handle opened by it counts among the files
// the script holds; handles and absent names pass as they are, except for dofile and loadfile,
// which would read standard input.
int GuardedFileFunction(lua_State* L)
{
    const int use = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
    const bool runsCode = lua_toboolean(L, lua_upvalueindex(3));
    if (lua_type(L, 1) == LUA_TSTRING) {
        const bool write = use == kWriteFile || (use == kFileByMode && IsWriteMode(luaL_optstring(L, 2, "r")));
        if (!ReplaceWithResolvedPath(L, write))
            return RefuseOpen(L, use, "outside the game folder");
        if (!runsCode)
            return CallHoldingFile(L, use);
    } else if (runsCode) {
        return luaL_error(L, "a script file name is needed");
    }
    return CallOriginal(L);
}

// Replaces table[name] (the table on top of the stack) by its guarded form.
void Guard(lua_State* L, const char* name, EPFileUse use, bool runsCode = false)
{
    lua_getfield(L, -1, name);
    lua_pushinteger(L, use);
    lua_pushboolean(L, runsCode);
    lua_pushcclosure(L, GuardedFileFunction, 3);
    lua_setfield(L, -2, name);
}

// How a function of the io library meets the default input, standard input until io.input names
// a file.
enum EPInputUse : int {
    kReadsInput = 0,                             // io.read: always
    kLinesOfInput = 1,                           // io.lines: without a file name
    kAnswersInput = 2,                           // io.input: without a file, answers it
};

const char kNoStandardInput[] = "standard input is not for scripts: io.input names a file of the game folder to read";

// The form of an io function that never reaches standard input (upvalue 1 the original, 2 the
// library's io.input, 3 the EPInputUse): reading it raises kNoStandardInput, and io.input
// answers nil in its place. A read of a silent terminal or pipe would hold the game for good.
int WithoutStandardInput(lua_State* L)
{
    const int use = static_cast<int>(lua_tointeger(L, lua_upvalueindex(3)));
    if (use != kReadsInput && !lua_isnoneornil(L, 1))
        return CallOriginal(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_call(L, 0, 1);
    FILE* const* input = static_cast<FILE**>(lua_touserdata(L, -1));
    const bool standard = input && *input == stdin;
    lua_pop(L, 1);
    if (!standard)
        return CallOriginal(L);
    if (use != kAnswersInput)
        return luaL_error(L, "%s", kNoStandardInput);
    lua_pushnil(L);
    return 1;
}

void Remove(lua_State* L, const char* name)
{
    lua_pushnil(L);
    lua_setfield(L, -2, name);
}

// Takes standard input out of the io library (the table on top of the stack): io.stdin goes,
// and io.read, io.lines and io.input no longer reach it.
void HideStandardInput(lua_State* L)
{
    Remove(L, "stdin");
    lua_getfield(L, -1, "input");
    const struct {
        const char* name;
        EPInputUse  use;
    } kUses[] = {{"read", kReadsInput}, {"lines", kLinesOfInput}, {"input", kAnswersInput}};
    for (const auto& function : kUses) {
        lua_getfield(L, -2, function.name);
        lua_pushvalue(L, -2);
        lua_pushinteger(L, function.use);
        lua_pushcclosure(L, WithoutStandardInput, 3);
        lua_setfield(L, -3, function.name);
    }
    lua_pop(L, 1);
}

const char kBinaryRefusedFormat[] = "%s: binary chunk refused (only script text loads)";

// Why a chunk does not compile: no format when nothing stops it; otherwise the message's format
// (of the chunk's name, and the line's number when line is not 0).
struct SPRefusal {
    const char* format = nullptr;
    int         line = 0;
};

// Lua's own loadfile skips a first line that starts with "#" (a Unix "#!" line); its line end
// stays, so the lines after it keep their numbers.
std::string_view SkipHashLine(std::string_view code)
{
    if (code.empty() || code[0] != '#')
        return code;
    const size_t end = code.find_first_of("\r\n");
    return code.substr(end == std::string_view::npos ? code.size() : end);
}

// Reads the text as its source asks (core/PTextDecoding.h) and compiles it, or leaves it refused:
// refusal then says why and nothing is pushed. The C++ objects live in this frame only (the
// compile is a protected call), so the message pushed afterwards can fail without skipping
// their destructors.
int CompileText(lua_State* L, const char* text, size_t size, const char* name, EPChunkSource source, SPRefusal& refusal)
{
    const SPDecodedText decoded = DecodeText(text, size, source == EPChunkSource::Text ? EPTextSource::Memory : EPTextSource::ScriptFile);
    std::string_view code = decoded.View(text, size);
    code.remove_prefix(ByteOrderMarkLength(code.data(), code.size()));   // Lua 5.1 would take it for code
    if (source == EPChunkSource::ScriptFile)
        code = SkipHashLine(code);
    if (!code.empty() && code[0] == LUA_SIGNATURE[0])
        refusal.format = kBinaryRefusedFormat;
    else if (!decoded.strayLines.empty() && source == EPChunkSource::ListedScript)
        refusal = {kZeroByteScriptLineFormat, decoded.strayLines.front()};
    else if (!decoded.unreadableLines.empty())
        refusal = {kUnreadableLineFormat, decoded.unreadableLines.front()};
    else
        return luaL_loadbuffer(L, code.data(), code.size(), name);
    return LUA_ERRSYNTAX;
}

// What a load answers a script: the function, or nil and the message.
int LoadResult(lua_State* L, int status)
{
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// loadstring (text [, chunk name]), text only.
int TextLoadString(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* name = luaL_optstring(L, 2, text);
    return LoadResult(L, LoadTextChunk(L, text, size, name, EPChunkSource::Text));
}

// The text of a script file that loadfile or dofile read, and its chunk name.
int TextLoadFile(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* name = luaL_checkstring(L, 2);
    return LoadResult(L, LoadTextChunk(L, text, size, name, EPChunkSource::ScriptFile));
}

// load (reader [, chunk name]), text only: the reader's pieces are gathered first, so the
// first byte is known before anything is compiled.
int TextLoad(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    luaL_Buffer pieces;
    luaL_buffinit(L, &pieces);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1) || (lua_isstring(L, -1) && lua_objlen(L, -1) == 0)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1))
            return luaL_error(L, "reader function must return a string");
        luaL_addvalue(&pieces);
    }
    luaL_pushresult(&pieces);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    return LoadResult(L, LoadTextChunk(L, text, size, name, EPChunkSource::Text));
}

// Library functions written in Lua over the originals, which are upvalues of the chunk, so a
// script cannot swap them:
// - loadfile and dofile on top of io.open and the loader of script files' text (TextLoadFile);
// - xpcall runs its handler after the call has unwound: Lua 5.1 runs a handler with hooks off
//   when the error came from a hook, which would let it run past the instruction budget.
const char kLuaForms[] = R"LUA(
local open, loadtext, error, pcall = ...
local function loadfile(name)
    local file, message = open(name, "rb")
    if not file then return nil, message end
    local text = file:read("*a")
    file:close()
    if not text then return nil, "cannot read " .. name end
    return loadtext(text, "@" .. name)
end
local function dofile(name)
    local chunk, message = loadfile(name)
    if not chunk then error(message, 0) end
    return chunk()
end
local function xpcall(f, handler)
    local function finish(ok, ...)
        if ok then return true, ... end
        local handled, message = pcall(handler, (...))
        if handled then return false, message end
        return false, "error in error handling"
    end
    return finish(pcall(f))
end
return loadfile, dofile, xpcall
)LUA";

// Pushes field name of the global table lib (a global when lib is null).
void PushLibraryFunction(lua_State* L, const char* lib, const char* name)
{
    lua_getglobal(L, lib ? lib : name);
    if (lib) {
        lua_getfield(L, -1, name);
        lua_remove(L, -2);
    }
}

// Replaces loadstring and load (globals on top of the stack) by text-only forms, and loadfile,
// dofile and xpcall by their Lua forms; loadfile and dofile still take raw paths here (Guard
// maps them afterwards).
void InstallLoadersAndHandlers(lua_State* L)
{
    lua_pushcfunction(L, TextLoadString);
    lua_setfield(L, -2, "loadstring");
    lua_pushcfunction(L, TextLoad);
    lua_setfield(L, -2, "load");
    luaL_loadbuffer(L, kLuaForms, sizeof(kLuaForms) - 1, "=sandbox");
    PushLibraryFunction(L, "io", "open");
    lua_pushcfunction(L, TextLoadFile);
    PushLibraryFunction(L, nullptr, "error");
    PushLibraryFunction(L, nullptr, "pcall");
    lua_call(L, 4, 3);
    lua_setfield(L, -4, "xpcall");
    lua_setfield(L, -3, "dofile");
    lua_setfield(L, -2, "loadfile");
}

// What a library call goes through: its strings by their bytes (kBytesPerInstruction a count),
// its tables by their length, from index first to the top.
int64_t WorkOf(lua_State* L, int first)
{
    int64_t work = 0;
    for (int i = first; i <= lua_gettop(L); ++i) {
        const int type = lua_type(L, i);
        if (type == LUA_TSTRING)
            work += int64_t(lua_objlen(L, i) / CPScriptBudget::kBytesPerInstruction);
        else if (type == LUA_TTABLE)
            work += int64_t(lua_objlen(L, i));
    }
    return work;
}

// The charged form of a library function (upvalue 1 the original C function as light
// userdata; upvalue 2 true to read the clock after every call): its arguments and results count
// against the calling script's step, so a loop of such calls, in any coroutine, ends by the
// instruction budget or the time limit within one call. The original runs in this call's own
// frame, so its argument errors name the function as the script called it.
int ChargedCall(lua_State* L)
{
    const int64_t arguments = WorkOf(L, 1);
    const auto original = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    const int results = original(L);
    if (CPScriptBudget* budget = CPScriptBudget::FromState(L)) {
        const int64_t work = arguments + WorkOf(L, lua_gettop(L) - results + 1) + 1;
        budget->Charge(L, work, lua_toboolean(L, lua_upvalueindex(2)) != 0);
    }
    return results;
}

// The step's watch follows a resumed coroutine until the resume returns or fails.
class CPRunningCoroutine {
public:
    CPRunningCoroutine(lua_State* resumer, lua_State* coroutine)
        : m_budget(CPScriptBudget::FromState(resumer)), m_resumer(resumer)
    {
        if (m_budget && coroutine)
            m_budget->Running(coroutine);
    }
    ~CPRunningCoroutine()
    {
        if (m_budget)
            m_budget->Running(m_resumer);
    }
    CPRunningCoroutine(const CPRunningCoroutine&) = delete;
    CPRunningCoroutine& operator=(const CPRunningCoroutine&) = delete;

private:
    CPScriptBudget* m_budget;
    lua_State*      m_resumer;
};

// coroutine.resume (upvalues as ChargedCall's), charged, with the watch on the coroutine.
int ChargedResume(lua_State* L)
{
    const CPRunningCoroutine running(L, lua_tothread(L, 1));
    return ChargedCall(L);
}

// Replaces the C functions table[name] (the table on top of the stack; functions without
// upvalues or environment of their own) by their charged forms (charged: ChargedCall or a
// function that calls it).
void ChargeCalls(lua_State* L, std::initializer_list<const char*> names, bool readClock,
                 lua_CFunction charged = ChargedCall)
{
    for (const char* name : names) {
        lua_getfield(L, -1, name);
        lua_pushlightuserdata(L, reinterpret_cast<void*>(lua_tocfunction(L, -1)));
        lua_pushboolean(L, readClock);
        lua_pushcclosure(L, charged, 2);
        lua_setfield(L, -3, name);
        lua_pop(L, 1);
    }
}

// The function coroutine.wrap answers (upvalue 1 coroutine.resume, upvalue 2 the coroutine):
// the library's, resuming through the charged resume.
int ResumeWrapped(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 2);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (lua_toboolean(L, 1)) {
        lua_remove(L, 1);
        return lua_gettop(L);
    }
    lua_settop(L, 2);                            // the error, raised at the caller's place
    if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// coroutine.wrap (function) (upvalue 1 coroutine.create as light userdata, upvalue 2
// coroutine.resume): as the library's, whose own wrap resumes past the charge.
int WrapCoroutine(lua_State* L)
{
    const auto create = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    create(L);                                   // checks the function as wrap's argument
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, -2);
    lua_pushcclosure(L, ResumeWrapped, 2);
    return 1;
}

// coroutine.resume charged, reading the clock and followed by the step's watch, and
// coroutine.wrap resuming through it.
void InstallCountedResumes(lua_State* L)
{
    lua_getglobal(L, "coroutine");
    ChargeCalls(L, {"resume"}, true, ChargedResume);
    lua_getfield(L, -1, "create");
    lua_pushlightuserdata(L, reinterpret_cast<void*>(lua_tocfunction(L, -1)));
    lua_getfield(L, -3, "resume");
    lua_pushcclosure(L, WrapCoroutine, 2);
    lua_setfield(L, -3, "wrap");
    lua_pop(L, 2);
}

// string.rep (text, count): as the library's, but an empty text or a count below 1 answers ""
// at once. The library's loop runs count times even when it adds nothing, outside the
// instruction hook; any other text grows the result, which the memory cap bounds.
int BoundedRep(lua_State* L)
{
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    if (length == 0 || luaL_checkinteger(L, 2) < 1) {
        lua_pushliteral(L, "");
        return 1;
    }
    return CallOriginal(L);
}

// The prefix of the environment variables a script may read: the game's own.
const char kGameVariablePrefix[] = "KORSAVIA_";

// os.getenv (name): the game's own variables only; nil for any other name.
int GameGetenv(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const char* value = std::strncmp(name, kGameVariablePrefix, sizeof(kGameVariablePrefix) - 1) == 0
                            ? std::getenv(name) : nullptr;
    if (value)
        lua_pushstring(L, value);
    else
        lua_pushnil(L);
    return 1;
}

int LuaPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "\nScript Error!\n%s\n", message ? message : "");
    return 0;
}

void OpenLibrary(lua_State* L, lua_CFunction open)
{
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
}

// The libraries and the sandbox; a protected call, so that a state whose memory runs out on the
// way fails instead of ending the program through the panic.
int OpenGameLibraries(lua_State* L)
{
    OpenLibrary(L, luaopen_base);                // with the coroutine library
    OpenLibrary(L, luaopen_io);
    OpenLibrary(L, luaopen_os);
    OpenLibrary(L, luaopen_string);
    OpenLibrary(L, luaopen_math);
    OpenLibrary(L, luaopen_table);
    ApplySandbox(L);
    return 0;
}

} // namespace

int LoadTextChunk(lua_State* L, const char* text, size_t size, const char* name, EPChunkSource source)
{
    SPRefusal refusal;
    const int status = CompileText(L, text, size, name, source, refusal);
    if (!refusal.format)
        return status;
    if (refusal.line)
        lua_pushfstring(L, refusal.format, name, refusal.line);
    else
        lua_pushfstring(L, refusal.format, name);
    return LUA_ERRSYNTAX;
}

void ApplySandbox(lua_State* L)
{
    // No script code runs as a finalizer: newproxy is gone and the one metatable with a __gc
    // that scripts could reach, the file handles', is hidden from getmetatable.
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_pushboolean(L, false);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);

    lua_getglobal(L, "string");
    Remove(L, "dump");
    InstallPatternFunctions(L);
    ChargeCalls(L, {"rep", "sub", "upper", "lower", "reverse", "format", "byte", "char"}, false);
    lua_getfield(L, -1, "rep");
    lua_pushcclosure(L, BoundedRep, 1);
    lua_setfield(L, -2, "rep");
    lua_pop(L, 1);

    // Calls that go through a whole table may take long on a short one (a comparison function,
    // a long hash part): the clock is read after each, and after each resume of a coroutine,
    // whose instructions the count misses until it has run kHookPeriod of them.
    lua_getglobal(L, "table");
    ChargeCalls(L, {"concat", "insert", "remove", "sort", "maxn"}, true);
    lua_pop(L, 1);
    InstallCountedResumes(L);

    lua_getglobal(L, "os");
    for (const char* name : {"execute", "exit", "remove", "rename", "tmpname", "setlocale"})
        Remove(L, name);
    ChargeCalls(L, {"date"}, false);
    lua_pushcfunction(L, GameGetenv);
    lua_setfield(L, -2, "getenv");
    lua_pop(L, 1);

    CapScriptFileWrites(L);
    BoundScriptOpenFiles(L);
    lua_getglobal(L, "io");
    Remove(L, "popen");
    Remove(L, "tmpfile");
    HideStandardInput(L);
    Guard(L, "open", kFileByMode);
    Guard(L, "lines", kReadFile);
    Guard(L, "input", kReadFile);
    Guard(L, "output", kWriteFile);
    lua_pop(L, 1);

    lua_pushvalue(L, LUA_GLOBALSINDEX);
    Remove(L, "loadlib");
    Remove(L, "newproxy");
    InstallLoadersAndHandlers(L);
    ChargeCalls(L, {"tonumber", "loadstring", "load", "unpack"}, false);
    Guard(L, "dofile", kReadFile, true);
    Guard(L, "loadfile", kReadFile, true);
    lua_pop(L, 1);
}

lua_State* NewGameState(PLuaAllocator allocator, void* userData)
{
    lua_State* L = allocator ? lua_newstate(allocator, userData) : luaL_newstate();
    if (!L)
        return nullptr;
    lua_atpanic(L, LuaPanic);
    if (lua_cpcall(L, OpenGameLibraries, nullptr) != 0) {
        lua_close(L);
        return nullptr;
    }
    return L;
}
