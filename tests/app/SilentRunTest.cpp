// The real program without any sound device: OpenAL Soft is given a driver that does not exist,
// so no output opens. The game must run silent and whole: the intro runs to its end (with no
// sound track heard, by the program's clock), the menu, the briefing and a mission where the car
// drives, fires, drops a mine and meets enemies (every engine, weapon, creature and menu sound
// asked for by name or file and not there), then back to the menu and out.
#include "ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kProbe[] = R"LUA(
-- The intro's end, unskipped. Its five seconds pass by the program's clock, so the frames they
-- take are the machine's (450 to 900 on the shared build machine): it is waited for by the real
-- clock, up to two minutes, which only a video that never ends takes.
local introStart = os.time()
local intro = Frames(math.huge, function() return current == "menu" or os.time() - introStart > 120 end)
    and current == "menu"
print(string.format("probe: await menu %s", tostring(intro)))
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
    EXPECT_NE(output.find("probe: silent intro=true met=true back=true"), std::string::npos)
        << output << "\nthe log's end:\n" << TextEnd(log, 8000);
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
