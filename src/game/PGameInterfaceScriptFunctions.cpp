/*
 * Lua-callable functions that link interface objects to the string table, the input bindings, the
 * level's clock, the car's engine and the head-up display. Each one fetches the singletons it
 * needs, checks them for null and either changes an interface item or pushes results. Strings pass
 * through GameString, and binding texts also pass through DisplayForm. The table at the end maps
 * the script names to these functions.
 */
#include "game/PGameInterfaceScriptFunctions.h"

#include "Input/NInput.h"
#include "game/PGameInterface.h"
#include "gamedata/PGameData.h"
#include "interface/PInterface.h"
#include "script/PLuaArgs.h"
#include "script/PObjectText.h"
#include "world/level/PLevel.h"

#include <cstdio>
#include <string>

namespace {

// The string table's text of the key; an absent key joins the table with an empty text.
std::string GameString(const std::string& key)
{
    CPGameData* data = CPGameData::GetInstance();
    // GetStrings()[key] inserts a missing key with an empty text. Without game data, nothing is
    // inserted and the result is empty.
    return data ? data->GetStrings()[key] : std::string();
}

// How a binding's text shows on the options screen.
std::string DisplayForm(const std::string& text)
{
    // Only these three exact texts are translated. For example, a keyName of "Space" shows the
    // table's "space", while "F1" shows as "F1".
    if (text == "undefined")
        return GameString("undefined");
    if (text == "Space")
        return GameString("space");
    if (text == "Enter")
        return GameString("enter");
    return text;
}

// The explicit length means the text is not cut at an embedded zero byte.
void PushText(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

int SetTextString(lua_State* L)
{
    std::string item, key;
    CPInterface* display = ToObject<CPInterface>(L, 1, "SetTextString");
    // The key is read and looked up before the item and even when display is null. A bad key
    // argument returns with nothing done, but a good key always joins the table.
    if (!LooseText(L, 3, key))
        return 0;
    const std::string text = GameString(key);
    if (display && LooseText(L, 2, item))
        display->SetItemText(item, text);
    return 0;
}

int GetString(lua_State* L)
{
    std::string key;
    // A non-text key pushes "" and leaves the table untouched.
    PushText(L, LooseText(L, 1, key) ? GameString(key) : std::string());
    return 1;
}

int GetActionNames(lua_State* L)
{
    CNInput* input = CNInput::GetInstance();
    // Without input, the function still answers three values (0 and two empty tables), so scripts
    // can unpack the same shape either way.
    if (!input) {
        lua_pushinteger(L, 0);
        lua_newtable(L);
        lua_newtable(L);
        return 3;
    }
    CPKeyBindings& bindings = input->GetBindings();
    const std::vector<std::string> order = bindings.GetActionOrder();
    lua_pushinteger(L, static_cast<lua_Integer>(order.size()));
    lua_createtable(L, static_cast<int>(order.size()), 0);
    lua_createtable(L, static_cast<int>(order.size()), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        const SPKeyBinding& binding = bindings.GetActionBinding(order[i]);
        PushText(L, DisplayForm(binding.keyName));
        // After PushText, the keys table sits at -3 and the labels table at -2. rawseti pops the
        // text, so i = 0 fills index 1 of each table.
        lua_rawseti(L, -3, static_cast<int>(i + 1));
        PushText(L, DisplayForm(binding.text));
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 3;
}

int UpdateScore(lua_State* L)
{
    if (CPInterface* display = ToObject<CPInterface>(L, 1, "UpdateScore")) {
        char text[32];
        // Values are padded to five digits, so 42 shows as "00042". Longer numbers still fit in
        // the 32 bytes.
        std::snprintf(text, sizeof(text), "%05d", IntegerArg(L, 2));
        display->SetItemText("score", text);
    }
    return 0;
}

int UpdateTime(lua_State* L)
{
    CPInterface* display = ToObject<CPInterface>(L, 1, "UpdateTime");
    CPLevel* level = CPLevel::GetInstance();
    if (display && level) {
        display->SetItemText("time", CPGameInterface::TimeText(level->GetTimeLeft()));
        // The buffers are rebuilt after the text changes, so the new time actually shows.
        display->UpdateBuffers();
    }
    return 0;
}

int EngineState(lua_State* L)
{
    CPInterface* display = ToObject<CPInterface>(L, 1, "EngineState");
    const CPGameData* data = CPGameData::GetInstance();
    // An empty engine name means there is no window to toggle. The argument counts as on for any
    // Lua-true value.
    if (display && data && !data->GetRealCarSettings().engine.empty())
        display->SetWindowVisible(data->GetRealCarSettings().engine, lua_toboolean(L, 2) != 0);
    return 0;
}

int UpdateGameInterface(lua_State* L)
{
    // ToObject's result goes to Update as it is, null included.
    CPGameInterface::Update(ToObject<CPInterface>(L, 1, "UpdateGameInterface"));
    return 0;
}

// () -> the turn of the checkpoint arrow as the display showed it at its last update (radians,
// 0 up the screen, positive toward the right); nil while it is not lit (it blinks).
int GetCheckpointArrow(lua_State* L)
{
    float angle = 0.0f;
    // angle is written only when GetLitArrow answers true.
    if (CPGameInterface::GetLitArrow(angle))
        lua_pushnumber(L, angle);
    else
        lua_pushnil(L);
    return 1;
}

} // namespace

// The trailing null pair marks the end of the list.
const SPLuaFunction g_gameInterfaceScriptFunctions[] = {
    {"SetTextString", SetTextString},
    {"GetString", GetString},
    {"GetActionNames", GetActionNames},
    {"UpdateScore", UpdateScore},
    {"UpdateTime", UpdateTime},
    {"EngineState", EngineState},
    {"UpdateGameInterface", UpdateGameInterface},
    {"GetCheckpointArrow", GetCheckpointArrow},
    {nullptr, nullptr},
};
