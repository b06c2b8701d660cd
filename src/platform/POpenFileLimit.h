// POpenFileLimit.h - how many files the process may hold open: the soft limit of the system,
// which the shell raises at start-up so that the scripts' files (script/PScriptOpenFiles.h) take
// a small part of it.
#pragma once
#include <cstddef>

// Raises the soft limit on the files the process may hold open toward the hard one, to at most
// most; never lowers it. Answers the soft limit in force afterwards (the one before when it
// cannot be raised), at most SIZE_MAX; most when it cannot be read.
size_t RaiseOpenFileLimit(size_t most);
