// Every action of the shipped Actions.cfg acts in the game: the real program in this process,
// played from the keyboard (KeyboardRun.h), each action's key pressed where a player uses it (the
// menu keys on the main menu, the car's and the pause's in mission 1) and what it did read from
// the game: the screen shown, and the car's controls, triggers, weapon and super weapons. The
// keys come from the file, so a binding that reaches no script, or an action that no script
// answers, fails here; so does an action this test does not know.
#include "KeyboardRun.h"
#include "ProbeGame.h"

#include "gamedata/PGameData.h"
#include "support/GameSourceFile.h"
#include "world/level/PLevel.h"
#include "world/player/PPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kMaxPasses = 3000;                 // the window closes after these at the latest

// After kProbeCommon, kProbeKeys and the table keyOf (action -> key name): each action's key held
// for two frames between a mark "<action>:before" and a mark "<action>" while it is still down.
// The menu's Tab is seen by the Enter after it: its mark comes after both.
const char kProbe[] = R"LUA(
local function Press(action)
    Mark(action .. ":before")
    Hold(keyOf[action])
    Frames(2)
    Mark(action)
    Hold()
    Frames(2)
end
local function Tap(key) Hold(key) Frames(2) Hold() Frames(2) end

Frames(5)
SendCommandByName("main", "any_key", "")
Await("menu")
Mark("menu_next:before")
Tap(keyOf.menu_next)                             -- the highlight from "start" to "load"
Tap(keyOf.menu_select)
Mark("menu_next")
Await("saves")
Click("back")
Await("menu")
Press("menu_select")                             -- "start"
Await("briefing")
-- Three weapons, a mine and three super weapons, so that every car key has something to do.
SetCarInfo("lgun", "mgun", "shotgun", "laser", "", "bamper1", "engine1", "armor1", "smart", 3, "mine_contact")
Click("go")
Await("level")
Frames(10)
for _, action in ipairs({"forward", "back", "turn_left", "turn_right", "fire", "drop_mine", "super_weapon",
                         "next_weapon", "prev_weapon", "weapon_3", "weapon_2", "weapon_1", "menu"}) do
    Press(action)
    Frames(4)
end
Await("pause")
Click("resume")
Await("level")
Press("pause")
Await("pause")
Click("quit")
Await("menu")
Click("exit")
while true do Frames(1) end
)LUA";

// What the game showed at a mark.
struct SPSeen {
    std::string screen;
    bool  car = false;                           // a level's car exists
    float throttle = 0.0f, steering = 0.0f;
    bool  firing = false, mining = false;        // the weapon's and the mine's triggers
    int   slot = -1;                             // the weapon slot chosen
    int   superWeapons = -1;                     // super weapons left
};

SPSeen Look(const std::string& screen)
{
    SPSeen seen;
    seen.screen = screen;
    const CPLevel* level = CPLevel::GetInstance();
    const CPPlayer* car = level ? level->GetPlayer().Get() : nullptr;
    if (car) {
        seen.car = true;
        seen.throttle = car->GetThrottle();
        seen.steering = car->GetSteering();
        seen.firing = car->Weapons().IsWeaponTriggered();
        seen.mining = car->IsMineTriggered();
        seen.slot = car->GetCurrentSlot();
    }
    if (const CPGameData* data = CPGameData::GetInstance())
        seen.superWeapons = data->GetRealCarSettings().superWeaponCount;
    return seen;
}

using Effect = std::function<bool(const SPSeen& before, const SPSeen& after)>;

bool Screens(const SPSeen& before, const SPSeen& after, const char* from, const char* to)
{
    return before.screen == from && after.screen == to;
}

// The action and what it does where the probe presses it.
const struct {
    const char* action;
    const char* effect;
    Effect      acts;
} kEffects[] = {
    {"forward", "the car's throttle forward", [](auto&, auto& a) { return a.car && a.throttle > 0.0f; }},
    {"back", "the car's throttle backward", [](auto&, auto& a) { return a.car && a.throttle < 0.0f; }},
    // A positive steering angle turns the car toward its left.
    {"turn_left", "the car steers left", [](auto&, auto& a) { return a.car && a.steering > 0.0f; }},
    {"turn_right", "the car steers right", [](auto&, auto& a) { return a.car && a.steering < 0.0f; }},
    {"fire", "the gun's trigger held", [](auto& b, auto& a) { return !b.firing && a.firing; }},
    {"drop_mine", "the mine's trigger held", [](auto& b, auto& a) { return !b.mining && a.mining; }},
    {"super_weapon", "a super weapon spent",
     [](auto& b, auto& a) { return b.superWeapons > 0 && a.superWeapons == b.superWeapons - 1; }},
    {"next_weapon", "slot 1 -> 2", [](auto& b, auto& a) { return b.slot == 0 && a.slot == 1; }},
    {"prev_weapon", "slot 2 -> 1", [](auto& b, auto& a) { return b.slot == 1 && a.slot == 0; }},
    {"weapon_3", "slot 1 -> 3", [](auto& b, auto& a) { return b.slot == 0 && a.slot == 2; }},
    {"weapon_2", "slot 3 -> 2", [](auto& b, auto& a) { return b.slot == 2 && a.slot == 1; }},
    {"weapon_1", "slot 2 -> 1", [](auto& b, auto& a) { return b.slot == 1 && a.slot == 0; }},
    {"menu", "the mission paused", [](auto& b, auto& a) { return Screens(b, a, "level", "pause"); }},
    {"pause", "the mission paused", [](auto& b, auto& a) { return Screens(b, a, "level", "pause"); }},
    {"menu_select", "the menu's first button pressed: the briefing",
     [](auto& b, auto& a) { return Screens(b, a, "menu", "briefing"); }},
    {"menu_next", "then Enter presses the menu's second button: the saved games",
     [](auto& b, auto& a) { return Screens(b, a, "menu", "saves"); }},
};

// The shipped bindings: action -> key name, in the file's order.
std::vector<std::pair<std::string, std::string>> ShippedBindings()
{
    std::vector<std::pair<std::string, std::string>> bindings;
    std::istringstream lines(ReadGameFile("Actions.cfg"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find(';'), second = line.find(';', first + 1);
        if (first != std::string::npos && second != std::string::npos)
            bindings.emplace_back(line.substr(0, first), line.substr(second + 1));
    }
    return bindings;
}

}   // namespace

TEST(ActionRun, EveryShippedActionActsInTheGame)
{
    const auto bindings = ShippedBindings();
    ASSERT_FALSE(bindings.empty());
    std::string keyOf = "local keyOf = {\n";
    for (const auto& [action, key] : bindings)
        keyOf += "    " + action + " = \"" + key + "\",\n";
    keyOf += "}\n";

    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, std::string(kProbeKeys) + keyOf + kProbe));
    CPKeyboardRun run;
    if (!run.CanRun())
        GTEST_SKIP() << "no off-screen window on this machine";
    std::map<std::string, SPSeen> seen;
    int status = -1, passes = 0;
    const std::string output =
        run.Run(kMaxPasses, [&](const std::string& mark, const std::string& screen) { seen[mark] = Look(screen); },
                status, passes);
    EXPECT_EQ(status, 0) << output;
    for (const std::string& line : FailedAwaits(output))
        ADD_FAILURE() << line;
    EXPECT_LT(passes, kMaxPasses) << "the probe left the game itself";

    for (const auto& [action, key] : bindings) {
        SCOPED_TRACE(action + " (" + key + ")");
        const auto* known = std::find_if(std::begin(kEffects), std::end(kEffects),
                                         [&](const auto& e) { return action == e.action; });
        if (known == std::end(kEffects)) {
            ADD_FAILURE() << "an action of the shipped bindings that this test does not know";
            continue;
        }
        const auto before = seen.find(action + ":before"), after = seen.find(action);
        if (before == seen.end() || after == seen.end()) {
            ADD_FAILURE() << "never pressed";
            continue;
        }
        EXPECT_TRUE(known->acts(before->second, after->second))
            << "expected: " << known->effect << "; seen on \"" << after->second.screen << "\": throttle "
            << after->second.throttle << ", steering " << after->second.steering << ", slot "
            << before->second.slot << " -> " << after->second.slot << ", super weapons "
            << before->second.superWeapons << " -> " << after->second.superWeapons;
    }
    for (const auto& effect : kEffects)
        EXPECT_TRUE(std::any_of(bindings.begin(), bindings.end(), [&](const auto& b) { return b.first == effect.action; }))
            << effect.action << " is bound in the shipped Actions.cfg";
}
