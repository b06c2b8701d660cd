// The game's flow script "main.lua" as shipped, around the shop: the briefing the shop led to
// goes back to the shop, and the shop learns whether its purchases are saved ("return" when the
// player comes back to it, "saved" after the save slots wrote a save). The engine functions it
// calls are stand-ins; each screen shown lands in the global "shown" as "<name>(<params>) ".
#include "MainScriptFixture.h"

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
LoadMissionInfo = function() return true end
CreateInterface = function(name) return name end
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

} // namespace
