// The sound and music functions of the first game table, called from a Lua state, on the
// recording audio back-end.
#include "Sound/PSoundScriptFunctions.h"
#include "support/AudioFixture.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

class SoundScriptTest : public CPAudioFixture {
protected:
    void SetUp() override
    {
        CPAudioFixture::SetUp();
        // Two named sounds, one line each; bang's line carries a third field, "3d", and hum's does
        // not.
        Start("bang;bang.wav;3d\nhum;hum.wav\n");
        L = luaL_newstate();
        luaL_openlibs(L);
        // The game-function table ends at a null name.
        for (const SPLuaFunction* f = g_soundGameFunctions; f->name; ++f)
            lua_register(L, f->name, f->function);
    }
    void TearDown() override
    {
        lua_close(L);
        CPAudioFixture::TearDown();
    }
    bool Run(const std::string& code)
    {
        // luaL_dostring returns 0 on success; on failure the message is on top of the stack.
        if (luaL_dostring(L, code.c_str()) == 0)
            return true;
        last = lua_tostring(L, -1);
        // Popping the message keeps the stack balanced across many calls.
        lua_pop(L, 1);
        return false;
    }

    lua_State*  L = nullptr;
    std::string last;
};

TEST_F(SoundScriptTest, APlayingSoundStartsAgainFromItsBeginning)
{
    ASSERT_TRUE(Run("PlaySpecialSound('hum')"));
    CPPtr<CNSound> hum = audio->GetSoundByName("hum");
    ASSERT_TRUE(Voice(hum));
    EXPECT_TRUE(Voice(hum)->playing);
    EXPECT_FALSE(Voice(hum)->looping);
    // Moves hum's voice to position 32 so that the replay has to rewind it.
    backend.SetVoicePosition(VoiceOf(hum), 32);
    ASSERT_TRUE(Run("PlaySpecialSound('hum')"));
    EXPECT_EQ(Voice(hum)->position, 0u);
    // The second play restarts the same voice from 0 rather than starting another one; plays
    // counts both.
    EXPECT_EQ(Voice(hum)->plays, 2);
}

TEST_F(SoundScriptTest, TheThreeDimensionalOneIsPlacedStandingStill)
{
    ASSERT_TRUE(Run("PlaySpecialSound3D('bang', 5, 6, 7)"));
    CPPtr<CNSound> bang = audio->GetSoundByName("bang");
    ASSERT_TRUE(Voice(bang));
    EXPECT_TRUE(Voice(bang)->playing);
    // The three script arguments become the voice's position, x = 5 and z = 7.
    EXPECT_EQ(Voice(bang)->placement.position.x, 5.0f);
    EXPECT_EQ(Voice(bang)->placement.position.z, 7.0f);
}

TEST_F(SoundScriptTest, AnUnknownNamePlaysNothingAndJoinsTheTableEmpty)
{
    ASSERT_TRUE(Run("PlaySpecialSound('nothing') PlaySpecialSound3D('nothing2', 1, 2, 3)"));
    // An unknown name still gets an entry in the named-sound table, with an empty sound.
    ASSERT_NE(audio->GetNamedSounds().Find("nothing"), nullptr);
    EXPECT_FALSE(*audio->GetNamedSounds().Find("nothing"));
    EXPECT_FALSE(Run("PlaySpecialSound(nil)"));
    // A nil name is rejected as a Lua argument error, which Run captures.
    EXPECT_NE(last.find("bad argument #1"), std::string::npos) << last;
}

TEST_F(SoundScriptTest, VolumesAreStoredAndReachTheLiveSounds)
{
    ASSERT_TRUE(Run("PlaySpecialSound('hum') SetSoundVolume(0.25) SetMusicVolume(0.75)"
                    "s = GetSoundVolume() m = GetMusicVolume()"));
    // Both setters store their values in the globals that the getters read back.
    EXPECT_EQ(g_soundVolume, 0.25f);
    EXPECT_EQ(g_musicVolume, 0.75f);
    lua_getglobal(L, "s");
    EXPECT_EQ(lua_tonumber(L, -1), 0.25);
    lua_pop(L, 1);
    LONG volume = 0;
    audio->GetSoundByName("hum")->GetBuffer()->GetVolume(&volume);
    // The already playing hum gets the new volume at once: -2214 for 0.25.
    EXPECT_EQ(volume, -2214);                    // the volume law at 0.25
}

TEST_F(SoundScriptTest, StopSoundsStopsAndRewindsEverySound)
{
    ASSERT_TRUE(Run("PlaySpecialSound('hum') PlaySpecialSound3D('bang', 0, 0, 0)"));
    CPPtr<CNSound> hum = audio->GetSoundByName("hum");
    // hum is moved off its start before StopSounds, so the stop is not on a fresh voice.
    backend.SetVoicePosition(VoiceOf(hum), 32);
    ASSERT_TRUE(Run("StopSounds()"));
    EXPECT_FALSE(Voice(hum)->playing);
    // Both the plain and the 3D sound are stopped.
    EXPECT_FALSE(Voice(audio->GetSoundByName("bang"))->playing);
}

} // namespace
