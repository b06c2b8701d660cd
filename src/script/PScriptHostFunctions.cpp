// The script host's own functions: frame time, object references, commands and texts.
// Objects come and go as light userdata and are checked before use; a null or unknown object
// makes a function do nothing (functions with a result still push one).
#include "script/PScriptHostFunctions.h"

#include "core/PGlobalTimer.h"
#include "base/PLog.h"
#include "core/PKernel.h"
#include "core/PTokenizer.h"
#include "script/PCommandArgs.h"
#include "script/PLuaArgs.h"
#include "script/PLuaScript.h"
#include "script/PObjectText.h"
#include "script/PScriptManager.h"

#include <cmath>

namespace {

int GetDeltaTime(lua_State* L)
{
    lua_pushnumber(L, g_frameDelta);
    return 1;
}

// The reference belongs to the calling script: only it can give it back.
int AddRef(lua_State* L)
{
    IPMMObject* object = ToMMObject(L, 1, "AddRef");
    CPLuaScript* script = CPLuaScript::FromState(L);
    if (object && script && script->MayTakeReference("AddRef")) {
        object->AddRef();
        script->AdoptReference(object);
    }
    return 0;
}

// Gives back one reference the calling script holds; a release beyond them is logged and
// ignored, so no script can free what others still use.
int Release(lua_State* L)
{
    IPMMObject* object = ToMMObject(L, 1, "Release");
    CPLuaScript* script = CPLuaScript::FromState(L);
    if (object && script && !script->GiveBackReference(object))
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "Release: %s holds no reference to %s, ignored", script->GetName().c_str(),
                        ObjectToText(object).c_str());
    return 0;
}

// (script name, command, parameters), all checked texts.
int SendCommandByName(lua_State* L)
{
    const auto args = CommandTexts<3>(L, 1);
    if (CPScriptManager* scripts = GetScriptManager())
        FinishSend(L, scripts->SendCommandFrom(SenderBudget(L), args[0], args[1], args[2]));
    return 0;
}

// (category, command, parameters), all checked texts.
int SendCommandByCategory(lua_State* L)
{
    const auto args = CommandTexts<3>(L, 1);
    if (CPScriptManager* scripts = GetScriptManager())
        FinishSend(L, scripts->SendCommandToCategoryFrom(SenderBudget(L), args[0], args[1], args[2]));
    return 0;
}

int SetNextCommand(lua_State* L)
{
    CPLuaScript* script = ToObject<CPLuaScript>(L, 1, "SetNextCommand");
    lua_pushboolean(L, script && script->SetNextCommand());
    return 1;
}

// The current command of the script at index 1; null when there is none.
const CPScriptCommand* CurrentCommand(lua_State* L, const char* function)
{
    CPLuaScript* script = ToObject<CPLuaScript>(L, 1, function);
    return script ? script->GetCurrentCommand() : nullptr;
}

int GetCurrentCommand(lua_State* L)
{
    const CPScriptCommand* current = CurrentCommand(L, "GetCurrentCommand");
    if (!current)
        return 0;
    lua_pushlstring(L, current->command.data(), current->command.size());
    return 1;
}

// The command is looked up afresh for every parameter: nothing that points into the queue is
// held across a push. Parameters beyond what the stack takes are left out (logged).
int GetCurrentParams(lua_State* L)
{
    int pushed = 0;
    for (const CPScriptCommand* current = CurrentCommand(L, "GetCurrentParams");
         current && size_t(pushed) < current->params.size(); current = CurrentCommand(L, "GetCurrentParams")) {
        if (!lua_checkstack(L, 1)) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "GetCurrentParams: only the first %d of %zu parameters fit the stack", pushed,
                            current->params.size());
            break;
        }
        const std::string& text = current->params[size_t(pushed)];
        lua_pushlstring(L, text.data(), text.size());
        ++pushed;
    }
    return pushed;
}

int PointerToString(lua_State* L)
{
    lua_pushstring(L, HandleToText(ToHandle(L, 1)).c_str());
    return 1;
}

int StringToPointer(lua_State* L)
{
    const std::string text = CheckedText(L, 1);
    PushHandle(L, TextToHandle(text.c_str()));
    return 1;
}

int CheckString(lua_State* L)
{
    luaL_checklstring(L, 1, nullptr);            // a number becomes its text in place
    return 1;                                    // the topmost value: the last argument
}

int SplitString(lua_State* L)
{
    const auto args = CheckedTexts<2>(L, 1);     // the text, the delimiter
    CPTokenizer tokens(args[0], args[1], true);
    std::vector<std::string> parts;
    std::string token;
    while (tokens.NextToken(token))
        parts.push_back(token);
    return PushTexts(L, parts);
}

int KillAllTasks(lua_State* L)
{
    if (CPKernel* kernel = CPKernel::GetInstance())
        kernel->KillAll();
    return 0;
}

int ToInt(lua_State* L)
{
    lua_pushnumber(L, std::trunc(lua_tonumber(L, 1)));
    return 1;
}

} // namespace

const SPLuaFunction g_scriptHostFunctions[] = {
    {"GetDeltaTime", GetDeltaTime},
    {"AddRef", AddRef},
    {"Release", Release},
    {"SendCommandByName", SendCommandByName},
    {"SendCommandByCategory", SendCommandByCategory},
    {"SetNextCommand", SetNextCommand},
    {"GetCurrentCommand", GetCurrentCommand},
    {"GetCurrentParams", GetCurrentParams},
    {"PointerToString", PointerToString},
    {"StringToPointer", StringToPointer},
    {"CheckString", CheckString},
    {"SplitString", SplitString},
    {"KillAllTasks", KillAllTasks},
    {"ToInt", ToInt},
    {nullptr, nullptr},
};
