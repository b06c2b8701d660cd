#include "script/PStringPatterns.h"

#include "script/PPatternMatcher.h"

#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

const char kSpecials[] = "^$*+?.([%-";

// Pattern argument index, checked and held to kMaxPatternLength.
const char* CheckedPattern(lua_State* L, int index)
{
    size_t length = 0;
    const char* pattern = luaL_checklstring(L, index, &length);
    if (length > kMaxPatternLength)
        luaL_error(L, "pattern too long (%d characters, at most %d)", int(length), int(kMaxPatternLength));
    return pattern;
}

// A position argument counted from the end when negative, as the library reads it.
ptrdiff_t RelativePosition(ptrdiff_t position, size_t length)
{
    if (position < 0)
        position += ptrdiff_t(length) + 1;
    return position >= 0 ? position : 0;
}

// string.find (find = true) and string.match.
int FindOrMatch(lua_State* L, bool find)
{
    size_t length = 0, patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    ptrdiff_t init = RelativePosition(luaL_optinteger(L, 3, 1), length) - 1;
    if (init < 0)
        init = 0;
    else if (size_t(init) > length)
        init = ptrdiff_t(length);
    if (find && (lua_toboolean(L, 4) || !std::strpbrk(pattern, kSpecials))) {
        CPPatternMatcher matcher(L, subject, length);
        if (const char* at = matcher.FindPlain(subject + init, pattern, patternLength)) {
            lua_pushinteger(L, at - subject + 1);
            lua_pushinteger(L, at - subject + ptrdiff_t(patternLength));
            return 2;
        }
        lua_pushnil(L);
        return 1;
    }
    pattern = CheckedPattern(L, 2);
    const bool anchored = *pattern == '^';
    if (anchored)
        ++pattern;
    CPPatternMatcher matcher(L, subject, length);
    const char* from = subject + init;
    do {
        if (const char* end = matcher.MatchAt(from, pattern)) {
            if (!find)
                return matcher.PushCaptures(from, end);
            lua_pushinteger(L, from - subject + 1);
            lua_pushinteger(L, end - subject);
            return matcher.PushCaptures(nullptr, nullptr) + 2;
        }
    } while (from++ < matcher.End() && !anchored);
    lua_pushnil(L);
    return 1;
}

int Find(lua_State* L)
{
    return FindOrMatch(L, true);
}

int Match(lua_State* L)
{
    return FindOrMatch(L, false);
}

// The iterator of gmatch: upvalues subject, pattern and the position to go on from.
int GmatchStep(lua_State* L)
{
    size_t length = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* pattern = lua_tostring(L, lua_upvalueindex(2));
    CPPatternMatcher matcher(L, subject, length);
    for (const char* from = subject + lua_tointeger(L, lua_upvalueindex(3)); from <= matcher.End(); ++from) {
        if (const char* end = matcher.MatchAt(from, pattern)) {
            lua_Integer next = end - subject;
            if (end == from)
                ++next;                          // an empty match: go on one byte further
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            return matcher.PushCaptures(from, end);
        }
    }
    return 0;
}

// A '^' does not anchor here: it would stop the iteration (the library's rule).
int Gmatch(lua_State* L)
{
    luaL_checkstring(L, 1);
    CheckedPattern(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GmatchStep, 3);
    return 1;
}

// A replacement text: "%0" the whole match, "%1".."%9" a capture, "%" and any other byte that
// byte.
void AddReplacementText(CPPatternMatcher& matcher, lua_State* L, luaL_Buffer& buffer, const char* s, const char* e)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, 3, &length);
    matcher.ChargeBytes(length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != '%') {
            luaL_addchar(&buffer, text[i]);
            continue;
        }
        ++i;
        if (text[i] == '0') {
            luaL_addlstring(&buffer, s, size_t(e - s));
        } else if (text[i] >= '1' && text[i] <= '9') {
            matcher.PushCapture(text[i] - '1', s, e);
            luaL_addvalue(&buffer);
        } else {
            luaL_addchar(&buffer, text[i]);
        }
    }
}

// Adds the replacement of the match s..e: by text, by the function's result or by the table's
// value; nil or false keeps the match.
void AddReplacement(CPPatternMatcher& matcher, lua_State* L, luaL_Buffer& buffer, const char* s, const char* e)
{
    switch (lua_type(L, 3)) {
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int count = matcher.PushCaptures(s, e);
        lua_call(L, count, 1);
        break;
    }
    case LUA_TTABLE:
        matcher.PushCapture(0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        AddReplacementText(matcher, L, buffer, s, e);
        return;
    }
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, size_t(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(&buffer);
}

int Gsub(lua_State* L)
{
    size_t length = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = CheckedPattern(L, 2);
    const int type = lua_type(L, 3);
    const int most = luaL_optint(L, 4, int(length) + 1);
    luaL_argcheck(L, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
                  "string/function/table expected");
    const bool anchored = *pattern == '^';
    if (anchored)
        ++pattern;
    CPPatternMatcher matcher(L, subject, length);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    const char* at = subject;
    int count = 0;
    while (count < most) {
        const char* end = matcher.MatchAt(at, pattern);
        if (end) {
            ++count;
            AddReplacement(matcher, L, buffer, at, end);
        }
        if (end && end > at)
            at = end;
        else if (at < matcher.End())
            luaL_addchar(&buffer, *at++);
        else
            break;
        if (anchored)
            break;
    }
    luaL_addlstring(&buffer, at, size_t(matcher.End() - at));
    luaL_pushresult(&buffer);
    lua_pushinteger(L, count);
    return 2;
}

} // namespace

void InstallPatternFunctions(lua_State* L)
{
    const luaL_Reg functions[] = {{"find", Find}, {"match", Match}, {"gmatch", Gmatch}, {"gsub", Gsub}};
    for (const luaL_Reg& entry : functions) {
        lua_pushcfunction(L, entry.func);
        lua_setfield(L, -2, entry.name);
    }
}
