#include "Input/PInputScriptFunctions.h"

#include "Input/NInput.h"
#include "base/PLog.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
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

} // namespace

const SPLuaFunction g_inputGameFunctions[] = {
    {"SetActions", SetActions},
    {"GetMouse", GetMouse},
    {"SetMouse", SetMouse},
    {"SetAssignKey", SetAssignKey},
    {"SetAction", SetAction},
    {"SaveActions", SaveActions},
    {"IsSettingsFileDamaged", IsSettingsFileDamaged},
    {nullptr, nullptr},
};
