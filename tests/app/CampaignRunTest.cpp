// The whole campaign played through by the real program headless, as a player would: off-screen,
// null audio, a fixed frame delta so the game time does not depend on the machine's speed. A
// probe script beside "main" owns the title of a scratch copy of the game folder (ProbeGame.h).
// The first run: any key skips the intro, the menu's "New game", the briefing's "Go", mission 1
// driven (the car steers to each checkpoint shown and fires at the nearest enemy) and won, the
// shop where one affordable part is bought, a save to slot 1, Esc to the menu and "Exit". The
// second run: slot 1 loaded (the shop with the same car, money and mission), missions 2 and 3
// driven and won with the shop between them, the score table where the campaign's score ranks
// and takes a name, "Exit". A lost mission is retried from the result screen as a player would,
// at most three tries a mission. Along the way: each mission's checkpoints reported once and in
// order, the score counter growing with the kills and the display's score following it, the
// money earned in a mission and spent in the shop. Both runs end with code 0 and an empty
// object census. Per mission the game time, the lowest health, the kills and the retries are
// printed ("campaign:" lines), and each run's peak resident size.
//
// Under the sanitizers (several times slower) missions 2 and 3 are driven for a while and then
// completed by the mission's own "mission_complete" command: the same screens and files, a
// shorter run. KORSAVIA_SHOW_RUN prints the program's output.
#include "ProgramRun.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KORSAVIA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORSAVIA_SANITIZED 1
#endif
#endif

namespace {

#ifdef KORSAVIA_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The plan (PLAN = {run = 1 or 2, driven = {mission -> true: played to the end}}) is prepended
// by the test.
const char kCampaignProbe[] = R"LUA(
local points, kills = {}, 0
function heard.check_point(params) points[#points + 1] = params:match("^[^,]*") end
function heard.enemy_death() kills = kills + 1 end

-- Plays the mission of the briefing shown: at most three tries, each lost one retried from the
-- result screen (or from the pause, when a try runs past its game time). Answers whether won.
local TRY_SECONDS = 600
local function Play(number)
    State("mission " .. number)
    Click("go")
    Await("level", 2000)
    for try = 1, 3 do
        points, kills = {}, 0
        local start, count = clock, GetCheckPointsCount()
        local money, firstScore, score = GetMoney(), GetScore(), GetScore()
        local steady, shownScore = 0, firstScore
        local lowest, most, bombed = nil, 0, false
        local shot = false
        local complete = not PLAN.driven[number] and 8 or nil    -- seconds driven before the command
        local won = DriveToResult(function() return clock - start > (complete or TRY_SECONDS) end, function()
            local health, top = GetPlayerHealth()
            if health and top and health <= top then lowest, most = math.min(lowest or health, health), top end
            -- As a player would: the super weapon (when the car has one) once the car is hard pressed.
            if health and top and health < 0.4 * top and not bombed then
                bombed = true
                Key("super_weapon", true) Key("super_weapon", false)
                print(string.format("probe: super weapon at %.0f s with %.0f/%.0f", clock - start, health, top))
            end
            -- A score held for three frames has been on the display: the probe notes it.
            if GetScore() ~= score then score, steady = GetScore(), 0 else steady = steady + 1 end
            if steady == 3 and score ~= shownScore then
                shownScore = score
                print(string.format("probe: score %d held (%d kills)", score, kills))
            end
            if not shot and (kills >= 1 and onScreen or clock - start > 12) and GetCheckPointPosition() then
                shot = Shoot("campaign-level" .. number)
            end
        end)
        local commanded = current == "level" and complete ~= nil
        if commanded then
            SendCommandByName("main", "mission_complete", "")
            won = Await("win")
        end
        print(string.format("campaign: mission %d try %d %s time=%.0f lowest=%.0f/%.0f kills=%d score=%d..%d " ..
                            "earned=%d checkpoints=%s of %d%s", number, try, won and "won" or "lost", clock - start,
                            lowest or -1, most, kills, firstScore, GetScore(), GetMoney() - money,
                            table.concat(points, ","), count, commanded and " (completed by command)" or ""))
        io.stdout:flush()
        if won then return true end
        if current == "level" then Tap("menu") Await("pause") end   -- past its time: the pause retries
        if try < 3 then
            print(string.format("campaign: mission %d lost, retried", number))
            Click("retry")
            Await("level", 2000)
        end
    end
    return false
end

-- The shop's sections in its order, each with the car's slots its parts go into (GetCarInfo's).
local SECTIONS = {
    {GetWeaponNames, GetWeaponInfo, {1, 2, 3}}, {GetMineNames, GetMineInfo, {11}},
    {GetArmorNames, GetArmorInfo, {8}}, {GetEngineNames, GetEngineInfo, {7}},
    {GetBumperNames, GetBumperInfo, {6}}, {GetEquipmentNames, GetEquipmentInfo, {4, 5}},
    {GetSuperWeaponNames, GetSuperWeaponInfo, {}},
}
-- Buys the first part the money reaches that goes into an empty slot (or adds a super weapon's
-- charge), so nothing is sold back: turns the shop's pages to it and presses its row.
local function Buy()
    local car, page = {GetCarInfo()}, 0
    for _, section in ipairs(SECTIONS) do
        local count, keys = section[1]()
        local free = #section[3] == 0
        for _, slot in ipairs(section[3]) do free = free or (car[slot] or "") == "" end
        for i = 1, count do
            if (i - 1) % 8 == 0 then page = page + 1 end
            local _, price = section[2](keys[i])
            if free and price <= GetMoney() then
                for _ = 2, page do Click("category") end
                local before = GetMoney()
                Click("item" .. ((i - 1) % 8 + 1))
                print(string.format("probe: bought %s price=%d before=%d after=%d", keys[i], price, before, GetMoney()))
                return
            end
        end
    end
    print("probe: nothing to buy")
end

local function Leave()
    if current == "win" or current == "lose" then Click("menu") end
    if current == "pause" then Click("quit") end
    if current ~= "menu" then Tap("menu") end
    Await("menu")
    io.stdout:flush()
    Click("exit")
    while true do Frames(1) end
end

Frames(5)
SendCommandByName("main", "any_key", "")
Await("menu")
if PLAN.run == 1 then
    Click("start")
    Await("briefing")
    if not Play(1) then Leave() end
    State("won")
    Click("next")
    Await("shop")
    State("shop")
    Buy()
    Click("save")
    Await("saves")
    Click("slot1")
    State("saved")
    Tap("menu")                                  -- Esc: back to the shop
    Await("shop")
    Leave()
end

Click("load")
Await("saves")
Click("slot1")
Await("shop")
State("loaded")
for number = 2, 3 do
    Click("go")
    Await("briefing")
    if not Play(number) then Leave() end
    State("won")
    if number == 3 then Shoot("campaign-won") end
    Click("next")
    if number == 3 then break end
    Await("shop")
    State("shop")
    Buy()
end
Await("scores")
Frames(5)
Type("Probe\r")
Shoot("campaign-scores")
for line = 0, 11 do
    local name, score = GetScoreLine(line)
    if name == "Probe" then print(string.format("probe: table line %d %s %d", line + 1, name, score)) end
end
Click("back")
Leave()
)LUA";

struct SPTry
{
    int mission = 0, attempt = 0, time = 0, kills = 0, firstScore = 0, lastScore = 0, earned = 0, count = 0;
    bool won = false;
    std::string points;
};

// The "campaign: mission" lines of a run.
std::vector<SPTry> Tries(const std::string& output)
{
    static const std::regex line("campaign: mission (\\d+) try (\\d+) (won|lost) time=(\\d+) lowest=\\S+ kills=(\\d+) "
                                 "score=(\\d+)\\.\\.(\\d+) earned=(-?\\d+) checkpoints=(\\S*) of (\\d+)");
    std::vector<SPTry> tries;
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
        const std::smatch& m = *it;
        SPTry t;
        t.mission = std::stoi(m[1]);
        t.attempt = std::stoi(m[2]);
        t.won = m[3] == "won";
        t.time = std::stoi(m[4]);
        t.kills = std::stoi(m[5]);
        t.firstScore = std::stoi(m[6]);
        t.lastScore = std::stoi(m[7]);
        t.earned = std::stoi(m[8]);
        t.points = m[9];
        t.count = std::stoi(m[10]);
        tries.push_back(t);
    }
    return tries;
}

// Everything a run must show whatever it played: the screens reached, code 0 (RunKorsavia), the
// census empty, the peak size logged; the won tries' figures. Answers the run's output.
std::string RunCampaign(const CPTempDir& game, int run, int maxFrames)
{
    const char* driven = kSanitized ? "{true, false, false}" : "{true, true, true}";
    std::filesystem::remove(game.Path() + "/game.log");        // the log is appended to
    game.Write("Data/Scripts/probe.lua", std::string(kProbeCommon) + kProbeDrive + "local PLAN = {run = " +
                                             std::to_string(run) + ", driven = " + driven + "}\n" + kCampaignProbe);
    const std::string output =
        RunProbe(game.Path(), maxFrames, "KORSAVIA_LOG=game.log", "run " + std::to_string(run) + ": ");
    const std::string log = game.Read("game.log");
    bool census = false;
    for (const std::string& entry : AliveAtExit(log, census))
        ADD_FAILURE() << "run " << run << " alive at the end: " << entry;
    EXPECT_TRUE(census) << log.substr(0, 2000);
    EXPECT_NE(log.find("Fixed frame delta - "), std::string::npos);
    const size_t peak = log.find("Peak resident size - ");
    EXPECT_NE(peak, std::string::npos);
    if (peak != std::string::npos)
        std::printf("run %d: %s\n", run, log.substr(peak, log.find('\n', peak) - peak).c_str());
    for (size_t at = output.find("campaign: "); at != std::string::npos; at = output.find("campaign: ", at + 1))
        std::printf("%s\n", output.substr(at, output.find('\n', at) - at).c_str());
    return output;
}

// A mission's tries: won within three, each checkpoint once and in order in the won one, the
// score grown with its kills (a mission may pass without one) and the money with the score.
void ExpectMissionWon(const std::vector<SPTry>& tries, int mission)
{
    std::vector<SPTry> its;
    for (const SPTry& t : tries)
        if (t.mission == mission)
            its.push_back(t);
    ASSERT_FALSE(its.empty()) << "mission " << mission << " not played";
    ASSERT_LE(its.size(), 3u);
    const SPTry& last = its.back();
    ASSERT_TRUE(last.won) << "mission " << mission << " not won in " << its.size() << " tries";
    if (kSanitized && mission > 1)
        return;                                  // completed by command, not driven through
    std::string order;
    for (int i = 1; i <= last.count; ++i)
        order += (i > 1 ? "," : "") + std::to_string(i);
    EXPECT_GT(last.count, 0);
    EXPECT_EQ(last.points, order) << "mission " << mission;
    EXPECT_EQ(last.lastScore > last.firstScore, last.kills > 0) << "mission " << mission;
    EXPECT_GE(last.earned, last.lastScore - last.firstScore) << "mission " << mission;   // kills pay, checkpoints too
}

// The scores the probe saw held for three frames all reached the display.
void ExpectDisplayFollowsScore(const std::string& output)
{
    std::set<int> shown;
    static const std::regex display("gamemenu: score (\\d+)");
    for (std::sregex_iterator it(output.begin(), output.end(), display), end; it != end; ++it)
        shown.insert(std::stoi((*it)[1]));
    static const std::regex held("probe: score (\\d+) held");
    int checked = 0;
    for (std::sregex_iterator it(output.begin(), output.end(), held), end; it != end; ++it, ++checked)
        EXPECT_EQ(shown.count(std::stoi((*it)[1])), 1u) << (*it)[0];
    EXPECT_GT(checked, 0);
}

// "probe: bought <key> price=<p> before=<b> after=<a>": the price taken, nothing else. required:
// something must have been affordable (else "probe: nothing to buy" is accepted).
void ExpectBoughtForItsPrice(const std::string& output, bool required)
{
    std::smatch m;
    static const std::regex bought("probe: bought (\\w+) price=(\\d+) before=(\\d+) after=(\\d+)");
    if (!required && output.find("probe: nothing to buy") != std::string::npos)
        return;
    ASSERT_TRUE(std::regex_search(output, m, bought)) << output;
    EXPECT_GT(std::stoi(m[2]), 0);
    EXPECT_EQ(std::stoi(m[4]), std::stoi(m[3]) - std::stoi(m[2])) << m[0];
}

void KeepPicture(const CPTempDir& game, const std::string& shot)
{
    namespace fs = std::filesystem;
    const std::string made = game.Path() + "/Screenshots/" + shot + ".png";
    EXPECT_TRUE(fs::exists(made)) << made;
    if (fs::exists(made))
        fs::copy_file(made, TestPicturePath(shot), fs::copy_options::overwrite_existing);
}

TEST(CampaignRun, ThreeMissionsWithTheShopASaveARestartALoadAndTheScoreTable)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, std::string(), "campaign level"));
    std::filesystem::remove(game.Path() + "/Data/scores.dat");   // the run's own table, not the build's

    const std::string first = RunCampaign(game, 1, 40000);
    const std::vector<SPTry> firstTries = Tries(first);
    ExpectMissionWon(firstTries, 1);
    ExpectBoughtForItsPrice(first, true);         // mission 1's money buys something
    const std::string saved = ProbeText(first, "saved");
    ASSERT_FALSE(saved.empty()) << first;
    EXPECT_NE(saved.find("mission=2"), std::string::npos) << saved;
    // The money the shop showed is what the mission left.
    const std::string won = ProbeText(first, "won"), shop = ProbeText(first, "shop");
    EXPECT_EQ(won.substr(0, won.find(' ')), shop.substr(0, shop.find(' '))) << won << " / " << shop;
    EXPECT_NE(first.find("main: leaving the game"), std::string::npos);
    EXPECT_NE(first.find("win: next: the shop"), std::string::npos);
    KeepPicture(game, "campaign-level1");

    const std::string second = RunCampaign(game, 2, 150000);
    EXPECT_EQ(ProbeText(second, "loaded"), saved) << second;            // the car, the money, the mission
    const std::vector<SPTry> secondTries = Tries(second);
    ExpectMissionWon(secondTries, 2);
    ExpectMissionWon(secondTries, 3);
    ExpectBoughtForItsPrice(second, false);
    ExpectDisplayFollowsScore(first + second);
    // The campaign's score ranks first in a fresh table and takes the typed name.
    int score = -1, line = -1, named = -1, kept = -1, keptLine = -1;
    const size_t complete = second.find("main: campaign complete: score ");
    const size_t entered = second.find("scores: line ", complete);
    const size_t table = second.find("probe: table line ", complete);
    ASSERT_TRUE(complete != std::string::npos && entered != std::string::npos && table != std::string::npos) << second;
    EXPECT_EQ(std::sscanf(second.c_str() + complete, "main: campaign complete: score %d", &score), 1);
    EXPECT_EQ(std::sscanf(second.c_str() + entered, "scores: line %d: Probe %d", &line, &named), 2);
    EXPECT_EQ(std::sscanf(second.c_str() + table, "probe: table line %d Probe %d", &keptLine, &kept), 2);
    EXPECT_EQ(named, score);
    EXPECT_EQ(kept, score);
    EXPECT_EQ(keptLine, line);
    int kills = 0;
    for (const SPTry& t : firstTries)
        kills += t.won ? t.kills : 0;
    EXPECT_GE(kills, 1);                         // mission 1 is never won without a kill
    EXPECT_NE(second.find("main: leaving the game"), std::string::npos);
    EXPECT_NE(second.find("win: next: the score table"), std::string::npos);   // and the button says so
    if (!kSanitized) {
        KeepPicture(game, "campaign-level2");
        KeepPicture(game, "campaign-level3");
    }
    KeepPicture(game, "campaign-won");
    KeepPicture(game, "campaign-scores");
}

}   // namespace
