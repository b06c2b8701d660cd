// The real program loading a level at every bound of its file.
#include "ProbeGame.h"
#include "ProgramRun.h"

#include "PLevelSource.h"
#include "PLevelWriter.h"
#include "world/level/PParkingGrid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A level at every bound of its file (the widest extent, 500 x 500, and records' objects up to
// the bound of their nodes and vertices, here mission 1's level with jeeps and ground meshes
// added until a record is left out) loads under the default memory caps in the game's "main",
// which holds its screens, and loads again when the mission is retried, while the first
// attempt's objects still wait for the sweep.
TEST(Program, ALevelAtEveryBoundOfItsFileLoadsUnderTheDefaultCapsAlsoOnARetry)
{
    const char kProbe[] = R"LUA(
local function Car(what)                        -- the car near mission 1's start: a level runs
    local x, y = GetPlayerPosition()
    print(string.format("probe: %s %s", what, tostring(math.abs(x + 95) < 5 and math.abs(y + 95) < 5)))
end
ToLevel()
Car("first")
Restart()
Car("retried")
Leave()
)LUA";
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, kProbe));
    std::ifstream in(std::string(KORSAVIA_SOURCE_DIR) + "/tools/leveltool/levels/level1.level");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SPLevelSource level;
    std::string error;
    ASSERT_TRUE(CPLevelSource::Parse(text, level, error)) << error;
    level.width = level.depth = CPParkingGrid::kMaxExtent;
    for (int i = 0; i < 12; ++i)                 // 72 nodes and 2,226 vertices each
        level.Add("jeep", -200.0f + 10.0f * float(i), 200.0f, 1.0f);
    for (int i = 0; i < 40; ++i)                 // 2 nodes and 1,681 vertices each
        level.Add("ground", -200.0f + 10.0f * float(i), -200.0f, 0.0f);
    std::filesystem::remove(game.Path() + "/Data/Levels");
    LinkBuiltEntries(game, "Data/Levels");
    std::filesystem::remove(game.Path() + "/Data/Levels/level1.lvl");
    const std::vector<uint8_t> bytes = CPLevelWriter::Bytes(level);
    game.Write("Data/Levels/level1.lvl", std::string(bytes.begin(), bytes.end()));

    const std::string output = RunProbe(game.Path(), 3000, "KORSAVIA_LOG=game.log");
    EXPECT_EQ(ProbeText(output, "first"), "true");
    EXPECT_EQ(ProbeText(output, "retried"), "true");
    const std::string log = game.Read("game.log");
    EXPECT_NE(log.find("its objects would hold more than"), std::string::npos) << "the records reached their bound";
    for (const char* failure : {"ran out of memory", "Ошибка"})
        EXPECT_EQ(log.find(failure), std::string::npos) << failure << "\n" << TextEnd(log, 4000);
}

} // namespace
