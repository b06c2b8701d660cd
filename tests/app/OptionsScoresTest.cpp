// The options and score screens in the real program, headless: a probe script beside "main"
// owns the title of a scratch copy of the game folder and plays what a player's clicks, keys
// and typing send. The first run raises the sound volume, binds "Steer left" to K, sets the hard
// difficulty, and enters a name for a ranked campaign score; a second run finds all of them
// kept and a new game in the hard mode. A run with a damaged settings file and a damaged score
// file shows each screen's message and plays on. The keys move the focus and change a setting
// too. Winning the last mission ends on the score table with the campaign's score.
#include "ProbeGame.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The probe's own helpers on the shared toolkit, and the menu after any key on the title.
const char kProbeHead[] = R"LUA(
local function Report()
    local _, keys = GetActionNames()
    local name, score = GetScoreLine(0)
    print(string.format("probe: sound=%.2f steer_left=%s line1=%s:%d hard=%s", GetSoundVolume(), keys[3], name,
                        score, tostring(GetDifficulty())))
end
Frames(5)
SendCommandByName("main", "any_key", "")
Await("menu")
)LUA";

const char kProbeEnd[] = R"LUA(
io.stdout:flush()
Click("exit")
while true do Frames(1) end
)LUA";

// The first run: the options change the sound, a key and the difficulty; the score table takes
// a name.
const char kChange[] = R"LUA(
Click("options")
Await("options")
Click("sound_up")                                -- 0.5 -> 0.6
Tap("down")                                      -- the keys: to the music, one step down
Tap("left")
Tap("down") Tap("down") Tap("down")              -- to the difficulty; Enter steps it up
Tap("menu_select")
Click("bind3")                                   -- "Steer left": waits for a key
SendCommandByCategory("interface", "key_assign", "K")
Frames(2)
Tap("menu")                                      -- Esc
Await("menu")
Click("scores")
Await("scores")
SendCommandByName("scores", "campaign_score", "5000")
Frames(2)
Type("Tess")
SendCommandByCategory("interface", "key", "8")   -- Backspace
Type("ter\r")
Click("back")
Await("menu")
Report()
)LUA";

// The next runs: both screens shown, then what the game holds; a new game takes the
// difficulty of the settings.
const char kLook[] = R"LUA(
Click("options")
Await("options")
Frames(3)
Click("back")
Await("menu")
Click("scores")
Await("scores")
Frames(3)
Tap("menu_select")                               -- Enter: back
Await("menu")
Click("options")                                 -- the game goes on: a setting still changes
Await("options")
Click("music_down")
Tap("menu")
Await("menu")
Report()
Click("start")
Await("briefing")
print("probe: new game hard=" .. GetDifficult())
Tap("menu")
Await("menu")
)LUA";

// The last mission won: "next" leads to the score table, where the campaign's score ranks.
const char kCampaignEnd[] = R"LUA(
Click("start")
Await("briefing")
SetCurrentMission(3)
Click("go")
Await("level")
Frames(5)
SetKills(6500)
SendCommandByName("main", "mission_complete", "")
Await("win")
Click("next")
Await("scores")
Frames(2)
Type("Ace\r")
Frames(2)
Click("back")
Await("menu")
Report()
)LUA";

class OptionsScoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeProbeGame(game));
        std::filesystem::remove(game.Path() + "/Data/scores.dat");   // the run's own table, not the build's
    }
    // One program run with the probe's steps; what it printed.
    std::string Run(const char* steps)
    {
        game.Write("Data/Scripts/probe.lua", std::string(kProbeCommon) + kProbeHead + steps + kProbeEnd);
        return RunProbe(game.Path(), 4000, "KORSAVIA_LOG=game.log");
    }

    CPTempDir game;
};

TEST_F(OptionsScoresTest, VolumeKeyAndScoreNameSurviveARestart)
{
    const std::string first = Run(kChange);
    EXPECT_NE(first.find("options: sound 60%"), std::string::npos) << first;
    EXPECT_NE(first.find("options: music 40%"), std::string::npos) << first;
    EXPECT_NE(first.find("options: bound Steer left to K"), std::string::npos) << first;
    EXPECT_NE(first.find("scores: line 1: Tester 5000"), std::string::npos) << first;
    EXPECT_NE(first.find("options: diff " + std::string("\xc2\xfb\xf1\xee\xea\xe0\xff")), std::string::npos) << first;
    EXPECT_NE(first.find("probe: sound=0.60 steer_left=K line1=Tester:5000 hard=true"), std::string::npos) << first;
    EXPECT_NE(game.Read("Actions.cfg").find("turn_left;Steer left;K\r\n"), std::string::npos);
    EXPECT_NE(game.Read("config.cfg").find("soundVolume = 0.6\r\n"), std::string::npos);

    const std::string second = Run(kLook);
    EXPECT_NE(second.find("probe: sound=0.60 steer_left=K line1=Tester:5000 hard=true"), std::string::npos) << second;
    EXPECT_NE(second.find("probe: new game hard=1"), std::string::npos) << second;
    EXPECT_EQ(second.find("damaged"), std::string::npos) << second;
}

TEST_F(OptionsScoresTest, DamagedSettingsAndScoreFilesShowTheirMessagesAndTheGameGoesOn)
{
    game.Write("config.cfg", std::string("\xff\xfe\x01garbage\r\nsoundVolume = ???\r\n\0\0\0", 34));
    game.Write("Data/scores.dat", "not a score table");
    const std::string output = Run(kLook);
    EXPECT_NE(output.find("options: the settings file was damaged: defaults in use"), std::string::npos) << output;
    EXPECT_NE(output.find("scores: the score file was damaged: the table starts afresh"), std::string::npos) << output;
    EXPECT_NE(output.find("options: music 40%"), std::string::npos) << output;
    // The defaults: the sound at 0.5, the shipped keys, the default table's first line.
    EXPECT_NE(output.find("probe: sound=0.50 steer_left=A line1="), std::string::npos) << output;
    EXPECT_NE(output.find("probe: new game hard=0"), std::string::npos) << output;
    EXPECT_NE(output.find(":4000"), std::string::npos) << output;
    // The settings are written whole again at the end.
    EXPECT_NE(game.Read("config.cfg").find("musicVolume = 0.4\r\n"), std::string::npos);
}

TEST_F(OptionsScoresTest, TheLastMissionWonEndsOnTheScoreTableWithTheCampaignsScore)
{
    const std::string output = Run(kCampaignEnd);
    EXPECT_NE(output.find("main: campaign complete: score 6500"), std::string::npos) << output;
    EXPECT_NE(output.find("scores: score 6500 ranks at line 1"), std::string::npos) << output;
    EXPECT_NE(output.find("scores: line 1: Ace 6500"), std::string::npos) << output;
    EXPECT_NE(output.find("line1=Ace:6500"), std::string::npos) << output;
}

} // namespace
