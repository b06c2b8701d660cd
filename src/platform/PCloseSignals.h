// PCloseSignals.h - SIGINT and SIGTERM close the game as its window's close box does. SDL's own
// handlers stay off: they only queue a quit event, which waits for the next pump of the main
// loop, behind whatever holds the current frame.
//
// A close always closes: once the first signal came, the process ends at the latest
// kCloseWatchdogSeconds later, whatever it waits on (a step that holds, a call that never returns), with
// a line on standard error (exit code 1); a second signal ends it at once, with its line. The
// window's close box seen while a step holds the pass counts as a first signal
// (StartCloseWatchdog).
#pragma once

// Installs the handlers (once is enough; again replaces onSignal). onSignal runs once, at the
// first signal, on a thread of its own (never the one the signal came to, whose wait it may have
// to end): it may end work that holds the frame. A reader that went away (the game's output piped
// into `head`) ends no game: SIGPIPE is ignored, so the write fails with EPIPE instead.
void InstallCloseSignals(void (*onSignal)());
// Whether a close signal came since the last call; the window's pump asks once a pass.
bool TakeCloseSignal();
// The game is asked to close otherwise than by a signal: its window's close box, seen while a
// script's step held the pass (the caller has ended that step). From now on it closes as after a
// first close signal: within kCloseWatchdogSeconds, and a signal ends it at once. Nothing before
// InstallCloseSignals.
void StartCloseWatchdog();

// The longest a close by a signal may take.
inline constexpr int kCloseWatchdogSeconds = 10;
