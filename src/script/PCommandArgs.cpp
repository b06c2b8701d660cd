/*
 * Bounds and charges the texts of a script's sends against CPScriptManager's size limit and the
 * calling step's budget, and finds the budget that pays for queued copies.
 */
#include "script/PCommandArgs.h"

#include "script/PLuaScript.h"
#include "script/PScriptManager.h"

#include <algorithm>
#include <climits>

void CheckCommandLength(lua_State* L, size_t length)
{
    if (length > CPScriptManager::kMaxCommandBytes)
        luaL_error(L, "command too long (%d bytes, at most %d)", int(std::min<size_t>(length, INT_MAX)),
                   int(CPScriptManager::kMaxCommandBytes));
    if (CPScriptBudget* budget = CPScriptBudget::FromState(L))
        budget->Charge(L, int64_t(length));
}

std::shared_ptr<CPScriptBudget> SenderBudget(lua_State* L)
{
    CPLuaScript* script = CPLuaScript::FromState(L);
    return script ? script->GetBudget() : nullptr;
}

void FinishSend(lua_State* L, bool sent)
{
    if (!sent)
        luaL_error(L, "not enough memory");
    if (CPScriptBudget* budget = CPScriptBudget::FromState(L))
        budget->Charge(L, 0);
}
