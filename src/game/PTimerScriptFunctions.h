// PTimerScriptFunctions.h - the global frame timer's functions of both game tables.
//
// StopGlobalTimer (): stops the timer task (its stopped state set; it leaves the kernel at its
// turn, and the physics pauses) and sets the frame delta to 0.
// StartGlobalTimer (): adds the timer task to the kernel again; its start clears the stopped
// state and takes a fresh reading, so the stopped time is not counted. A timer still in the
// kernel (running, or stopped this frame and not yet removed) keeps its one entry.
// ClearGlobalTimer (): frame delta 0, time scale 1.0 and the sounds' speed 1.0.
// ClearTimer (): frame delta 0 and time scale 1.0.
// IsTimerStopped (): true while the timer is stopped (false without a timer).
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_timerScriptFunctions[];    // ends with a null name
