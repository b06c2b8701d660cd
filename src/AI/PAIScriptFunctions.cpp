#include "AI/PAIScriptFunctions.h"

#include "AI/AI_Task.h"
#include "base/PLog.h"
#include "script/PLuaArgs.h"
#include "script/PScriptBudget.h"

namespace {

// (type, x, y): a new enemy of the type at (x, y); a type without a prototype makes nothing
// (the task logs it), and neither does a full entity list (the enemies limit, logged).
int AddEnemy(lua_State* L)
{
    std::string type;
    LooseText(L, 1, type);
    AI_Task* ai = AI_Task::GetInstance();
    if (!ai)
        return 0;
    const size_t limit = GetScriptLimits().enemies;
    if (size_t(ai->GetEntityList().GetCount()) >= limit) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::AI, "AddEnemy: %zu enemies live, the most scripts may add, refused", limit);
        return 0;
    }
    ai->AddEnemy(type, FloatArg(L, 2), FloatArg(L, 3));
    return 0;
}

// The entries of the entity list, dead enemies not yet removed included.
int GetAICount(lua_State* L)
{
    AI_Task* ai = AI_Task::GetInstance();
    lua_pushnumber(L, ai ? ai->GetEntityList().GetCount() : 0);
    return 1;
}

int DumpAIInfo(lua_State* L)
{
    if (AI_Task* ai = AI_Task::GetInstance())
        ai->GetEntityList().DumpInfo();
    return 0;
}

}   // namespace

const SPLuaFunction g_aiScriptFunctions[] = {
    {"GetAICount", GetAICount},
    {"AddEnemy", AddEnemy},
    {"DumpAIInfo", DumpAIInfo},
    {nullptr, nullptr},
};
