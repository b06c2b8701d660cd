#include "Sound/PSoundScriptFunctions.h"

#include "Sound/PMusic.h"

extern "C" {
#include <lua.h>
}

#include <string>

namespace {

int LuaPlayMusic(lua_State* L)
{
    size_t length = 0;
    const char* name = lua_isstring(L, 1) ? lua_tolstring(L, 1, &length) : nullptr;
    CPMusic* music = CPMusic::GetInstance();
    if (name && music)
        music->Play(std::string(name, length), true);
    return 0;
}

} // namespace

const SPLuaFunction g_soundScriptFunctions[] = {
    {"PlayMusic", LuaPlayMusic},
    {nullptr, nullptr},
};
