// The options and score screens in the real program, headless: a probe script beside "main"
// owns the title of a scratch copy of the game folder and plays what a player's clicks, keys
// and typing send. The first run raises the sound volume, binds "Steer left" to K, and enters
// a name for a ranked campaign score; a second run finds all three kept. A run with a damaged
// settings file and a damaged score file shows each screen's message and plays on. The keys move
// the focus and change a setting too.
#include "ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The probe's helpers; each run appends its own steps.
const char kProbeHead[] = R"LUA(
local current = nil
local function Drain()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == "screen" then
            current = GetCurrentParams(globalObject)
        elseif command == "add_object" then
            Release(StringToPointer(GetCurrentParams(globalObject)))
        end
    end
end
local function Frames(n, until_)
    for i = 1, n do
        Drain()
        if until_ and until_() then return true end
        Update()
    end
    Drain()
    return until_ == nil or until_()
end
local function Await(name)
    local ok = Frames(120, function() return current == name end)
    print(string.format("probe: await %s %s", name, tostring(ok)))
end
local function Click(script, name) SendCommandByName(script, "button", name) Frames(2) end
local function Type(text)
    for i = 1, #text do
        SendCommandByCategory("interface", "key", tostring(string.byte(text, i)))
        Frames(1)
    end
end
local function Report()
    local _, keys = GetActionNames()
    local name, score = GetScoreLine(0)
    print(string.format("probe: sound=%.2f steer_left=%s line1=%s:%d", GetSoundVolume(), keys[3], name, score))
end
Frames(5)
SendCommandByName("main", "any_key", "")
Await("menu")
)LUA";

const char kProbeEnd[] = R"LUA(
io.stdout:flush()
Click("main", "exit")
while true do Frames(1) end
)LUA";

// The first run: the options change the sound and a key; the score table takes a name.
const char kChange[] = R"LUA(
Click("main", "options")
Await("options")
Click("options", "sound_up")                     -- 0.5 -> 0.6
for _, move in ipairs({"down", "left"}) do       -- the keys: to the music, one step down
    SendCommandByCategory("action_listener", "key_action", move .. ",1")
    Frames(1)
end
Click("options", "bind3")                        -- "Steer left": waits for a key
SendCommandByCategory("interface", "key_assign", "K")
Frames(2)
SendCommandByCategory("action_listener", "key_action", "menu,1")   -- Esc
Await("menu")
Click("main", "scores")
Await("scores")
SendCommandByName("scores", "campaign_score", "5000")
Frames(2)
Type("Tess")
SendCommandByCategory("interface", "key", "8")   -- Backspace
Type("ter\r")
Click("scores", "back")
Await("menu")
Report()
)LUA";

// The next runs: both screens shown, then what the game holds.
const char kLook[] = R"LUA(
Click("main", "options")
Await("options")
Frames(3)
Click("options", "back")
Await("menu")
Click("main", "scores")
Await("scores")
Frames(3)
SendCommandByCategory("interface", "key", "13")  -- Enter: back
Await("menu")
Click("main", "options")                         -- the game goes on: a setting still changes
Await("options")
Click("options", "music_down")
SendCommandByCategory("action_listener", "key_action", "menu,1")
Await("menu")
Report()
)LUA";

class OptionsScoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const std::string built = KORSAVIA_GAME_DIR;
        CPTempDir::LinkData(game.Path(), built + "/Data", {"Scripts", "Interface", "scores.dat"});
        for (const char* file : {"config.cfg", "Actions.cfg"})
            fs::copy_file(built + "/" + file, game.Path() + "/" + file);
        fs::create_directories(game.Path() + "/Data/Interface");
        for (const fs::directory_entry& screen : fs::directory_iterator(built + "/Data/Interface"))
            fs::create_symlink(screen.path(), game.Path() + "/Data/Interface/" + screen.path().filename().string());
        // The probe owns the title.
        std::string title = game.Read("Data/Interface/title1024.int");
        fs::remove(game.Path() + "/Data/Interface/title1024.int");
        const size_t owner = title.find("\nmain\n");
        ASSERT_NE(owner, std::string::npos);
        title.replace(owner, 6, "\nprobe\n");
        game.Write("Data/Interface/title1024.int", title);
        fs::create_directories(game.Path() + "/Data/Scripts");
        for (const fs::directory_entry& script : fs::directory_iterator(built + "/Data/Scripts"))
            fs::copy_file(script.path(), game.Path() + "/Data/Scripts/" + script.path().filename().string());
        list = game.Read("Data/Scripts/list.dat") + "probe t_interface campaign\n";
        game.Write("Data/Scripts/list.dat", list);
    }
    // One program run with the probe's steps; what it printed.
    std::string Run(const char* steps)
    {
        game.Write("Data/Scripts/probe.lua", std::string(kProbeHead) + steps + kProbeEnd);
        const std::string output = RunKorsavia(game.Path(), 3000, "KORSAVIA_LOG=game.log", true);
        for (const char* screen : {"menu", "options", "scores"})
            EXPECT_EQ(output.find(std::string("probe: await ") + screen + " false"), std::string::npos) << output;
        return output;
    }

    CPTempDir   game;
    std::string list;
};

TEST_F(OptionsScoresTest, VolumeKeyAndScoreNameSurviveARestart)
{
    const std::string first = Run(kChange);
    EXPECT_NE(first.find("options: sound 60%"), std::string::npos) << first;
    EXPECT_NE(first.find("options: music 40%"), std::string::npos) << first;
    EXPECT_NE(first.find("options: bound Steer left to K"), std::string::npos) << first;
    EXPECT_NE(first.find("scores: line 1: Tester 5000"), std::string::npos) << first;
    EXPECT_NE(first.find("probe: sound=0.60 steer_left=K line1=Tester:5000"), std::string::npos) << first;
    EXPECT_NE(game.Read("Actions.cfg").find("turn_left;Steer left;K\r\n"), std::string::npos);
    EXPECT_NE(game.Read("config.cfg").find("soundVolume = 0.6\r\n"), std::string::npos);

    const std::string second = Run(kLook);
    EXPECT_NE(second.find("probe: sound=0.60 steer_left=K line1=Tester:5000"), std::string::npos) << second;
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
    EXPECT_NE(output.find(":4000"), std::string::npos) << output;
    // The settings are written whole again at the end.
    EXPECT_NE(game.Read("config.cfg").find("musicVolume = 0.4\r\n"), std::string::npos);
}

} // namespace
