// The real program without any sound device: OpenAL Soft is given a driver that does not exist,
// so no output opens. The game must run silent and whole: the intro runs to its end on the
// game's clock, the menu, the briefing and a mission where the car drives, fires, drops a mine
// and meets enemies (every engine, weapon, creature and menu sound asked for by name or file and
// not there), then back to the menu and out.
#include "ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kProbe[] = R"LUA(
local intro = Await("menu", 3000)                -- the intro's end, unskipped
Click("start")
Await("briefing")
Click("go")
Await("level")
Key("fire", true)
local met = Frames(600, function() Steer() return GetAICount() > 0 and clock > 10 end)
Key("fire", false)
Tap("drop_mine")
Tap("super_weapon")
Frames(40, function() Steer() Aim() end)
ReleaseAll()
Tap("menu")
Await("pause")
Click("quit")
local back = Await("menu")
print(string.format("probe: silent intro=%s met=%s back=%s", tostring(intro), tostring(met), tostring(back)))
io.stdout:flush()
Click("exit")
while true do Frames(1) end
)LUA";

TEST(SilentRun, TheGamePlaysWholeWithoutASoundDevice)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, std::string(kProbeDrive) + kProbe, "campaign level"));
    const std::string output = RunProbe(game.Path(), 20000, "ALSOFT_DRIVERS=nodevice KORSAVIA_LOG=game.log");
    const std::string log = game.Read("game.log");
    EXPECT_NE(output.find("probe: silent intro=true met=true back=true"), std::string::npos) << output;
    EXPECT_NE(output.find("main: leaving the game"), std::string::npos) << output;
    EXPECT_NE(log.find("AUDIO: no output device can be opened"), std::string::npos);
    EXPECT_NE(log.find("DXError if Sound\\NAudio on line 57"), std::string::npos) << "the sound device's first step";
    EXPECT_EQ(log.find("Sound\\NSound"), std::string::npos) << "no sound is even made";
    bool census = false;
    for (const std::string& entry : AliveAtExit(log, census))
        ADD_FAILURE() << "alive at the end: " << entry;
    EXPECT_TRUE(census);
}

}   // namespace
