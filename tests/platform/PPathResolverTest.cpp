/*
 * Tests how a name written with backslashes or slashes and in any case becomes a real path under
 * the working directory. ResolveExistingPath matches every component of what exists on disk;
 * ResolveWritePath reuses the components that exist and keeps the given spelling for the rest;
 * ListFolder lists a folder in byte order; and the desktop's OpenDocument runs its names through
 * the same rules. Names that would leave the working directory are refused: the output is emptied
 * and "refused" is logged. The fixture's temporary folder stands as the working directory, since
 * relative paths such as "Data/Sub" are created directly.
 */
#include "platform/PPathResolver.h"

#include "platform/PDesktopPlatform.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each test gets a fresh folder and a capture of the log, so refusals and silences can both be
// checked.
class PathResolverTest : public ::testing::Test {
protected:
    CPTempDir    dir;
    CPLogCapture log;
};

TEST_F(PathResolverTest, RefusesNamesThatLeaveTheWorkingDirectory)
{
    dir.Write("Data/a.txt", "a");
    // Each name breaks a different rule: a parent step, a parent step even when it comes back
    // inside, an absolute path, a rooted backslash, a drive with or without a separator, an
    // embedded NUL (the 12-byte length keeps "\0x" after "Data\a.txt"), the empty name, and a name
    // for the working directory itself.
    const std::string refused[] = {
        "..\\a.txt", "Data\\..\\..\\a.txt", "Data/../Data/a.txt", "/etc/passwd", "\\Data\\a.txt",
        "C:\\Data\\a.txt", "c:a.txt", std::string("Data\\a.txt\0x", 12), "", ".\\",
    };
    for (const std::string& name : refused) {
        // Seeded with text so the check below proves that a refusal clears the output rather than
        // leaving it alone.
        std::string path = "untouched";
        log.Clear();
        EXPECT_FALSE(ResolveExistingPath(name, path)) << name;
        EXPECT_FALSE(ResolveWritePath(name, path)) << name;
        EXPECT_TRUE(path.empty()) << name;
        EXPECT_TRUE(log.Contains("refused")) << name;
    }
    std::string path;
    EXPECT_TRUE(ResolveWritePath("Data\\a..b\\...", path));     // dots inside names are names
    // Backslashes become slashes even in components that do not exist yet.
    EXPECT_EQ(path, "Data/a..b/...");
}

TEST_F(PathResolverTest, MatchesEveryComponentIgnoringCase)
{
    dir.Write("Data/Meshes/Car.RDF", "x");
    dir.Write("Actions.cfg", "x");
    // A null path means not found. Doubled separators and "." components are skipped, and the
    // result keeps the spelling found on disk.
    const struct { const char* name; const char* path; } cases[] = {
        {"data\\meshes\\car.rdf", "Data/Meshes/Car.RDF"},
        {"DATA/MESHES/CAR.rdf", "Data/Meshes/Car.RDF"},
        {"data//meshes\\.\\car.rdf", "Data/Meshes/Car.RDF"},
        {".\\actions.cfg", "Actions.cfg"},
        {"data\\meshes", "Data/Meshes"},
        {"data\\meshes\\missing.rdf", nullptr},
        {"data\\meshes\\car.rdf\\inside", nullptr},               // a file is no folder
        {"data\\mesh\\car.rdf", nullptr},
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(ResolveExistingPath(c.name, path), c.path != nullptr) << c.name;
        EXPECT_EQ(path, c.path ? c.path : "") << c.name;
    }
    EXPECT_TRUE(log.Lines().empty());                             // missing files are silent
}

TEST_F(PathResolverTest, ExactSpellingWinsThenByteOrder)
{
    dir.Write("saves/a.sav", "lower");
    dir.Write("Saves/a.sav", "upper");
    dir.Write("sAves/a.sav", "mixed");
    std::string path;
    // Three folders differ only in case, which assumes a case-sensitive file system; an exact
    // spelling is taken first.
    ASSERT_TRUE(ResolveExistingPath("sAves\\a.sav", path));
    EXPECT_EQ(path, "sAves/a.sav");
    ASSERT_TRUE(ResolveExistingPath("SAVES\\a.sav", path));
    // Without an exact match the byte-smallest spelling wins: 'S' (0x53) sorts before 's' (0x73),
    // and "sAves" before "saves" because 'A' (0x41) is below 'a' (0x61).
    EXPECT_EQ(path, "Saves/a.sav");                               // "Saves" < "sAves" < "saves"
}

TEST_F(PathResolverTest, WritePathsReuseWhatExistsAndKeepTheGivenCaseForTheRest)
{
    dir.Write("Data/Saves/save1.sav", "old");
    // "DATA" and "saves" become the existing "Data" and "Saves"; "save2.sav" and
    // "NewFolder\Deep\A.txt" do not exist, so they keep the case they were given.
    const struct { const char* name; const char* path; } cases[] = {
        {"DATA\\Saves\\save2.sav", "Data/Saves/save2.sav"},
        {"data\\saves\\SAVE1.SAV", "Data/Saves/save1.sav"},       // replaces the existing file
        {"Data\\NewFolder\\Deep\\A.txt", "Data/NewFolder/Deep/A.txt"},
        {"Actions.cfg", "Actions.cfg"},
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_TRUE(ResolveWritePath(c.name, path)) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
    }
}

// Entries come in byte order: 'G' (0x47) < 'S' (0x53) < 'g' (0x67), so "Game1.dat", "Sub",
// "game2.dat".
TEST_F(PathResolverTest, ListsAFolderSortedWithKinds)
{
    dir.Write("Data/game2.dat", "");
    dir.Write("Data/Game1.dat", "");
    std::filesystem::create_directory("Data/Sub");
    std::vector<SPFolderEntry> entries;
    ASSERT_TRUE(ListFolder("DATA", entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Game1.dat");
    EXPECT_EQ(entries[1].name, "Sub");
    EXPECT_TRUE(entries[1].isFolder);
    EXPECT_FALSE(entries[1].isFile);
    EXPECT_EQ(entries[2].name, "game2.dat");
    EXPECT_TRUE(entries[2].isFile);

    // Here the working directory holds only "Data", hence one entry.
    EXPECT_TRUE(ListFolder("", entries));                         // the working directory
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_FALSE(ListFolder("Missing", entries));
    EXPECT_FALSE(ListFolder("Data\\game2.dat", entries));         // a file is no folder
    EXPECT_FALSE(ListFolder("..", entries));
}

// The desktop's "open" resolves its document like every other file, and refuses the same names.
TEST_F(PathResolverTest, DocumentsToOpenGoThroughTheResolver)
{
    dir.Write("FSCommand/Notes.txt", "x");
    dir.Write("Data/written.url", "[InternetShortcut]\nURL=file:///etc/passwd\n");
    // The link's target holds a file URL, and the open is expected to stop at the link and log it,
    // not follow it.
    std::filesystem::create_symlink("Data/written.url", dir.Path() + "/play.url");
    CPDesktopPlatform desktop;
    // Each case names the log line it must produce: escaping names are refused, an empty file name
    // inside a folder is not found, and a folder given as the file is not a file.
    const struct { const char* directory; const char* file; const char* line; } cases[] = {
        {"..", "x.url", "refused"},
        {"", "/etc/hostname", "refused"},
        {".\\fscommand", "..\\..\\x", "refused"},
        {"", "play.url", "is reached through a link"},
        {"", "Missing.url", "not found"},
        {".\\fscommand", "", "not found"},
        {"", "fscommand", "is not a file"},
    };
    for (const auto& c : cases) {
        log.Clear();
        desktop.OpenDocument(c.directory, c.file, "");
        EXPECT_TRUE(log.Contains(c.line)) << c.directory << " / " << c.file;
    }
}

} // namespace
