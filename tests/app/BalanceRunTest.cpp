// The campaign's balance, measured in the real program headless: a probe that only steers to the
// checkpoints shown and fires at the nearest enemy on screen (kProbeDrive) plays missions, the
// shop's automatic choice (AutoSetting) fitting the car between them. Per mission it prints one
// "balance:" line: the game time, the car's lowest health of its maximum, the kills by enemy
// type, the money earned in the mission and spent in the shop before it, the result and the
// seconds each checkpoint took; before each shop a "balance: shop" line gives the money and the
// car the shop starts from.
//
// In every run: mission 1 at the normal difficulty is won with health to spare, with kills,
// within five minutes of game time. When KORSAVIA_BALANCE is set (the runs take a few minutes):
// missions 1 to 3 in a row at the normal difficulty, each won with health to spare, and mission
// 3 at the hard difficulty with the gun silent on the car the shop fits from what that campaign
// brought, lost; the same car firing at hard is played too and its figures printed (docs/playing.md,
// "Balance"). Every run advances the game clock by a fixed delta a frame. KORSAVIA_SHOW_RUN
// prints the program's output.
#include "ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The plan (PLAN = {hard, fire, first, last, state}) is prepended by the test; state (a later
// first mission) is the money and the car the shop starts from.
const char kBalanceProbe[] = R"LUA(
firing = PLAN.fire
local kills, lowest, maxHealth = {}, nil, 0
function heard.enemy_death(kind) kills[kind] = (kills[kind] or 0) + 1 end

local function Play(number, spent)
    kills, lowest, maxHealth = {}, nil, 0
    local start, money = clock, GetMoney()
    local legs, legStart, lastX, lastY = {}, clock, nil, nil
    local done = Frames(60000, function()
        if current == "level" then
            local cx, cy = GetCheckPointPosition()
            if cx and (cx ~= lastX or cy ~= lastY) then  -- a new checkpoint shown: a leg ends
                if lastX then legs[#legs + 1] = string.format("%.0f", clock - legStart) end
                legStart, lastX, lastY = clock, cx, cy
            end
            Steer() Aim()
            local health, most = GetPlayerHealth()
            if health and most and health <= most then
                lowest = math.min(lowest or health, health)
                maxHealth = most
            end
        end
        return current == "win" or current == "lose"
    end)
    ReleaseAll()
    legs[#legs + 1] = string.format("%.0f", clock - legStart)
    local won = done and current == "win"
    local list, total = {}, 0
    for kind, n in pairs(kills) do list[#list + 1] = kind .. ":" .. n total = total + n end
    table.sort(list)
    print(string.format("balance: mission %d %s %s time=%.0f lowest=%.0f/%.0f kills=%d (%s) earned=%d spent=%d money=%d legs=%s",
                        number, PLAN.hard and "hard" or "normal", won and "won" or "lost", clock - start,
                        lowest or -1, maxHealth, total, table.concat(list, " "), GetMoney() - money, spent,
                        GetMoney(), table.concat(legs, "/")))
    io.stdout:flush()
    return won
end

ToBriefing(PLAN.hard)
local spent = 0
if PLAN.first > 1 then spent = FitFor(PLAN.first, PLAN.state) end   -- the car the shop fits for it
for number = PLAN.first, PLAN.last do
    State("mission " .. number)
    Click("go")
    Await("level")
    if not Play(number, spent) then break end
    if number == PLAN.last then break end
    Click("next")
    Await("shop")
    print(string.format("balance: shop %d state %s", number + 1, ShopState()))   -- for a later plan
    local before = GetMoney()
    AutoSetting()
    CommitCarSettings()
    spent = before - GetMoney()
    Click("go")
    Await("briefing")
end
print("balance: done")
io.stdout:flush()
Quit()
)LUA";

// Every frame advances the game clock by this much, so the figures do not depend on the
// machine's load.
const char kFrameDelta[] = "0.0333333";

struct SPMissionFigures
{
    int number = 0;
    std::string mode, result;
    int time = 0, lowest = 0, maxHealth = 0, kills = 0;
};

// Runs the plan; answers the missions' figures in order (and the output).
std::vector<SPMissionFigures> RunBalance(const std::string& plan, int maxFrames, std::string& output)
{
    CPTempDir game;
    if (!MakeProbeGame(game, std::string(kProbeDrive) + "local PLAN = " + plan + "\n" + kBalanceProbe,
                       "campaign level")) {
        ADD_FAILURE() << "the title screen names no owner";
        return {};
    }
    output = RunKorsavia(game.Path(), maxFrames, std::string("KORSAVIA_FRAME_DELTA=") + kFrameDelta, false);
    ShowRun(output);
    std::vector<SPMissionFigures> figures;
    for (size_t at = output.find("balance: "); at != std::string::npos; at = output.find("balance: ", at + 1)) {
        SPMissionFigures f;
        char mode[16] = {}, result[16] = {};
        if (output.compare(at, 17, "balance: mission ") == 0 &&
            std::sscanf(output.c_str() + at, "balance: mission %d %15s %15s time=%d lowest=%d/%d kills=%d", &f.number,
                        mode, result, &f.time, &f.lowest, &f.maxHealth, &f.kills) == 7) {
            f.mode = mode;
            f.result = result;
            figures.push_back(f);
        }
        std::printf("%s\n", output.substr(at, output.find('\n', at) - at).c_str());
    }
    EXPECT_NE(output.find("balance: done"), std::string::npos) << output;
    return figures;
}

// Won with health to spare: at least a fifth of the car's maximum left at its lowest.
void ExpectWonWithHealthToSpare(const SPMissionFigures& f)
{
    EXPECT_EQ(f.result, "won") << "mission " << f.number;
    EXPECT_GE(f.lowest * 5, f.maxHealth) << "mission " << f.number;
}

TEST(BalanceRun, TheFiringScriptWinsMissionOneWithHealthToSpareInUnderFiveMinutes)
{
    std::string output;
    const std::vector<SPMissionFigures> figures =
        RunBalance("{hard = false, fire = true, first = 1, last = 1}", 60000, output);
    ASSERT_EQ(figures.size(), 1u) << output;
    ExpectWonWithHealthToSpare(figures[0]);
    EXPECT_GE(figures[0].kills, 3);              // enemies come and the gun meets them
    EXPECT_LT(figures[0].time, 300);
}

// The state the campaign's shop starts from before mission `number` ("{money = …, car = {…}}"),
// from a campaign run's output; empty when the run did not get there.
std::string ShopState(const std::string& output, int number)
{
    const std::string mark = "balance: shop " + std::to_string(number) + " state ";
    const size_t at = output.find(mark);
    if (at == std::string::npos)
        return {};
    const size_t from = at + mark.size();
    return output.substr(from, output.find('\n', from) - from);
}

TEST(BalanceRun, TheFiringScriptWinsEveryMissionAndTheSilentOneLosesMissionThreeWhenHard)
{
    if (!std::getenv("KORSAVIA_BALANCE"))
        GTEST_SKIP() << "set KORSAVIA_BALANCE=1 to play the whole campaign and the silent hard mission 3";
    std::string output;
    const std::vector<SPMissionFigures> campaign =
        RunBalance("{hard = false, fire = true, first = 1, last = 3}", 200000, output);
    ASSERT_EQ(campaign.size(), 3u) << output;
    for (const SPMissionFigures& f : campaign)
        ExpectWonWithHealthToSpare(f);
    // The silent car is the one the shop fits from what the campaign brought to mission 3.
    const std::string state = ShopState(output, 3);
    ASSERT_FALSE(state.empty()) << output;
    const std::vector<SPMissionFigures> silent =
        RunBalance("{hard = true, fire = false, first = 3, last = 3, state = " + state + "}", 80000, output);
    ASSERT_EQ(silent.size(), 1u) << output;
    EXPECT_EQ(silent[0].result, "lost");
    // The same car firing at hard: a figure (it should win now and then), not a condition.
    const std::vector<SPMissionFigures> firing =
        RunBalance("{hard = true, fire = true, first = 3, last = 3, state = " + state + "}", 80000, output);
    EXPECT_EQ(firing.size(), 1u) << output;
}

// KORSAVIA_BALANCE_PLAN plays one plan and prints its figures, for tuning: for example
// '{hard = true, fire = false, first = 3, last = 3, state = {money = 3000, car = {"mgun"}}}'.
TEST(BalanceRun, OnePlanOnRequest)
{
    const char* plan = std::getenv("KORSAVIA_BALANCE_PLAN");
    if (!plan)
        GTEST_SKIP() << "set KORSAVIA_BALANCE_PLAN to a plan to play it";
    std::string output;
    EXPECT_FALSE(RunBalance(plan, 200000, output).empty()) << output;
}

}   // namespace
