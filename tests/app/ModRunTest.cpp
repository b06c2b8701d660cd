// The mod of docs/scripting.md ("Writing a mod"), as a mod writer who read only that page would
// install it: the counter of levels started (docs/mods/counter), put into a scratch copy of the
// shipped game folder by the page's rule: every file of the mod goes to the same place in the
// game folder, and one whose name ends in ".add" is added to the end of the game's file of that
// name. Two runs of the real program each start mission 1 through the real scripts as a player
// does (a probe clicks through the menus) at a fixed frame delta and retry it from the pause;
// the counter's file says 1 after the first level, 2 after the second, and goes on from there
// in the next run. The page shows every file of the mod whole, so what it shows is what this
// test installs.
#include "ProgramRun.h"
#include "support/GameSourceFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const char kCounterFile[] = "levels_started.txt";

fs::path ModFolder() { return fs::path(KORSAVIA_SOURCE_DIR) / "docs" / "mods" / "counter"; }

// Makes every folder on the way to relative the scratch game's own (a folder linked to the built
// game becomes a folder of links to its entries), so nothing written there reaches the build.
void OwnFolders(const CPTempDir& game, const fs::path& relative)
{
    fs::path folder;
    for (const fs::path& part : relative) {
        folder /= part;
        const fs::path here = fs::path(game.Path()) / folder;
        if (fs::is_symlink(here)) {
            fs::remove(here);
            LinkBuiltEntries(game, folder.string());
        }
    }
}

// Installs the mod of folder into game by the page's rule.
void InstallMod(const CPTempDir& game, const fs::path& mod)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mod)) {
        if (!entry.is_regular_file())
            continue;
        fs::path target = fs::relative(entry.path(), mod);
        OwnFolders(game, target.parent_path());
        std::string text = ReadWholeFile(entry.path().string());
        if (target.extension() == ".add") {
            target.replace_extension();
            text = game.Read(target.string()) + text;
        }
        fs::remove(fs::path(game.Path()) / target);   // a link to the built game's file
        game.Write(target.string(), text);
    }
}

// The probe starts mission 1 from the intro as a player clicks through, retries it from the
// pause, and leaves the game; after each start it prints what the counter's file holds.
const char kProbe[] = R"LUA(
local function Counted()
    local file = io.open("levels_started.txt", "r")
    print("probe: counted " .. (file and file:read("*l") or "nothing"))
    if file then file:close() end
end
ToLevel()
Counted()
Restart()
Counted()
Leave()
)LUA";

}   // namespace

TEST(ModRun, TheLevelCounterOfThePageCountsEveryLevelStarted)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, kProbe));
    InstallMod(game, ModFolder());
    ASSERT_NE(game.Read("Data/Scripts/list.dat").find("\ncounter t_system\n"), std::string::npos);

    for (int run = 1; run <= 2; ++run) {
        const std::string label = "run " + std::to_string(run) + ": ";
        const std::string output = RunProbe(game.Path(), 3000, "KORSAVIA_LOG=game.log", label);
        const size_t first = output.find("probe: counted " + std::to_string(2 * run - 1) + "\n");
        EXPECT_NE(first, std::string::npos) << label << "the first start\n" << output;
        EXPECT_NE(output.find("probe: counted " + std::to_string(2 * run) + "\n", first), std::string::npos)
            << label << "the retry\n" << output;
        EXPECT_EQ(game.Read(kCounterFile), std::to_string(2 * run) + "\n")
            << label << "the game log's end:\n" << GameLogEnd(game.Path(), "KORSAVIA_LOG=game.log");
    }
}

TEST(ModDocs, TheScriptingPageShowsEveryFileOfTheCounterModWhole)
{
    const std::string page = ReadWholeFile(std::string(KORSAVIA_SOURCE_DIR) + "/docs/scripting.md");
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(ModFolder())) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        EXPECT_NE(page.find(ReadWholeFile(entry.path().string())), std::string::npos)
            << fs::relative(entry.path(), ModFolder()).string() << " is not on the page as it stands";
    }
    EXPECT_GT(files, 0) << "no mod at " << ModFolder();
}
