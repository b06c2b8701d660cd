// The real program while a mod holds most of the memory the scripts share: the probe (a script
// beside "main", ProbeGame.h) holds it with models it loads and lets go of them later. What the
// game could not make then (a screen, a level) must come whole once the memory is back, as in a
// run where nothing was held: never a screen kept empty, a level's screen with no level, or a
// level without some of its enemy types.
#include "ProgramRun.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The scripts' shared memory here: small enough for the probe to hold nearly all of it within its
// own cap, large enough for the campaign's scripts. The probe holds it in one step (so no other
// script runs while nothing is left), which takes longer than a step's second on a slow machine
// or under the sanitizers: its steps get a minute.
const char kShared[] = "KORSAVIA_SCRIPTS_MEMORY_MB=112 KORSAVIA_SCRIPT_STEP_MS=60000 KORSAVIA_LOG=game.log";

// Hold(spare) loads the jeep until memory is refused, then lets go of spare of them (some half
// a megabyte each); LetGo() lets go of all. Both in one step, so no other script runs while
// nothing is left.
const char kHolder[] = R"LUA(
local held = {}
local function Hold(spare)
    while true do
        local ok, model = pcall(LoadRenderObject, "jeep.rdf", 0)
        if not ok then break end
        held[#held + 1] = model
    end
    for i = 1, spare do Release(table.remove(held)) end
    print("probe: holding " .. #held .. " jeeps")
end
local function LetGo()
    for i = 1, #held do Release(held[i]) end
    held = {}
    collectgarbage()
end
)LUA";

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The menu after the intro, as a screenshot: its screen made while memory was held (refused,
// then made once it came back) or in a clean run. Then the menu's "start" must work.
std::string MenuShot(bool held)
{
    CPTempDir game;
    EXPECT_TRUE(MakeProbeGame(game, std::string(kHolder) + (held ? "Frames(5) Hold(2)\n" : "Frames(5)\n") + R"LUA(
SendCommandByName("main", "any_key", "")
Await("menu")
)LUA" + (held ? "Frames(100)\nLetGo()\n" : "") + R"LUA(
Frames(60)
Shoot("menu")
Click("start")
Await("briefing")
KillAllTasks()
while true do Frames(1) end
)LUA"));
    const std::string output = RunProbe(game.Path(), 2000, kShared);
    const std::string log = game.Read("game.log");
    const bool refused = log.find("Interface: \"menu\" ran out of memory while it was built; it is not made") != std::string::npos;
    EXPECT_EQ(refused, held) << TextEnd(log, 3000);
    const std::string shot = game.Path() + "/Screenshots/menu.png";
    std::filesystem::copy_file(shot, TestPicturePath(held ? "memory-held-menu" : "memory-held-menu-clean"),
                               std::filesystem::copy_options::overwrite_existing);
    return ReadBytes(shot);
}

// The menu, refused at the title while memory is held, is asked for again and comes up whole
// (the same picture as a clean run's menu) once the memory is back.
TEST(MemoryHeldRun, TheMenuRefusedAtTheTitleComesUpWholeOnceTheMemoryIsBack)
{
    const std::string clean = MenuShot(false);
    const std::string held = MenuShot(true);
    ASSERT_FALSE(clean.empty());
    EXPECT_TRUE(held == clean) << "the menu made after the refusal differs from a clean run's";
}

// Mission 1's level, refused while memory is held: the player meets the lose screen, which says
// the level could not be loaded, never the level's screen with no level; its retry, once the
// memory is back, plays the level with every enemy type.
TEST(MemoryHeldRun, ALevelRefusedIsToldAndItsRetryHasEveryEnemyType)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, std::string(kHolder) + R"LUA(
local TYPES = {"mute", "cybe", "tankjr", "scav", "anubis", "beast", "fat", "junkie", "gunmute", "pgirl", "oran",
               "shotgunner", "zombie", "snower", "boxer"}
ToBriefing()
Hold(24)
Click("go")
print("probe: after go " .. tostring(Await("lose")))
LetGo()
Frames(60)
Click("retry")
Await("level")
Frames(5)
local x, y = GetPlayerPosition()
local before = GetAICount()
for i, name in ipairs(TYPES) do AddEnemy(name, x + 40 + 4 * i, y + 40) end
print("probe: enemies added " .. GetAICount() - before)
Leave()
)LUA"));
    const std::string output = RunProbe(game.Path(), 4000, kShared);
    const std::string log = game.Read("game.log");
    EXPECT_NE(output.find("probe: after go true"), std::string::npos) << output;
    EXPECT_EQ(output.find("screen level\nprobe: screen lose"), std::string::npos) << "no level's screen first";
    EXPECT_NE(output.find("main: mission 1 cannot be loaded"), std::string::npos) << output;
    EXPECT_NE(output.find("lose: the level cannot be loaded"), std::string::npos) << output;
    EXPECT_NE(log.find("LEVEL: level1 ran out of memory while it loaded; there is no level"), std::string::npos)
        << TextEnd(log, 3000);
    EXPECT_EQ(ProbeText(output, "enemies added"), "15") << output;
    EXPECT_EQ(log.find("there is no enemy type"), std::string::npos);
}

}   // namespace
