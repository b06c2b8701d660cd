// The game's flow script "main.lua" as shipped, around the pause: the game's sounds are held
// while the pause shows and go on at the resume; a mission left from the pause (retry or quit)
// lets them go instead. The engine functions it calls are stand-ins that record the calls.
#include "MainScriptFixture.h"

namespace {

// Each stand-in appends "Name(args) " to the global "calls".
const char kStandIns[] = R"(
calls = ""
local stopped = false                            -- the game's clock, as the timer functions leave it
local function Record(name, effect)
    return function(...)
        local args = {}
        for i, v in ipairs({...}) do args[i] = tostring(v) end
        calls = calls .. name .. "(" .. table.concat(args, ",") .. ") "
        if effect then effect() end
    end
end
for _, name in ipairs({"PauseSounds", "StopSounds", "InitLevel", "StartLevel", "StopLevel", "DeleteLevel"}) do
    _G[name] = Record(name)
end
StopGlobalTimer = Record("StopGlobalTimer", function() stopped = true end)
StartGlobalTimer = Record("StartGlobalTimer", function() stopped = false end)
IsTimerStopped = function() return stopped end
LoadMissionInfo = function() return true end
)";

class MainPauseScriptTest : public CPMainScriptFixture {
protected:
    void SetUp() override
    {
        CPMainScriptFixture::SetUp();
        StartMain(kStandIns);
        Send("choice", "menu,start");
        Send("choice", "briefing,go");           // the mission runs
        Calls();
    }
    std::string Calls()
    {
        const std::string calls = Text("main", "calls");
        SetText("main", "calls", "");
        return calls;
    }
};

}   // namespace

TEST_F(MainPauseScriptTest, ThePauseHoldsTheGamesSoundsUntilTheResume)
{
    Send("key_action", "menu,1");
    EXPECT_EQ(Calls(), "StopGlobalTimer() PauseSounds(true) ");
    Send("choice", "pause,resume");
    EXPECT_EQ(Calls(), "StartGlobalTimer() PauseSounds(false) ");
    Send("key_action", "pause,1");               // the pause key both ways
    Send("key_action", "pause,1");
    EXPECT_EQ(Calls(), "StopGlobalTimer() PauseSounds(true) StartGlobalTimer() PauseSounds(false) ");
}

TEST_F(MainPauseScriptTest, AMissionLeftFromThePauseLetsItsSoundsGo)
{
    for (const char* choice : {"pause,retry", "pause,quit"}) {
        Send("key_action", "menu,1");
        Calls();
        Send("choice", choice);
        const std::string calls = Calls();
        EXPECT_EQ(calls.substr(0, calls.find("StopLevel")), "StartGlobalTimer() StopSounds() PauseSounds(false) ")
            << choice << ": " << calls;
        if (std::string(choice) == "pause,quit")
            break;
        Calls();
    }
}
