/*
 * Gives Lua scripts PlayVideo and StopVideo, both driving the single AVI player. PlayVideo starts
 * a named video, raises the player's priority and hands the player to the kernel as a task.
 */
#include "Render/PVideoScriptFunctions.h"

#include "Render/PAVIPlayer.h"
#include "core/PKernel.h"

extern "C" {
#include <lua.h>
}

#include <string>

namespace {

constexpr int kVideoPriority = 400;

int LuaPlayVideo(lua_State* L)
{
    size_t length = 0;
    // lua_isstring also accepts numbers. The length is read so that the name is copied whole,
    // including any embedded zero bytes.
    const char* name = lua_isstring(L, 1) ? lua_tolstring(L, 1, &length) : nullptr;
    CPAVIPlayer* player = CPAVIPlayer::GetInstance();
    if (!name || !player)
        return 0;
    player->Play(std::string(name, length));
    // The priority is set after Play and before the player is handed to the kernel.
    player->SetPriority(kVideoPriority);
    if (CPKernel* kernel = CPKernel::GetInstance())
        kernel->AddTask(CPPtr<IPTask>(player));  // already listed: started again, never listed twice
    return 0;
}

int LuaStopVideo(lua_State* L)
{
    // Stops playback only; the player is not removed from the kernel here.
    if (CPAVIPlayer* player = CPAVIPlayer::GetInstance())
        player->Stop();
    return 0;
}

} // namespace

const SPLuaFunction g_videoScriptFunctions[] = {
    {"PlayVideo", LuaPlayVideo},
    {"StopVideo", LuaStopVideo},
    {nullptr, nullptr},
};
