/*
 * Lua bindings for saving, loading and listing games. Each reads its argument loosely, calls the
 * matching PSaveGame function on the game-data singleton and pushes a boolean, or a count and a
 * table of slot titles.
 */
#include "game/PSaveScriptFunctions.h"

#include "game/PSaveGame.h"
#include "gamedata/PGameData.h"
#include "script/PLuaArgs.h"

namespace {

int SaveGameFn(lua_State* L)
{
    std::string name;
    // A non-text argument leaves the name empty, which IsSaveFileName refuses.
    LooseText(L, 1, name);
    CPGameData* data = CPGameData::GetInstance();
    lua_pushboolean(L, data && SaveGame(*data, name));   // the screens say whether it saved
    return 1;
}

int LoadGameFn(lua_State* L)
{
    std::string name;
    LooseText(L, 1, name);
    CPGameData* data = CPGameData::GetInstance();
    lua_pushboolean(L, data && LoadGame(*data, name));   // false: nothing of the game changed
    return 1;
}

int GetSaves(lua_State* L)
{
    const std::vector<std::string> titles = GetSaveTitles();
    // The count comes first, then the table, whose index k holds slot k's title.
    lua_pushnumber(L, static_cast<lua_Number>(titles.size()));
    lua_createtable(L, static_cast<int>(titles.size()), 0);
    int slot = 0;
    for (const std::string& title : titles) {
        lua_pushlstring(L, title.data(), title.size());
        lua_rawseti(L, -2, ++slot);
    }
    return 2;
}

} // namespace

const SPLuaFunction g_saveScriptFunctions[] = {
    {"SaveGame", SaveGameFn, EPCallTime::Loading},
    {"LoadGame", LoadGameFn, EPCallTime::Loading},
    {"GetSaves", GetSaves},
    {nullptr, nullptr},
};
