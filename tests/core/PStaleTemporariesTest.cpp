// The temporary files an interrupted save leaves behind go at the next start; nothing else does.
#include "core/PStaleTemporaries.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(StaleTemporaries, OnlyTheTemporariesOfOurOwnFilesAreRemoved)
{
    CPTempDir dir;
    CPLogCapture log;
    const struct { const char* file; bool removed; } cases[] = {
        {"Actions.cfg.a1B2c3",          true},
        {"config.cfg.ZZZZZZ",           true},
        {"Data/Saves/save3.sav.x9y8z7", true},
        {"Data/Saves/save13.sav.000000", true},
        {"Actions.cfg",                 false},    // the files themselves
        {"Data/Saves/save3.sav",        false},
        {"Actions.cfg.bad",             false},    // not six letters or digits
        {"notes.txt.a1B2c3",            false},    // not one of ours
        {"Data/Saves/save3.sav.a1B2c",  false},
        {"Data/Saves/mine.sav.a1B2c3",  false},
    };
    for (const auto& c : cases)
        dir.Write(c.file, "x");
    std::filesystem::create_directory(dir.Path() + "/Actions.cfg.folder");   // a folder is left
    EXPECT_EQ(RemoveStaleTemporaries("", "config\\.cfg|Actions\\.cfg") +
                  RemoveStaleTemporaries("Data\\Saves", "save[0-9]+\\.sav"),
              4);
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir.Path() + "/" + c.file), !c.removed) << c.file;
    EXPECT_TRUE(log.Contains("[Actions.cfg.a1B2c3] was left by an interrupted save; removed"));
    EXPECT_EQ(RemoveStaleTemporaries("No\\Such\\Folder", "x"), 0);
}
