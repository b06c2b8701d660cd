/*
 * Helpers shared by the game's script functions. They look up string-table texts, move a car
 * configuration between the Lua stack and SPCarSettings, and post commands to the "gamemenu"
 * script. Both car helpers walk kCarFields in the same order, so pushed values and read arguments
 * line up field by field.
 */
#include "game/PGameScriptHelpers.h"

#include "gamedata/PGameData.h"
#include "script/PLuaArgs.h"
#include "script/PScriptManager.h"

#include <cstdio>

const std::string& TableText(CPGameData& gameData, const std::string& key)
{
    // The reference points into the table itself, and operator[] adds a missing key.
    return gameData.GetStrings()[key];
}

int PushCarSettings(lua_State* L, const SPCarSettings& settings)
{
    // Stack room for every field is reserved before any push, or a Lua error is raised.
    luaL_checkstack(L, static_cast<int>(kCarFieldCount), "too many results");
    for (const SPRecordField<SPCarSettings>& field : kCarFields) {
        // Each field carries either a text member pointer or an integer one. Integers are pushed
        // as numbers.
        if (field.text)
            lua_pushlstring(L, (settings.*field.text).data(), (settings.*field.text).size());
        else
            lua_pushnumber(L, settings.*field.integer);
    }
    return static_cast<int>(kCarFieldCount);
}

SPCarSettings CarSettingsArgs(lua_State* L, int first)
{
    SPCarSettings settings;
    int index = first;
    for (const SPRecordField<SPCarSettings>& field : kCarFields) {
        if (field.text)
            LooseText(L, index, settings.*field.text);
        else
            settings.*field.integer = IntegerArg(L, index);
        // The index advances once per field of either kind, so argument first + k fills field k.
        ++index;
    }
    return settings;
}

void SendToGameMenu(const std::string& command, const std::string& params)
{
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommand("gamemenu", command, params);
}

void ReportMoney(float money)
{
    char text[64];
    // "%f" writes six decimals, so 12.5 becomes "12.500000".
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(money));
    SendToGameMenu("change_money", text);
}
