// PStringPatterns.h - the string library's pattern functions for game scripts: string.find,
// match, gmatch and gsub with Lua 5.1's arguments and results, run by CPPatternMatcher so that
// their work counts against the calling script's step budget. A plain find (argument 4, or a
// pattern without special characters) is counted too. A pattern longer than
// kMaxPatternLength raises "pattern too long": the matcher recurses once per pattern item.
#pragma once
#include <cstddef>

struct lua_State;

constexpr size_t kMaxPatternLength = 2048;

// Replaces find, match, gmatch and gsub in the table on top of the stack (the string library).
void InstallPatternFunctions(lua_State* L);
