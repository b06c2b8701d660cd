#include "game/PTimerScriptFunctions.h"

#include "Sound/NSound.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"

extern "C" {
#include <lua.h>
}

namespace {

int StopGlobalTimer(lua_State*)
{
    if (CPGlobalTimer* timer = CPGlobalTimer::GetInstance())
        timer->Stop();
    g_frameDelta = 0.0f;
    return 0;
}

int StartGlobalTimer(lua_State*)
{
    CPGlobalTimer* timer = CPGlobalTimer::GetInstance();
    CPKernel* kernel = CPKernel::GetInstance();
    if (timer && kernel)
        kernel->AddTask(CPPtr<IPTask>(timer));   // the kernel never lists a task twice
    return 0;
}

int ClearTimer(lua_State*)
{
    g_frameDelta = 0.0f;
    g_timeScale = 1.0f;
    return 0;
}

int ClearGlobalTimer(lua_State* L)
{
    ClearTimer(L);
    SetSoundsSpeed(1.0f);
    return 0;
}

int IsTimerStopped(lua_State* L)
{
    CPGlobalTimer* timer = CPGlobalTimer::GetInstance();
    lua_pushboolean(L, timer && timer->IsStopped());
    return 1;
}

} // namespace

const SPLuaFunction g_timerScriptFunctions[] = {
    {"StopGlobalTimer", StopGlobalTimer},
    {"StartGlobalTimer", StartGlobalTimer},
    {"ClearGlobalTimer", ClearGlobalTimer},
    {"ClearTimer", ClearTimer},
    {"IsTimerStopped", IsTimerStopped},
    {nullptr, nullptr},
};
