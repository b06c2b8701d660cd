// PLuaArgs.h - reading the arguments of script functions and pushing their results, the same
// way for every subsystem's functions.
//
// Checked texts raise the Lua library's argument error in the calling script (which stops);
// plain numbers read an absent or non-numeric argument as 0.
//
// Lua is linked in its C++ build: an error raised inside a script function unwinds the
// function's C++ frames, so its locals (strings, vectors) are freed. An engine function may
// still not hold a pointer into engine state across a call that runs script code (none of them
// does: scripts get no finalizers, PLuaSandbox.h).
#pragma once
#include <array>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// The checked texts at indices first .. first + N - 1. Every check runs before any string is
// built: a failed check leaves through a Lua error, which would skip C++ destructors.
template <size_t N>
std::array<std::string, N> CheckedTexts(lua_State* L, int first)
{
    const char* texts[N];
    size_t lengths[N];
    for (size_t i = 0; i < N; ++i)
        texts[i] = luaL_checklstring(L, first + static_cast<int>(i), &lengths[i]);
    std::array<std::string, N> result;
    for (size_t i = 0; i < N; ++i)
        result[i].assign(texts[i], lengths[i]);
    return result;
}

std::string CheckedText(lua_State* L, int index);

// A loose text argument: a string, or a number as its text. false (text untouched) when the
// argument is absent or anything else.
bool LooseText(lua_State* L, int index, std::string& text);

// A number argument truncated toward zero and held to the int range; absent, non-numeric and
// NaN read as 0.
int IntegerArg(lua_State* L, int index);
float FloatArg(lua_State* L, int index);

// Pushes every text as a separate result; answers how many. More than the stack takes (about
// 8000) raises "too many results" before anything is pushed.
int PushTexts(lua_State* L, const std::vector<std::string>& texts);
