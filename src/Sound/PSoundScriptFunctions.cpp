/*
 * Lua bindings for sounds and music. Each function reads its arguments from the Lua stack, calls
 * the audio singletons (CNAudio, CNSoundCache, CPMusic) when they exist, and returns the count of
 * values it pushed. Two tables closed by a null pair list the functions by their Lua names.
 */
#include "Sound/PSoundScriptFunctions.h"

#include "Sound/NAudio.h"
#include "Sound/NSound.h"
#include "Sound/NSoundCache.h"
#include "Sound/PMusic.h"
#include "core/PConfig.h"
#include "script/PLuaArgs.h"

extern "C" {
#include <lua.h>
}

#include <string>

namespace {

int LuaPlayMusic(lua_State* L)
{
    size_t length = 0;
    // lua_isstring also accepts numbers, and the length keeps the whole string even with embedded
    // zeros. The track loops and is not started here: the music task's step starts a looping
    // track.
    const char* name = lua_isstring(L, 1) ? lua_tolstring(L, 1, &length) : nullptr;
    CPMusic* music = CPMusic::GetInstance();
    if (name && music)
        music->Play(std::string(name, length), true);
    return 0;
}

// The named sound from its start, once; placed first when at is given. A sound heard in the head
// (no place) is a screen's or a spoken cue and plays over the game's pause; a placed one belongs
// to the paused world.
void PlayNamedSound(const std::string& name, const D3DVECTOR* at)
{
    CNAudio* audio = CNAudio::GetInstance();
    if (!audio)
        return;
    CPPtr<CNSound> sound = audio->GetSoundByName(name);
    if (!sound)
        return;
    if (at)
        CNAudio::SetSound3DParams(sound, *at, D3DVECTOR{0.0f, 0.0f, 0.0f});
    // Stop only pauses, so a playing sound is also rewound to start again from its beginning.
    if (sound->IsPlaying()) {
        sound->Stop();
        sound->Rewind();
    }
    if (at)
        sound->Play(0, 0);
    else
        sound->PlayOverPause(0, 0);
}

int PlaySpecialSound(lua_State* L)
{
    PlayNamedSound(CheckedText(L, 1), nullptr);
    return 0;
}

int PlaySpecialSound3D(lua_State* L)
{
    const std::string name = CheckedText(L, 1);
    const D3DVECTOR at{FloatArg(L, 2), FloatArg(L, 3), FloatArg(L, 4)};
    PlayNamedSound(name, &at);
    return 0;
}

int StopSounds(lua_State*)
{
    if (CNSoundCache* cache = CNSoundCache::GetInstance())
        for (const CNSoundCache::SPEntry& entry : cache->GetEntries())
            if (entry.sound) {
                entry.sound->Stop();
                entry.sound->Rewind();
            }
    // Cache entries are stopped and rewound; then every live sound, in the cache or not, is
    // stopped without a rewind. The loop runs over a copy of the list.
    const std::vector<CNSound*> live = GetLiveSounds();
    for (CNSound* sound : live)
        sound->Stop();
    return 0;
}

int PlayMusicNoLoop(lua_State* L)
{
    std::string name;
    CPMusic* music = CPMusic::GetInstance();
    if (music && LooseText(L, 1, name)) {
        music->Play(name, false);
        // A track played once does not start by itself, so Start follows at once.
        music->Start();
    }
    return 0;
}

int GetMusicName(lua_State* L)
{
    CPMusic* music = CPMusic::GetInstance();
    // Without a player the name is empty; otherwise it is the last name given to Play, even when
    // loading failed.
    const std::string name = music ? music->GetName() : std::string();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int GetSoundVolume(lua_State* L)
{
    lua_pushnumber(L, g_soundVolume);
    return 1;
}

int SetSoundVolume(lua_State* L)
{
    // Without an audio device only the global value is stored.
    const float v = FloatArg(L, 1);
    if (CNAudio* audio = CNAudio::GetInstance())
        audio->SetSoundVolume(v);
    else
        g_soundVolume = v;
    return 0;
}

int GetMusicVolume(lua_State* L)
{
    lua_pushnumber(L, g_musicVolume);
    return 1;
}

int SetMusicVolume(lua_State* L)
{
    const float v = FloatArg(L, 1);
    if (CNAudio* audio = CNAudio::GetInstance())
        audio->SetMusicVolume(v);
    else
        g_musicVolume = v;
    return 0;
}

// PauseSounds(on): the game's pause holds the game's sounds (on) or lets them go on (off).
int LuaPauseSounds(lua_State* L)
{
    // lua_toboolean counts only nil and false as false, so PauseSounds(0) pauses.
    PauseSounds(lua_toboolean(L, 1) != 0);
    return 0;
}

} // namespace

const SPLuaFunction g_soundGameFunctions[] = {
    {"PlaySpecialSound3D", PlaySpecialSound3D},
    {"PlaySpecialSound", PlaySpecialSound},
    {"StopSounds", StopSounds},
    {"PlayMusicNoLoop", PlayMusicNoLoop},
    {"GetSoundVolume", GetSoundVolume},
    {"SetSoundVolume", SetSoundVolume},
    {"GetMusicVolume", GetMusicVolume},
    {"SetMusicVolume", SetMusicVolume},
    {"GetMusicName", GetMusicName},
    {nullptr, nullptr},
};

const SPLuaFunction g_soundScriptFunctions[] = {
    {"PlayMusic", LuaPlayMusic},
    {"PauseSounds", LuaPauseSounds},
    {nullptr, nullptr},
};
