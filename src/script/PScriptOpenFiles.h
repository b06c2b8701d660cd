// PScriptOpenFiles.h - the files game scripts hold open: a resource of each script, bounded so
// that the game's own files always open, whatever the scripts hold.
//
// Every handle a script opens by a name counts while it is open: io.open (to read or to write),
// io.lines, io.input and io.output of a name, and the handle loadfile and dofile hold during
// their call. A script may hold SPScriptLimits::openFiles of them (64), and all scripts together
// SPScriptLimits::allScriptsOpenFiles (1024; the shell lowers it to a quarter of the files the
// process may open when that is less). When there are too many scripts for each to have its 64
// of that total, each has an even share of it: the bounds of all scripts never add up past the
// total, so what one script holds never takes what another may open. At its bound a script's
// state is collected once (a handle it dropped without closing is closed then) before an open is
// refused: io.open and loadfile answer nil and why, naming the bound; io.lines, io.input,
// io.output and dofile raise it. A handle is given back wherever it closes: file:close,
// io.close, io.lines at the end of its file, the collector, the state's close.
//
// The count also knows which files the scripts' handles hold (device and inode), so that no file
// is replaced under one (PScriptFileCap.h) at a cost the scripts' total bounds, and which files
// the game itself writes for the whole run (its log, its frame figures), which no script opens to
// write: the game's lines would go on into a file the script replaced, or be mixed with the
// script's.
#pragma once
#include <cstddef>
#include <string>

struct lua_State;
typedef int (*lua_CFunction)(lua_State*);

// Counts the handles of L, a state whose io library is open and whose writes are capped
// (PScriptFileCap.h): the handles the library opens close through the count from now on, and L
// counts among the scripts that share the total until it is closed.
void BoundScriptOpenFiles(lua_State* L);

// Whether L's script may open one more file now. False with the reason pushed ("this script
// holds 64 files open, ..."); the state is collected first when it is at its bound. Call it
// before an open by a name, and HoldScriptFile after it.
bool MayOpenScriptFile(lua_State* L);
// Counts the handle that an open let by MayOpenScriptFile answered at index: a file handle, or a
// function whose first upvalue is one (io.lines' iterator). Anything else, or a closed handle,
// counts nothing. Allocates nothing.
void HoldScriptFile(lua_State* L, int index);

// Makes the environment on top of the stack, that of a handle whose file closer closes (the
// io library's __close shape: the handle at index 1), give the handle back as it closes.
void CountScriptFileClose(lua_State* L, lua_CFunction closer);

// Whether a handle of any script holds the file at path open (the same file: its device and
// inode, whatever name opened it).
bool IsHeldByScript(const std::string& path);
// The handles all scripts hold open now.
size_t CountScriptOpenFiles();
// The script states counted and not yet closed: the scripts that share the totals evenly once
// they are many (this one, and the files cap's: PScriptFileCap.h).
size_t CountScriptStates();

// Notes that the game writes the file at path (a path on disk; empty: nothing) for the whole run,
// as the environment variable so named asked (a text kept, not copied: a literal). No script
// opens it to write from now on, by any name that reaches it, whether it exists yet or not.
void ProtectGameFile(const std::string& path, const char* variable);
// The variable that named the game's file at key (a path as CPScriptDiskRoom::KeyOf gives it):
// the same file, or the same path while it does not exist; null when it is none of them.
const char* GameFileVariable(const std::string& key);
// The game writes no file for the run any more (tests).
void ForgetGameFiles();

// Raises the process's limit on open files toward processFiles and keeps the scripts' total to a
// quarter of what it allows, so that the game's own files open whatever the scripts hold (the
// shell calls it at start-up); a limit too low for the usual total is logged with the total
// chosen. The limits of states made afterwards change.
void FitScriptOpenFilesToTheProcess(size_t processFiles);
