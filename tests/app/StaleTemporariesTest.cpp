// The temporary files an interrupted replacement leaves behind go at the next start; nothing else
// does: not a file outside the game folder, and not one a writer still writes.
// The tests call the start-up's own clean-up, so a change to what it removes shows here.
#include "app/PApplication.h"
#include "core/PStaleTemporaries.h"

#include "core/PArchiveFixture.h"
#include "core/PArchiveSet.h"
#include "core/PDiskFile.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace {

// Makes the working folder a game folder: it holds the game's script list.
void HoldTheScriptList(const CPTempDir& dir)
{
    dir.Write("Data/Scripts/list.dat", "main t_system main\n");
}

// A run killed while scripts held files open with truncation left their new files for good, and
// the next start removed only the temporaries of the game's own saves and settings: every
// temporary file anywhere in the game folder goes, a player's copy beside it stays, and a link is
// neither followed nor removed.
TEST(StaleTemporaries, EveryTemporaryInTheGameFolderIsRemovedAndNothingElse)
{
    CPTempDir outside;                           // made first: the game folder's is the working one
    CPTempDir dir;
    CPLogCapture log;
    HoldTheScriptList(dir);
    const struct { const char* file; bool removed; } cases[] = {
        {"Actions.cfg.korsavia-tmp-a1B2c3",               true},
        {"config.cfg.korsavia-tmp-ZZZZZZ",                true},
        {"Data/scores.dat.korsavia-tmp-Qw3rty",           true},
        {"Data/Saves/save3.sav.korsavia-tmp-x9y8z7",      true},
        {"notes.txt.korsavia-tmp-a1B2c3",                 true},    // a script's files, anywhere
        {"Data/Saves/mine.sav.korsavia-tmp-a1B2c3",       true},
        {"Data/Mods/deep/state.bin.korsavia-tmp-000000",  true},
        {"Actions.cfg",                                   false},   // the files themselves
        {"Data/Saves/save3.sav",                          false},
        {"Data/Saves/save1.sav.backup",                   false},   // the player's own copies
        {"Actions.cfg.MyKeys",                            false},
        {"Actions.cfg.a1B2c3",                            false},
        {"Actions.cfg.korsavia-tmp-bad",                  false},   // not six letters or digits
        {"Data/Saves/save3.sav.korsavia-tmp-a1B2c",       false},
        {"config.cfg.korsavia-tmp-a1_2c3",                false},
        {"config.cfg.korsavia-tmpa1B2c3",                 false},
    };
    for (const auto& c : cases)
        dir.Write(c.file, "x");
    namespace fs = std::filesystem;
    fs::create_directory(dir.Path() + "/Actions.cfg.korsavia-tmp-folder");   // a folder is left
    outside.Write("kept.txt.korsavia-tmp-a1B2c3", "x");
    outside.Write("target.txt", "x");
    fs::create_directory_symlink(outside.Path(), dir.Path() + "/Data/linked");      // not entered
    fs::create_symlink(outside.Path() + "/target.txt", dir.Path() + "/link.txt.korsavia-tmp-a1B2c3");
    EXPECT_EQ(RemoveGameTemporaries(), 7);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(dir.Path() + "/" + c.file), !c.removed) << c.file;
    EXPECT_TRUE(fs::is_directory(dir.Path() + "/Actions.cfg.korsavia-tmp-folder"));
    EXPECT_TRUE(fs::exists(outside.Path() + "/kept.txt.korsavia-tmp-a1B2c3"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() + "/link.txt.korsavia-tmp-a1B2c3"));
    EXPECT_TRUE(fs::exists(outside.Path() + "/target.txt"));
    EXPECT_TRUE(log.Contains("[Data\\Mods\\deep\\state.bin.korsavia-tmp-000000] was left by an interrupted save; removed"));
    EXPECT_EQ(RemoveStaleTemporaries("No/Such/Folder"), 0);
}

// A save the program was killed in before its rename leaves its temporary file; the next start
// removes it, and the player's copy beside it stays.
TEST(StaleTemporaries, WhatAnInterruptedSaveLeftIsRemoved)
{
    CPTempDir dir;
    CPLogCapture log;
    HoldTheScriptList(dir);
    dir.Write("Data/Saves/save2.sav", "previous");
    dir.Write("Data/Saves/save2.sav.backup", "the player's");
    CPDiskFile::SPReplaceCalls killedBeforeRename = CPDiskFile::kSystemCalls;
    killedBeforeRename.rename = [](const char*, const char*) { return 0; };
    const uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(CPDiskFile::Replace("Data/Saves/save2.sav", bytes, sizeof(bytes), killedBeforeRename));
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator("Data/Saves"), std::filesystem::directory_iterator()), 3);

    EXPECT_EQ(RemoveGameTemporaries(), 1);
    EXPECT_EQ(dir.Read("Data/Saves/save2.sav"), "previous");
    EXPECT_EQ(dir.Read("Data/Saves/save2.sav.backup"), "the player's");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Data/Saves"), std::filesystem::directory_iterator()), 2);
}

// Started from another folder the sweep walked all of it (a home folder before the window) and
// removed a file there whose name carried the mark. Only a folder where the game finds its script
// list, loose in any letter case or in an archive of Data, is walked.
TEST(StaleTemporaries, OnlyAFolderThatHoldsTheGamesDataIsSwept)
{
    const struct { const char* what; void (*make)(const CPTempDir&); bool swept; } cases[] = {
        {"a home folder", [](const CPTempDir&) {}, false},
        {"a folder with a data folder of its own", [](const CPTempDir& dir) { dir.Write("data/notes.txt", "x"); }, false},
        {"the script list loose, in other letter cases",
         [](const CPTempDir& dir) { dir.Write("DATA/scripts/LIST.DAT", ""); }, true},
        {"the script list in an archive",
         [](const CPTempDir&) { WriteBytes("Data/game.dat", BuildArchive({{"data\\scripts\\list.dat", ""}})); }, true},
    };
    for (const auto& c : cases) {
        CPTempDir dir;
        CPLogCapture log;
        c.make(dir);
        OpenArchives();
        for (const char* file : {"notes.txt.korsavia-tmp-a1B2c3", "deep/down/state.bin.korsavia-tmp-000000"})
            dir.Write(file, "the user's");
        EXPECT_EQ(RemoveGameTemporaries(), c.swept ? 2 : 0) << c.what;
        EXPECT_EQ(std::filesystem::exists(dir.Path() + "/deep/down/state.bin.korsavia-tmp-000000"), !c.swept) << c.what;
        EXPECT_EQ(log.Contains("it is no game folder"), !c.swept) << c.what;
        GetArchiveSet().Close();
    }
}

// A second copy of the game started in the same folder removed the first one's live temporary
// file, and that copy's save was lost. A writer holds a lock on its temporary file from its
// creation to its rename or removal, and the sweep removes only a file whose lock it takes: a
// second descriptor plays the other copy here, whose sweep comes at each step of a save.
TEST(StaleTemporaries, AFileBeingWrittenIsKeptThroughASweep)
{
    CPTempDir dir;
    CPLogCapture log;
    HoldTheScriptList(dir);
    dir.Write("Data/Saves/save1.sav", "previous");
    std::string temporary;
    const int fd = CPDiskFile::CreateTemporary(dir.Path() + "/Data/Saves/save1.sav", temporary);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(RemoveGameTemporaries(), 0);
    EXPECT_TRUE(std::filesystem::exists(temporary));
    close(fd);                                   // its writer killed: the file is stale
    EXPECT_EQ(RemoveGameTemporaries(), 1);
    EXPECT_FALSE(std::filesystem::exists(temporary));

    const struct { const char* step; CPDiskFile::SPReplaceCalls calls; } sweptAt[] = {
        {"write", {[](int fd, const void* bytes, size_t count) { RemoveGameTemporaries(); return write(fd, bytes, count); },
                   fsync, std::rename}},
        {"fsync", {write, [](int fd) { RemoveGameTemporaries(); return fsync(fd); }, std::rename}},
        {"rename", {write, fsync, [](const char* from, const char* to) { RemoveGameTemporaries(); return std::rename(from, to); }}},
    };
    for (const auto& c : sweptAt) {
        const std::string saved = std::string("swept before its ") + c.step;
        EXPECT_TRUE(CPDiskFile::Replace("Data/Saves/save1.sav", reinterpret_cast<const uint8_t*>(saved.data()), saved.size(),
                                        c.calls)) << c.step;
        EXPECT_EQ(dir.Read("Data/Saves/save1.sav"), saved);
    }
    EXPECT_FALSE(log.Contains("not saved"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Data/Saves"), std::filesystem::directory_iterator()), 1);
}

} // namespace
