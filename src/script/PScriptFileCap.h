// PScriptFileCap.h - what game scripts may write to files. All scripts together, in one run of
// the program, write at most SPScriptLimits::fileBytes (KORSAVIA_SCRIPT_FILES_MB, 512 MB by
// default): a mod that writes in every frame, or seeks far past a file's end and writes there
// (which makes a sparse file of that size at once), fills no disk.
//
// Counted as written: the bytes of a file handle's write, of io.write (to the default output,
// standard output included) and of print, and the hole a write leaves between a file's end and
// its position after a seek past the end (none in append mode, where every write goes to the
// end). Bytes written over a file's own bytes count as well. Nothing is given back: a file
// truncated or overwritten returns nothing to the cap. A write to a file open only for reading
// fails as it always did, and costs nothing.
//
// Past the cap the call raises a Lua error naming the cap and its variable, before anything is
// written: a write (or a print) that would pass it, and a seek that would leave a hole larger
// than what is left of it, whatever the file's mode. The other file methods (lines, setvbuf,
// flush, close) write only what a counted write put in the file's buffer.
#pragma once
#include <cstdint>

struct lua_State;

// Puts the cap on the writing functions of L, a state whose base and io libraries are open:
// the file handles' write and seek, io.write and print. The cap is the one of the limits the
// state's budget was made with (the current limits for a state without a budget).
void CapScriptFileWrites(lua_State* L);

// Bytes all scripts have written to files since the program started, holes included.
uint64_t GetScriptFileBytesWritten();
