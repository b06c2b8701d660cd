#include "Input/PInputScriptFunctions.h"

#include "Input/NInput.h"
#include "Input/PKeyNames.h"
#include "base/PLog.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "platform/input/PSdlEventQueue.h"
#include "script/PLuaArgs.h"

#include <string>

namespace {

// A binding's text goes into one line of "Actions.cfg": no line break, no zero byte.
bool FitsOneLine(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

int GetMouse(lua_State* L)
{
    lua_pushnumber(L, g_mouse);
    return 1;
}

int SetMouse(lua_State* L)
{
    g_mouse = FloatArg(L, 1);
    return 0;
}

int SetAssignKey(lua_State*)
{
    if (CNInput* input = CNInput::GetInstance())
        input->SetAssignKey();
    return 0;
}

int SetAction(lua_State* L)
{
    std::string label, keyName;
    CNInput* input = CNInput::GetInstance();
    if (!input || !LooseText(L, 1, label) || !LooseText(L, 2, keyName))
        return 0;
    if (!FitsOneLine(label) || !FitsOneLine(keyName)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Input, "Input: SetAction refused: a line break or zero byte in the action or key name");
        return 0;
    }
    input->SetAction(label, keyName);
    return 0;
}

int SetActions(lua_State* L)
{
    if (CNInput* input = CNInput::GetInstance())
        input->SetActionsEnabled(lua_toboolean(L, 1) != 0);
    g_frameDelta = 0.0f;
    return 0;
}

int SaveActions(lua_State*)
{
    if (CNInput* input = CNInput::GetInstance())
        input->WriteActionsFile();
    return 0;
}

// The options screen's notice: "config.cfg" had lines that set nothing.
int IsSettingsFileDamaged(lua_State* L)
{
    const CPConfig* config = CPConfig::GetInstance();
    lua_pushboolean(L, config && config->GetRejectedLineCount() > 0);
    return 1;
}

// (key name, down): the key of that name ("Actions.cfg"'s spelling) pressed or let go as the
// keyboard does it; true when queued. An unknown name is logged.
int PressKey(lua_State* L)
{
    std::string name;
    LooseText(L, 1, name);
    const int code = FindKeyCode(name);
    const bool queued = code > 0 && PushSdlKey(static_cast<BYTE>(code), lua_toboolean(L, 2) != 0);
    if (code <= 0)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Input, "Input: PressKey: no key \"%s\"", name.c_str());
    lua_pushboolean(L, queued);
    return 1;
}

// (dx, dy): the mouse moved by that many counts, as the mouse does it; true when queued.
int MoveMouse(lua_State* L)
{
    lua_pushboolean(L, PushSdlMouseMotion(IntegerArg(L, 1), IntegerArg(L, 2)));
    return 1;
}

// () -> x, y: the game's cursor in the window's pixels; nil without the input task.
int GetCursorPosition(lua_State* L)
{
    const CNInput* input = CNInput::GetInstance();
    if (!input) {
        lua_pushnil(L);
        return 1;
    }
    int x = 0, y = 0;
    input->GetCursorPos(x, y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

} // namespace

const SPLuaFunction g_inputGameFunctions[] = {
    {"SetActions", SetActions},
    {"GetMouse", GetMouse},
    {"SetMouse", SetMouse},
    {"SetAssignKey", SetAssignKey},
    {"SetAction", SetAction},
    {"SaveActions", SaveActions, EPCallTime::Loading},
    {"IsSettingsFileDamaged", IsSettingsFileDamaged},
    {"PressKey", PressKey},
    {"MoveMouse", MoveMouse},
    {"GetCursorPosition", GetCursorPosition},
    {nullptr, nullptr},
};
