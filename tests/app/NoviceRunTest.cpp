// The campaign played as a newcomer plays it, in the real program headless: a probe that
// presses the keys and moves the mouse through the window system's event queue (PressKey,
// MoveMouse), so they take the way a person's do. (The menus and the briefing it passes by
// commands to their scripts; a later mission's car is the shop's automatic choice.) It does not
// look at the picture's pixels: it asks the game by script functions and learns more than a
// person sees. The gate and the car are their places in the world projected onto the screen
// (GetCheckPointPosition, GetPlayerPosition, GetScreenPosition), with no test whether a house,
// the fog curtain or a panel of the display hides them; off the screen, the display's checkpoint
// arrow while it is lit. The enemies are every living one whose place projects onto the screen
// (GetEnemiesOnScreen), hidden or not. Whether the car moves is its speed over the ground
// (GetPlayerSpeed); a gate missed is decided from the places in the world (near the gate's centre
// and away again while it is shown: the display's rule for its "missed" banner, which the probe
// does not read); the health is the car's number (GetPlayerHealth); the cursor its position.
// It acts on what it learnt a reaction time ago (0.25 to 0.4 s for the keys, 0.2 to 0.3 s for
// the hand on the mouse), steers at full lock or not at all, sees a turn coming round but lets go
// of the key a little late (a press lasts at least a moment, longer for a larger turn), lets go
// of the throttle when the car will not come round within a second or near a gate that is not
// straight ahead, stands 2 to 4 s at each gate passed or missed, backs off when it finds itself
// going round a gate, after running into something and now and then to look round, and aims by
// moving the cursor toward the enemy it keeps to (else the largest in view) with up to 20 pixels
// of error either way at 1024 x 768: no more than the gun's pick slack (jeep.lua), so the error
// alone never turns the gun off the enemy the hand aims for (the lag behind a running one can).
// The fire key is held while the cursor is near an enemy. Each run is seeded: the seed draws its
// reaction times, errors and pauses. The game clock advances by a fixed 0.05 s a frame
// (kProgramFrameDelta).
//
// Per run it prints "novice: mission M mode seed S result armour=a/max time=t kills=k
// misses=m stops=s": the result, the car's health at the end, the game time, the enemies it
// killed, the gates it drove past beside a post, the times it stopped against an obstacle.
//
// In every run: a car left standing at the start of mission 1 at normal lives a minute, and a
// few seeds of mission 1 at normal are played. KORSAVIA_NOVICE=1 plays all 20 seeds of missions
// 1 to 3 at normal and at hard (docs/playing.md, "A newcomer's campaign") and judges the normal
// game: mission 1 won in 16 of 20, missions 2 and 3 in 12 of 20. KORSAVIA_SHOW_RUN prints the
// program's output.
#include "ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {


// The newcomer's play (after kProbeCommon; PLAN = {mission, hard, seed, state} before it).
const char kNoviceProbe[] = R"LUA(
local W, H = 1024, 768
local rng = (PLAN.seed * 7919 + 104729) % 2147483648
local function Random()
    rng = (rng * 1103515245 + 12345) % 2147483648
    return rng / 2147483648
end
local function Between(a, b) return a + (b - a) * Random() end

-- The keys as the keyboard presses them; each change once.
local keys = {}
local function Press(key, down)
    if (keys[key] or false) ~= down then PressKey(key, down) keys[key] = down end
end
local function LetGo() for key in pairs(keys) do Press(key, false) end end

-- What the probe learnt, frame by frame for the last second and a half: the gate and the car
-- where the camera shows their places (pixels; nothing in front of them is asked about), the
-- arrow's turn (lit now, or lit within half a second), the enemies whose places project onto the
-- screen {x, y, size in pixels}, hidden or not, and whether the car moves (its speed).
local seen = {}
local arrow, arrowAt = nil, -1
local function Look()
    local o = {t = clock, enemies = {}}
    local cx, cy, cz = GetCheckPointPosition()
    if cx then
        local sx, sy = GetScreenPosition(cx, cy, cz)
        if sx and sx >= 0 and sx <= 1 and sy >= 0 and sy <= 1 then o.gate = {sx * W, sy * H} end
    end
    local lit = GetCheckpointArrow()
    if lit then arrow, arrowAt = lit, clock end
    if clock - arrowAt < 0.5 then o.arrow = arrow end
    local px, py = GetPlayerPosition()
    local sx, sy = GetScreenPosition(px, py, 0.5)
    if sx then o.car = {sx * W, sy * H} end
    local list = GetEnemiesOnScreen()
    for i = 1, #list, 4 do o.enemies[#o.enemies + 1] = {list[i + 1] * W, list[i + 2] * H, list[i + 3] * H} end
    o.moving = GetPlayerSpeed() > 0.6
    seen[#seen + 1] = o
    while #seen > 2 and seen[2].t <= clock - 1.5 do table.remove(seen, 1) end
end
-- The picture of `lag` seconds ago.
local function Recall(lag)
    local best = seen[1]
    for i = 2, #seen do
        if seen[i].t > clock - lag then break end
        best = seen[i]
    end
    return best
end

-- Where the checkpoint lies on the screen from the car: 0 ahead (up), positive to the right.
local function Bearing(o)
    if o.gate and o.car then return math.atan2(o.gate[1] - o.car[1], o.car[2] - o.gate[2]) end
    return o.arrow
end

-- Driving. mode: "drive" (W and the turn), "brake" (S until the car stands), "stand", "back"
-- (S and a turn away). A turn once pressed is held at least a moment, and the hands are late
-- to let go: the car oversteers.
local mode, modeFor, modeSince, after = "stand", Between(0.5, 1.5), 0, "drive"
local turn, turnUntil, decideAt = 0, 0, 0
local lookIn = Between(20, 40)
local stillFor, lastTurn, besideSince = 0, 1, nil
local stops, misses, passed = 0, 0, 0
local function Enter(m, seconds, next)
    mode, modeFor, modeSince, after = m, seconds, clock, next or "drive"
end
heard.check_point = function()
    passed = passed + 1
    Enter("brake", 0.8, "stand")
end
local wideSince, lifting = nil, false
local function Decide()
    local lag = Between(0.25, 0.4)
    local o, before = Recall(lag), Recall(lag + 0.2)
    local b = o and Bearing(o)
    if not b then return end
    -- The eye sees the bearing swing and lets go a little early, not early enough: it oversteers.
    local b0 = before and before.t < o.t and Bearing(before)
    if b0 and math.abs(b - b0) < 1 then b = b + (b - b0) / (o.t - before.t) * Between(0.1, 0.25) end
    -- The car does not come round: off the throttle to turn tighter, on again once it points near.
    if math.abs(b) > 0.6 then wideSince = wideSince or clock else wideSince = nil end
    if wideSince and clock - wideSince > 1.0 then lifting = true elseif math.abs(b) < 0.4 then lifting = false end
    -- Near the gate, off the throttle unless it lies straight ahead: it is narrow.
    local close = o.gate and o.car and (o.gate[1] - o.car[1]) ^ 2 + (o.gate[2] - o.car[2]) ^ 2 < 220 ^ 2
    if close and math.abs(b) > 0.25 then lifting = true end
    -- In line: the gate within a few pixels of the car's nose on the screen, else the arrow near up.
    local inLine = math.abs(b) < 0.15
    if o.gate and o.car then inLine = math.abs(o.gate[1] - o.car[1]) < 10 end
    local want = inLine and 0 or (b > 0 and 1 or -1)
    if want == turn or (want == 0 and clock < turnUntil) then return end
    turn = want
    -- A press lasts a moment, longer for a larger turn: a tap to correct, a long press to come round.
    if want ~= 0 then turnUntil, lastTurn = clock + math.min(0.45, math.abs(b) * Between(0.3, 0.5)), want end
end
local function Drive(dt)
    modeFor = modeFor - dt
    local now = Recall(0.3)
    if mode == "brake" then
        Press("W", false) Press("A", false) Press("D", false)
        Press("S", now and now.moving and modeFor > 0)
        if not (now and now.moving) or modeFor <= 0 then
            Press("S", false)
            Enter("stand", Between(2, 4))
        end
        return
    elseif mode == "stand" then
        Press("W", false) Press("S", false) Press("A", false) Press("D", false)
        if modeFor <= 0 then Enter(after, after == "back" and Between(1, 1.5) or 0) end
        return
    elseif mode == "back" then
        Press("W", false) Press("S", true)
        Press("A", lastTurn > 0) Press("D", lastTurn < 0)   -- the tail swings to the other side
        if modeFor <= 0 then Press("S", false) Enter("drive", 0) end
        return
    end
    -- drive
    if clock >= decideAt then Decide() decideAt = clock + Between(0.1, 0.2) end
    Press("S", false) Press("W", not lifting or not (now and now.moving))
    Press("A", turn < 0) Press("D", turn > 0)
    lookIn = lookIn - dt
    if lookIn <= 0 then
        lookIn = Between(20, 40)
        Enter("brake", 0.8, "stand")
        return
    end
    -- Going round and round a gate that stays beside it: back off with the lock the other way,
    -- which swings the nose toward the gate.
    local o = Recall(0.3)
    local b = o and o.gate and Bearing(o)
    if b and math.abs(b) > 1.2 then besideSince = besideSince or clock else besideSince = nil end
    if besideSince and clock - besideSince > 4 then
        besideSince, lastTurn = nil, b > 0 and 1 or -1
        Enter("back", Between(1, 1.5))
        return
    end
    -- Held against something: the car has not moved for a moment while W is down.
    if keys.W and now and not now.moving and clock - modeSince > 1.5 then stillFor = stillFor + dt else stillFor = 0 end
    if stillFor > 0.5 then
        stops, stillFor = stops + 1, 0
        Enter("stand", Between(2, 4), "back")
    end
end

-- Aiming: the hand moves the cursor toward the enemy it saw a moment ago, nearest first (the
-- largest in view), keeping to one while it stays in view; the aim is off by up to 20 pixels
-- either way, drawn anew every half second or so; the fire key is held while the cursor is near
-- an enemy it sees.
local handLag = Between(0.2, 0.3)
local errX, errY, errUntil = 0, 0, 0
local aimed = nil
local function Aim(dt)
    local o = Recall(handLag)
    local cx, cy = GetCursorPosition()
    if not (o and cx) then return end
    local target = nil
    for _, e in ipairs(o.enemies) do
        local keep = aimed and (e[1] - aimed[1]) ^ 2 + (e[2] - aimed[2]) ^ 2 < 60 ^ 2
        if keep then target = e break end
        if not target or e[3] > target[3] then target = e end
    end
    aimed = target
    local near = false
    for _, e in ipairs(o.enemies) do
        if (e[1] - cx) ^ 2 + (e[2] - cy) ^ 2 < (25 + e[3] * 0.5) ^ 2 then near = true end
    end
    Press("LCtrl", near)
    if not target then return end
    if clock >= errUntil then errX, errY, errUntil = Between(-20, 20), Between(-20, 20), clock + Between(0.3, 0.7) end
    local f = math.min(1, dt / 0.1)
    local mx, my = (target[1] + errX - cx) * f, (target[2] + errY - cy) * f
    mx = mx >= 0 and math.floor(mx + 0.5) or -math.floor(-mx + 0.5)
    my = my >= 0 and math.floor(my + 0.5) or -math.floor(-my + 0.5)
    if mx ~= 0 or my ~= 0 then MoveMouse(mx, my) end
end

-- The gates driven past beside a post (near the gate and away again while it is still shown,
-- decided from the places in the world by the rule the display's "missed" banner follows; the
-- newcomer stops to look), and for the report the kills (score rises) and the health.
local gateX, gateY, atGate = nil, nil, false
local score, kills = GetScore(), 0
local function Count()
    local cx, cy = GetCheckPointPosition()
    local px, py = GetPlayerPosition()
    if cx ~= gateX or cy ~= gateY then gateX, gateY, atGate = cx, cy, false end
    if cx then
        local near = (cx - px) ^ 2 + (cy - py) ^ 2 < 8 ^ 2
        if atGate and not near then                      -- the display says so: stop and look
            misses = misses + 1
            if mode == "drive" then Enter("brake", 0.8, "stand") end
        end
        atGate = near
    end
    local now = GetScore()
    if now > score then kills = kills + 1 end
    score = now
end

-- The steady hand of a parked car: the cursor `beside` pixels to the right of the middle of the
-- largest enemy in view as it is now, the fire key held while there is one.
local function Beside(beside)
    local o, target = seen[#seen], nil
    for _, e in ipairs(o.enemies) do if not target or e[3] > target[3] then target = e end end
    Press("LCtrl", target ~= nil)
    local cx, cy = GetCursorPosition()
    if target and cx then MoveMouse(math.floor(target[1] + beside - cx + 0.5), math.floor(target[2] - cy + 0.5)) end
end

ToBriefing(PLAN.hard)
if PLAN.mission > 1 then FitFor(PLAN.mission, PLAN.state) end
Click("go")
Await("level")
score, kills = GetScore(), 0
local start, health, most = clock, 0, 0
Frames(1e6, function()
    if current ~= "level" then return true end
    local dt = GetDeltaTime()
    Look()
    if PLAN.stand then
        if PLAN.beside then Beside(PLAN.beside) Count() end
        health, most = GetPlayerHealth()
        return health <= 0 or clock - start >= PLAN.stand
    end
    Drive(dt)
    Aim(dt)
    Count()
    health, most = GetPlayerHealth()
    if PLAN.trace and math.floor(clock * 2) ~= math.floor((clock - dt) * 2) then
        local o, cx, cy = seen[#seen], GetCursorPosition()
        local b = Bearing(o)
        print(string.format("trace t=%.1f mode=%s turn=%d bearing=%s gate=%s arrow=%s enemies=%d cursor=%d,%d fire=%s health=%.0f passed=%d kills=%d",
            clock - start, mode, turn, b and string.format("%.2f", b) or "-", o.gate and string.format("%.0f,%.0f", o.gate[1], o.gate[2]) or "-",
            o.arrow and string.format("%.2f", o.arrow) or "-", #o.enemies, cx or -1, cy or -1, tostring(keys.LCtrl), health or -1, passed, kills))
    end
    return false
end)
LetGo()
if current == "level" and health and health <= 0 then Await("lose", 400) end
local result = current == "win" and "won" or (current == "lose" and "lost" or "unfinished")
print(string.format("novice: mission %d %s seed %d %s armour=%.0f/%.0f time=%.1f kills=%d misses=%d stops=%d",
                    PLAN.mission, PLAN.hard and "hard" or "normal", PLAN.seed, result, health or 0, most or 0,
                    clock - start, kills, misses, stops))
io.stdout:flush()
if current == "win" and PLAN.mission < 3 then              -- what the shop starts from next
    print(string.format("novice: shop %d state %s", PLAN.mission + 1, ShopState()))
end
if current == "level" then Leave() end
Quit()
)LUA";

// A run's limits: the program's frames and the wall time after which it counts as hung (a
// newcomer's mission at normal may take several minutes of game time, and three programs share
// the machine: each takes up to three and a half minutes on the shared build machine under load).
constexpr int kMaxFrames = 40000;
constexpr int kWallSeconds = 2 * kHungAfterSeconds;

// The car and money the shop starts from before missions 2 and 3, as the newcomer's own runs of
// the missions before bring them (docs/playing.md).
const char* const kShopState[] = {
    "",
    "",
    "{money = 3310, car = {\"mgun\", \"lgun\", \"\", \"laser\", \"regeneration\", \"bamper1\", \"engine1\", \"armor1\", \"\", 0, \"mine_contact\"}}",
    "{money = 3940, car = {\"mgun\", \"lgun2x\", \"\", \"laser\", \"\", \"bamper1\", \"engine2\", \"armor2\", \"\", 0, \"mine_contact\"}}",
};

struct SPNoviceRun
{
    int mission = 0, seed = 0;
    bool hard = false;
    int stand = 0;                               // seconds parked (0: the newcomer drives)
    int beside = 0;                              // parked: pixels beside an enemy the cursor stays
    std::string result;                          // "won", "lost", "unfinished"; empty: no line
    int armour = 0, maxArmour = 0, kills = 0, misses = 0, stops = 0;
    float time = 0.0f;
    std::string output;
};

// KORSAVIA_NOVICE_TRACE set prints what the probe saw and did twice a game second.
std::string Trace() { return std::getenv("KORSAVIA_NOVICE_TRACE") ? "true" : "false"; }

std::string Plan(const SPNoviceRun& run)
{
    return "{mission = " + std::to_string(run.mission) + ", hard = " + (run.hard ? "true" : "false") +
           ", seed = " + std::to_string(run.seed) + ", stand = " + (run.stand ? std::to_string(run.stand) : "false") +
           ", beside = " + (run.beside ? std::to_string(run.beside) : "false") +
           ", state = " + (run.mission > 1 ? kShopState[run.mission] : "nil") + ", trace = " + Trace() + "}";
}

// Reads the run's line from its output.
void ReadLine(SPNoviceRun& run)
{
    const size_t at = run.output.find("novice: mission ");
    if (at == std::string::npos)
        return;
    char mode[16] = {}, result[16] = {};
    if (std::sscanf(run.output.c_str() + at,
                    "novice: mission %d %15s seed %d %15s armour=%d/%d time=%f kills=%d misses=%d stops=%d",
                    &run.mission, mode, &run.seed, result, &run.armour, &run.maxArmour, &run.time, &run.kills,
                    &run.misses, &run.stops) == 10)
        run.result = result;
}

// Plays the runs, three at a time, each a program of its own in its own game folder, and
// prints their lines. The folders are made and removed here, in order (a folder's life sets
// and restores the working directory); only the programs run side by side.
void PlayAll(std::vector<SPNoviceRun>& runs)
{
    for (size_t first = 0; first < runs.size(); first += 3) {
        const size_t end = std::min(runs.size(), first + 3);
        std::vector<std::unique_ptr<CPTempDir>> games;
        std::vector<std::future<void>> playing;
        for (size_t i = first; i < end; ++i) {
            games.push_back(std::make_unique<CPTempDir>());
            if (!MakeProbeGame(*games.back(), std::string("local PLAN = ") + Plan(runs[i]) + "\n" + kNoviceProbe,
                               "campaign level"))
                continue;
            const std::string folder = games.back()->Path();
            playing.push_back(std::async(std::launch::async, [&run = runs[i], folder] {
                int exitCode = -1;
                run.output = RunProgram(folder, kMaxFrames, "", true, exitCode, kWallSeconds);
            }));
        }
        for (std::future<void>& one : playing)
            one.get();
        while (!games.empty())
            games.pop_back();
    }
    for (SPNoviceRun& run : runs) {
        ReadLine(run);
        ShowRun(run.output);
        EXPECT_FALSE(run.result.empty()) << TextEnd(run.output, 6000);
        for (size_t at = run.output.find("novice: "); at != std::string::npos; at = run.output.find("novice: ", at + 1))
            std::printf("%s\n", run.output.substr(at, run.output.find('\n', at) - at).c_str());
    }
}

std::vector<SPNoviceRun> Runs(int mission, bool hard, int seeds)
{
    std::vector<SPNoviceRun> runs(static_cast<size_t>(seeds));
    for (int s = 0; s < seeds; ++s) {
        runs[s].mission = mission;
        runs[s].hard = hard;
        runs[s].seed = s + 1;
    }
    return runs;
}

int Wins(const std::vector<SPNoviceRun>& runs)
{
    int wins = 0;
    for (const SPNoviceRun& run : runs)
        wins += run.result == "won";
    return wins;
}

// One row of the report: wins, and the ranges of armour left, time, kills, misses and stops.
void PrintSummary(const std::vector<SPNoviceRun>& runs)
{
    if (runs.empty())
        return;
    std::map<std::string, std::pair<float, float>> range;
    auto add = [&range](const char* name, float v) {
        auto it = range.find(name);
        if (it == range.end())
            range[name] = {v, v};
        else
            it->second = {std::min(it->second.first, v), std::max(it->second.second, v)};
    };
    for (const SPNoviceRun& run : runs) {
        if (run.result == "won") {
            add("armour", float(run.armour));
            add("time", run.time);
        }
        add("kills", float(run.kills));
        add("misses", float(run.misses));
        add("stops", float(run.stops));
    }
    std::printf("novice summary: mission %d %s won %d of %zu", runs[0].mission, runs[0].hard ? "hard" : "normal",
                Wins(runs), runs.size());
    for (const char* name : {"armour", "time", "kills", "misses", "stops"}) {
        const auto it = range.find(name);
        if (it != range.end())
            std::printf(" %s=%.0f-%.0f", name, it->second.first, it->second.second);
    }
    std::printf("\n");
}

TEST(NoviceRun, ACarStandingAtTheStartOfMissionOneLivesAMinute)
{
    std::vector<SPNoviceRun> runs = Runs(1, false, 1);
    runs[0].stand = 60;
    PlayAll(runs);
    ASSERT_FALSE(runs[0].result.empty());
    EXPECT_GE(runs[0].time, 60.0f);
    EXPECT_GT(runs[0].armour, 0);
}

// The cursor held a little beside a running enemy, off its body as drawn, aims the gun at it:
// the gun shoots level at its mount's height over the ground, over most enemies, unless it
// aims at one.
TEST(NoviceRun, TheGunMeetsTheEnemyTheCursorIsBeside)
{
    std::vector<SPNoviceRun> runs = Runs(1, false, 1);
    runs[0].stand = 30;
    runs[0].beside = 15;
    PlayAll(runs);
    ASSERT_FALSE(runs[0].result.empty());
    EXPECT_GE(runs[0].kills, 3);
}

TEST(NoviceRun, TheNewcomerWinsMissionOneAtNormal)
{
    std::vector<SPNoviceRun> runs = Runs(1, false, 3);
    PlayAll(runs);
    PrintSummary(runs);
    EXPECT_GE(Wins(runs), 2);
}

// KORSAVIA_NOVICE=1 plays 20 seeds of every mission at normal and at hard and judges the normal
// game; KORSAVIA_NOVICE="<mission> <normal|hard> <seeds>" plays that part alone and prints it, for
// tuning.
TEST(NoviceRun, TheWholeReportOnRequest)
{
    const char* request = std::getenv("KORSAVIA_NOVICE");
    if (!request)
        GTEST_SKIP() << "set KORSAVIA_NOVICE=1 to play 20 seeds of every mission at normal and hard";
    int mission = 0, seeds = 0;
    char mode[16] = {};
    if (std::sscanf(request, "%d %15s %d", &mission, mode, &seeds) == 3) {
        std::vector<SPNoviceRun> runs = Runs(mission, std::string(mode) == "hard", seeds);
        PlayAll(runs);
        PrintSummary(runs);
        return;
    }
    const int needed[] = {0, 16, 12, 12};
    for (bool hard : {false, true})
        for (mission = 1; mission <= 3; ++mission) {
            std::vector<SPNoviceRun> runs = Runs(mission, hard, 20);
            PlayAll(runs);
            PrintSummary(runs);
            if (!hard) {
                EXPECT_GE(Wins(runs), needed[mission]) << "mission " << mission;
            }
        }
}

}   // namespace
