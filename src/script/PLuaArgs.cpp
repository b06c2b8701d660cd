/*
 * Argument readers and result pushers shared by script functions: texts are checked before any
 * copy, numbers coerced, results pushed once the stack has room.
 */
#include "script/PLuaArgs.h"

#include <climits>
#include <algorithm>
#include <cmath>

std::string CheckedText(lua_State* L, int index)
{
    return CheckedTexts<1>(L, index)[0];
}

bool LooseText(lua_State* L, int index, std::string& text)
{
    // lua_isstring also accepts numbers, which lua_tolstring then turns into text in place.
    if (!lua_isstring(L, index))
        return false;
    size_t length = 0;
    const char* chars = lua_tolstring(L, index, &length);
    text.assign(chars, length);
    return true;
}

int IntegerArg(lua_State* L, int index)
{
    // Example: 3.9 gives 3, -2.5 gives -2, 1e12 clamps to INT_MAX.
    const double value = std::trunc(lua_tonumber(L, index));
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::fmax(INT_MIN, std::fmin(INT_MAX, value)));
}

float FloatArg(lua_State* L, int index)
{
    return static_cast<float>(lua_tonumber(L, index));
}

int PushTexts(lua_State* L, const std::vector<std::string>& texts)
{
    if (texts.size() > size_t(INT_MAX) || !lua_checkstack(L, static_cast<int>(texts.size())))
        return luaL_error(L, "too many results (%d)", int(std::min(texts.size(), size_t(INT_MAX))));
    for (const std::string& text : texts)
        lua_pushlstring(L, text.data(), text.size());
    return static_cast<int>(texts.size());
}
