// PConsoleWrite.h - writes to the console: standard output or standard error, whatever stands
// behind them (a terminal, a pipe, a file). A write that waits for its reader (a pipe read late,
// `| less`, a terminal paused with Ctrl-S) waits for room at most kConsoleWaitMilliseconds at a
// time and asks its caller between waits whether to go on: the caller can end it (a close of the
// game) without a signal, and a reader that comes late, however late, gets every byte.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>

enum class EPConsoleWrite {
    Written,                                     // every byte
    GivenUp,                                     // the caller gave up: the bytes not written are dropped
    Failed,                                      // the system refused it (errno says why): the rest is dropped
};

// Writes size bytes to stream (stdout or stderr) before it returns. A regular file is written
// through the stream, which keeps its position. Anything else is written straight to the stream's
// descriptor, after what the stream still buffers (flushed as ever: the game leaves nothing
// there), in pieces of at most PIPE_BUF bytes, each written once the reader has room for it, so
// no piece waits; after every wait for room and every piece, giveUp is asked whether to stop.
EPConsoleWrite WriteToConsole(FILE* stream, const char* bytes, size_t size, const std::function<bool()>& giveUp);

// The longest a console write waits for room before it asks its caller again.
inline constexpr int kConsoleWaitMilliseconds = 50;
