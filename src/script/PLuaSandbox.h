// PLuaSandbox.h - what a game script may not do. Scripts are game data, and a mod can bring its
// own: they keep the libraries they use (base, table, string, math, io, os) but
//   - cannot start programs, end the process or touch files by other means: os.execute,
//     io.popen, os.exit, os.remove, os.rename, os.tmpname, io.tmpfile and loadlib are gone;
//   - cannot change the process's locale (os.setlocale is gone: the settings are written with
//     "." decimals) nor read the environment beyond the game's own variables (os.getenv answers
//     nil for a name that does not begin with "KORSAVIA_");
//   - load script text only: a precompiled (binary) chunk is refused by loadstring, load,
//     loadfile, dofile and the script list alike, and string.dump is gone (Lua 5.1 does not
//     verify bytecode, so a patched chunk could read and write any memory);
//   - run no code as a finalizer: newproxy is gone and the file handles' metatable is hidden,
//     so no allocation inside an engine function (a push) can run script code, and no engine
//     function finds its state changed under it;
//   - match patterns through our own matcher (PStringPatterns.h): its work counts against the
//     step's instructions, and a pattern has at most 2048 characters (it recurses on the C
//     stack once per pattern item); string.rep of an empty text answers at once;
//   - pay for the library calls that go through long strings or tables (string.rep, sub,
//     upper, lower, reverse, format, byte, char, table.concat, insert, remove, sort, maxn,
//     tonumber, unpack, loadstring, load, os.date): their strings' bytes and their tables'
//     lengths count against the step's instructions (PScriptBudget.h), and after the table
//     functions and every coroutine resume (coroutine.wrap's too) the step's time is read;
//   - open, read, write and run files only inside the game folder: io.open, io.lines,
//     io.input, io.output, dofile and loadfile take game names, which the path resolver maps
//     (case-blind) and refuses when they reach outside (a root, a drive, a ".." component, a
//     zero byte, or a link on the way that leads out of the game folder); the documents the
//     game offers the desktop ("play.url", "fscommand\kelmo.exe") cannot be written, under
//     their own names nor through a link to them (io.open takes a mode that begins with "w" or
//     "a" or holds a "+", "r+" included, for a write);
//   - hold no more files open than their bound (PScriptOpenFiles.h), so the game's own files
//     always open: an open past it answers nil and why (io.open, loadfile) or raises it;
//   - read no standard input: io.stdin is gone, and io.read and io.lines raise an error while
//     the default input is standard input (until io.input names a file), where io.input answers
//     nil (a read of a silent terminal or pipe held the game for good);
//   - make their files take no more of the disk, all scripts together in a run, than their cap
//     (PScriptFileCap.h): a write or a seek far past a file's end that would pass it raises an
//     error; a file opened with truncation is replaced only when closed whole, so a refused
//     write leaves it as it was; log lines (print, the console, and every line the log writes
//     during the script's steps, SaveLog's and the game's own) have an allowance of each
//     script's own.
// A refused io.open answers nil and a message, as a failed open does; the others raise an error.
#pragma once

#include <cstddef>

struct lua_State;

// Where a chunk of script text comes from, which decides how its bytes are read
// (core/PTextDecoding.h).
enum class EPChunkSource {
    ListedScript,                                // a script of the list: a file, refused when a
                                                 // line holds a zero byte
    ScriptFile,                                  // read by loadfile or dofile: a file, whose other bytes
                                                 // the compiler judges (a file a script wrote may hold
                                                 // any bytes in its strings); a first "#" line skipped
    Text,                                        // loadstring, load: UTF-16 only by its mark
};

// Compiles a chunk of script text (luaL_loadbuffer's contract: 0 and the function pushed, or an
// error code and the message pushed); a precompiled chunk is refused with LUA_ERRSYNTAX. The
// byte-order marks at the start of the text are skipped, and a UTF-16 text is read in the game's
// code page, so a script saved by an editor that writes either loads (through the script list,
// loadstring, loadfile and dofile alike). A line the code page cannot hold is not dropped, which
// would change the program: the chunk is refused with LUA_ERRSYNTAX and the message
// "<name>:<line>: UTF-16 text with a character the game's code page (Windows-1251) lacks,
// refused", naming the first such line. So is a script of the list with a zero byte, which a
// crash leaves and no script text holds ("<name>:<line>: a zero byte, which script text never
// holds, refused"); every other byte goes to the compiler as it stands.
int LoadTextChunk(lua_State* L, const char* text, size_t size, const char* name, EPChunkSource source);

// Applies the sandbox to a state whose libraries are open.
void ApplySandbox(lua_State* L);

// Allocation function of a Lua state (the lua_Alloc shape).
using PLuaAllocator = void* (*)(void* userData, void* block, size_t oldSize, size_t newSize);

// A state as game scripts get it: the libraries open (base with coroutines, io, os, string,
// math, table), the sandbox applied, a panic that logs. With an allocator the state allocates
// through it (a capped one makes running a script safe to try). Null when out of memory: the
// libraries open in a protected call, so a capped state that cannot be made whole is closed
// instead of ending the program.
lua_State* NewGameState(PLuaAllocator allocator = nullptr, void* userData = nullptr);
