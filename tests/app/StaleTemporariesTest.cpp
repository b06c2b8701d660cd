// The temporary files an interrupted replacement leaves behind go at the next start; nothing else
// does.
// The tests call the start-up's own clean-up, so a change to what it removes shows here.
#include "app/PApplication.h"
#include "core/PStaleTemporaries.h"

#include "core/PDiskFile.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A run killed while scripts held files open with truncation left their new files for good, and
// the next start removed only the temporaries of the game's own saves and settings: every
// temporary file anywhere in the game folder goes, a player's copy beside it stays, and a link is
// neither followed nor removed.
TEST(StaleTemporaries, EveryTemporaryInTheGameFolderIsRemovedAndNothingElse)
{
    CPTempDir outside;                           // made first: the game folder's is the working one
    CPTempDir dir;
    CPLogCapture log;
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

} // namespace
