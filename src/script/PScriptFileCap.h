// PScriptFileCap.h - what game scripts may write. Each script may be charged for at most
// SPScriptLimits::fileBytes (KORSAVIA_SCRIPT_FILES_MB, 512 MB by default) of room on the disk in
// one run of the program, the room its files take more than before, as PScriptDiskRoom.h counts
// it, and all scripts together for SPScriptLimits::allScriptsFileBytes (KORSAVIA_SCRIPTS_FILES_MB,
// 1024 MB), shared evenly once they are many; and their files leave a reserve free on the disk
// for the game's own (PScriptDiskRoom.h gives the bounds). So a mod that grows a file or makes
// new ones in every frame, or seeks far past a file's end and writes there (which makes a sparse
// file of that size at once), fills no disk, however many scripts it lists, while one that
// rewrites its state in every frame spends nothing. What the game's functions write for a script
// (saves, screenshots) counts the same way. What one mod spent takes nothing from the game's
// scripts or another mod.
//
// Past a bound, before anything is written: a write (file:write, io.write to a file) raises a
// Lua error naming the bound and its variable, as does a seek so far past a file's end that the
// file up to there would pass it (the position stays); an open that would make a new file
// answers nil and the reason, as a failed open does. No script opens to write a file the game
// writes for the whole run (its log, its frame figures: PScriptOpenFiles.h).
//
// A file opened with truncation ("w", "w+", io.output of a name) is written to a new file beside
// it (CPDiskFile::CreateTemporary), which replaces it only when the script itself closes the
// handle (close, io.close) after every write to it succeeded, through the path the game's saves
// take (CPDiskFile::FinishReplace: flushed to the disk, a read-only file left alone). That close
// waits for the disk, so it is a loading call of the step (PScriptBudget.h): past the step's
// count it does not run, and the handle stays open until it is collected. A handle
// the script left open (collected, its step ended, the state closed) drops its new file, logged;
// so does one after a refused or failed write (a full disk; also a read of a handle open only to
// write, which the C library counts alike), whose close answers nil and why. Either way the old
// file stays as it was. No file is replaced while a handle of any script holds it open (its
// writes would be lost, and the old bytes would stay on the disk uncounted), and no file is
// opened for writing while a handle that replaces it is open: such opens answer nil and why.
// "a", "a+" and "r+" (and "w" with "x", which makes a new file only) write in place. A file
// opened for reading cannot be written and costs nothing.
//
// A script's log lines are no files of the game folder and do not count: print, a write to
// standard output or standard error (io.write while one is the default output), each written out
// before it returns (a reader that comes late gets every byte; a close of the game that comes
// while one waits for it ends the step, the rest of that write dropped), and every line the log writes during the script's step (SaveLog, the game's
// lines that quote it: CPLogPayer). Each script may put out as many bytes of them in a run as
// the files cap; past that its lines are dropped (nothing is raised, the script goes on) and the
// log says so once, naming the script. So no mod fills the disk through the log, and none
// silences another script.
#pragma once

struct lua_State;

// Puts the cap on the writing functions of L, a state whose base and io libraries are open:
// io.open in a mode that writes, io.output of a name, the file handles' write, seek and close,
// io.write, io.close and print. The names io.open and io.output get are opened as they are: the
// sandbox maps them into the game folder first. The cap is the one of the limits the state's
// budget was made with (the current limits for a state without a budget).
void CapScriptFileWrites(lua_State* L);

// Whether an io.open mode writes, as the C library reads it: it begins with "w" or "a", or holds
// a "+".
bool IsWriteMode(const char* mode);
