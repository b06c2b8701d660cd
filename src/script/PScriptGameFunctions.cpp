/*
 * Defines the first game table's functions; each takes its arguments through the shared argument
 * helpers and answers how many results it pushed, and the table ends at a null name.
 */
#include "script/PScriptGameFunctions.h"

#include "base/PLog.h"
#include "core/PUtilities.h"
#include "script/PLuaArgs.h"
#include "script/PLuaScript.h"
#include "script/PObjectText.h"

#include <string>

namespace {

int GetChar(lua_State* L)
{
    const char byte = static_cast<char>(IntegerArg(L, 1) & 0xFF);
    // Only the low eight bits count: 321 & 0xFF is 65, giving a one-byte string, while a zero byte
    // pushes length 0, the empty string.
    lua_pushlstring(L, &byte, byte ? 1 : 0);
    return 1;
}

int StopScript(lua_State* L)
{
    if (CPLuaScript* script = ToObject<CPLuaScript>(L, 1, "StopScript"))
        script->RequestStop();
    return 0;
}

int SaveLog(lua_State* L)
{
    std::string text;
    if (LooseText(L, 1, text))                   // a log line of the step: counted as every one
        GetLog().Printf(EPLogLevel::Report, EPLogTag::Script, "%s", text.c_str());
    return 0;
}

int Execute(lua_State* L)
{
    const auto texts = CheckedTexts<3>(L, 1);
    OpenDocument(texts[0], texts[1], texts[2]);
    return 0;
}

} // namespace

const SPLuaFunction g_scriptGameFunctions[] = {
    {"GetChar", GetChar},
    {"StopScript", StopScript},
    {"SaveLog", SaveLog},
    {"Execute", Execute},
    {nullptr, nullptr},
};
