// The game's flow script "main.lua" as shipped, around the shop: the briefing the shop led to
// goes back to the shop, and the shop learns whether its purchases are saved ("return" when the
// player comes back to it, "saved" after the save slots wrote a save); and what the game could
// not make for want of memory: a screen asked for again until it is made, a mission whose level
// did not come told on the lose screen. The engine functions it calls are stand-ins; each screen
// shown lands in the global "shown" as "<name>(<params>) ", the level's calls in "calls", and
// what "refused" names (" <screen> ", " level ", " start ") answers as memory refused it.
#include "MainScriptFixture.h"

#include "support/GameSourceFile.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

const char kStandIns[] = R"(
shown = ""
for _, name in ipairs({"InitLevel", "StartLevel", "StopLevel", "DeleteLevel", "ActivateInterface",
                       "DeactivateInterface"}) do
    _G[name] = function() end
end
for _, name in ipairs({"SetMoney", "SetKills", "SetDifficult", "SetCarInfo", "AutoSetting", "CommitCarSettings"}) do
    _G[name] = function() end
end
local mission = 1
GetCurrentMission = function() return mission end
SetCurrentMission = function(n) mission = n end
GetMoney, GetScore, GetDifficulty, GetRealCarInfo = function() return 0 end, function() return 0 end,
                                                    function() return 0 end, function() end
SaveGame = function() return true end
refused, calls, asked = "", "", 0
local function Refused(what) return string.find(refused, " " .. what .. " ", 1, true) ~= nil end
CreateInterface = function(name)
    asked = asked + 1
    if Refused(name) then return StringToPointer("0") end
    return name
end
InitLevel = function() calls = calls .. "InitLevel " return not Refused("level") end
LoadMissionInfo = function() calls = calls .. "LoadMissionInfo " return true end
StartLevel = function() calls = calls .. "StartLevel " return not Refused("start") end
DeleteLevel = function() calls = calls .. "DeleteLevel " end
local send = SendCommandByName
SendCommandByName = function(to, command, params)
    if command == "show" then shown = shown .. to .. "(" .. params .. ") " else send(to, command, params) end
end
)";

class MainScreensScriptTest : public CPMainScriptFixture {
protected:
    void SetUp() override
    {
        CPMainScriptFixture::SetUp();
        StartMain(kStandIns);
        Shown();
    }
    // The screens shown since the last call.
    std::string Shown()
    {
        const std::string shown = Text("main", "shown");
        SetText("main", "shown", "");
        return shown;
    }
};

// Each step: the choice main gets (a screen's button, or "back" for Esc), the screen it shows.
TEST_F(MainScreensScriptTest, TheBriefingAfterTheShopGoesBackToItAndTheShopLearnsOfSaves)
{
    const struct {
        const char* choice;
        const char* shows;
    } kSteps[] = {
        {"menu,start", "briefing() "},
        {"briefing,back", "menu() "},            // a new game's briefing: back to the menu
        {"menu,start", "briefing() "},
        {"briefing,go", ""},                     // the level
        {"win,next", ""},                        // not shown yet: ignored
    };
    for (const auto& step : kSteps) {
        Send("choice", step.choice);
        EXPECT_EQ(Shown(), step.shows) << step.choice;
    }
    Send("mission_complete", "");
    EXPECT_EQ(Shown(), "win() ");
    const struct {
        const char* choice;
        const char* shows;
    } kShopSteps[] = {
        {"win,next", "shop() "},                 // after a win: nothing unsaved
        {"shop,go", "briefing() "},
        {"briefing,back", "shop(return) "},      // the shop that led here, its purchases as they were
        {"shop,save", "saves(save) "},
        {"saves,back", "shop(return) "},         // nothing saved
        {"shop,save", "saves(save) "},
        {"saves,saved", ""},
        {"saves,back", "shop(saved) "},
        {"shop,save", "saves(save) "},           // a later visit ...
        {"saves,back", "shop(return) "},         // ... that saves nothing: what was bought since is not
        {"shop,back", "menu() "},
        {"menu,load", "saves(load) "},
        {"saves,back", "menu() "},
    };
    for (const auto& step : kShopSteps) {
        Send("choice", step.choice);
        EXPECT_EQ(Shown(), step.shows) << step.choice;
    }
}

// A screen memory refused (the null object) is not kept: main asks for it again every 30
// frames, not every frame, while it is the one shown, and shows it once it is made.
TEST_F(MainScreensScriptTest, AScreenNotMadeIsAskedForAgainUntilItIs)
{
    SetText("main", "refused", " briefing ");
    SetText("main", "asked", "0");
    Send("choice", "menu,start");
    Passes(99);
    EXPECT_EQ(Shown(), "");
    EXPECT_GE(Number("main", "asked"), 3);
    EXPECT_LE(Number("main", "asked"), 5);
    SetText("main", "refused", "");
    Passes(30);
    EXPECT_EQ(Shown(), "briefing() ");
    Send("choice", "briefing,back");             // shown and answering
    EXPECT_EQ(Shown(), "menu() ");
}

// A mission whose display, level or start memory refused is not shown: what there is of the
// level goes and the lose screen says the level did not load; its retry, with room, starts it.
TEST_F(MainScreensScriptTest, AMissionWhoseLevelDidNotComeIsToldAndItsRetryStartsIt)
{
    const struct {
        const char* refused;
        const char* calls;
    } kCases[] = {
        {" gamemenu ", "DeleteLevel "},
        {" level ", "InitLevel DeleteLevel "},
        {" start ", "InitLevel LoadMissionInfo StartLevel DeleteLevel "},
    };
    for (const auto& c : kCases) {
        Send("choice", "menu,start");
        EXPECT_EQ(Shown(), "briefing() ") << c.refused;
        SetText("main", "refused", c.refused);
        SetText("main", "calls", "");
        Send("choice", "briefing,go");
        EXPECT_EQ(Text("main", "calls"), c.calls) << c.refused;
        EXPECT_EQ(Shown(), "lose(unloaded) ") << c.refused;
        SetText("main", "refused", "");
        SetText("main", "calls", "");
        Send("choice", "lose,retry");
        EXPECT_EQ(Text("main", "calls"), "InitLevel LoadMissionInfo StartLevel ") << c.refused;
        EXPECT_EQ(Shown(), "") << "the level runs: " << c.refused;
        Send("level_failed", "");
        EXPECT_EQ(Shown(), "lose() ");
        Send("choice", "lose,menu");
        EXPECT_EQ(Shown(), "menu() ");
    }
}

// A mod that spent the files cap and its own log lines, beside "main": with KORSAVIA_LOG set,
// main prints a line for every screen it shows, and once a mod had spent the cap the first of
// them killed main and left the options screen unshown.
class MainBesideAModTest : public CPMainScriptFixture {
protected:
    void SetUp() override
    {
        CPMainScriptFixture::SetUp();
        const char* log = std::getenv("KORSAVIA_LOG");
        m_log = log ? std::optional<std::string>(log) : std::nullopt;
        setenv("KORSAVIA_LOG", "-", 1);          // main prints its log lines
    }
    void TearDown() override
    {
        if (m_log)
            setenv("KORSAVIA_LOG", m_log->c_str(), 1);
        else
            unsetenv("KORSAVIA_LOG");
        CPMainScriptFixture::TearDown();
    }

private:
    std::optional<std::string> m_log;            // the variable as the test found it
};

TEST_F(MainBesideAModTest, AModThatSpentTheFilesCapAndItsLogLinesSilencesNotMain)
{
    GiveStepsAnHour();
    SPScriptLimits limits = GetScriptLimits();
    limits.fileBytes = 64 << 10;
    SetScriptLimits(limits);
    WriteScript("main", kStandIns + ReadGameFile("Data/Scripts/main.lua"));
    WriteScript("mod", R"(
        local f = io.open("Data/mod.bin", "wb")
        if f then pcall(function() for i = 1, 64 do f:write(string.rep("x", 4096)) end end) end   -- 256 KB at most
        filesSpent = not pcall(function() io.open("Data/more.bin", "wb"):write(string.rep("x", 2^20)) end)
        for i = 1, 100 do print(string.rep("m", 1000)) end
        while true do Update() end)");
    ASSERT_TRUE(LoadList("main t_system main interface action_listener\nmod t_system\n"));
    ::testing::internal::CaptureStdout();
    Started("mod");
    Passes(1);
    Started("main");
    Passes(1);
    Send("any_key", "");
    const std::string modLines = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(Flag("mod", "filesSpent"));
    ASSERT_LT(modLines.size(), size_t(64 << 10) + 1000);
    SetText("main", "shown", "");
    ::testing::internal::CaptureStdout();
    Send("choice", "menu,options");
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("main: screen options"), std::string::npos);
    EXPECT_EQ(Text("main", "shown"), "options() ");
    EXPECT_TRUE(Script("main")->IsRunning());
}

} // namespace
