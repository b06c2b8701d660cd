#include "Render/textures/PVideoScriptFunctions.h"
#include "core/PFrameOrder.h"

#include "Render/textures/PAVIPlayer.h"
#include "core/PKernel.h"
#include "script/PLuaArgs.h"

extern "C" {
#include <lua.h>
}

#include <string>

namespace {

constexpr int kVideoPriority = frame_order::kVideo;

// (name): the name must be a text (or a number); anything else raises the argument error.
int LuaPlayVideo(lua_State* L)
{
    const std::string name = CheckedText(L, 1);
    CPAVIPlayer* player = CPAVIPlayer::GetInstance();
    if (!player)
        return 0;
    player->Play(name);
    player->SetPriority(kVideoPriority);
    if (CPKernel* kernel = CPKernel::GetInstance())
        kernel->AddTask(CPPtr<IPTask>(player));  // already listed: started again, never listed twice
    return 0;
}

int LuaStopVideo(lua_State* L)
{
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
