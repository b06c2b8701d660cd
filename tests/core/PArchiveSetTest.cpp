#include "core/PArchiveSet.h"

#include "PArchiveFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ArchiveSet, WhichNamesCountAsArchivesAndTheirNumbers)
{
    const struct { const char* name; bool archive; int number; } cases[] = {
        {"game1.dat", true, 1},   {"game10.dat", true, 10}, {"game.dat", true, 0},
        {"gamex.dat", true, 0},   {"game7a.dat", true, 7},  {"gamedat", true, 0},
        {"Game1.dat", false, 0},  {"game1.DAT", false, 0},  {"game1.dat.bak", false, 0},
        {"save1.dat", false, 0},  {"ga", false, 0},         {"", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPArchiveSet::IsArchiveName(c.name), c.archive) << c.name;
        if (c.archive) {
            EXPECT_EQ(CPArchiveSet::ArchiveNumber(c.name), c.number) << c.name;
        }
    }
}

TEST(ArchiveSet, OpensTheArchivesOfTheFolderHighestNumberFirst)
{
    CPTempDir dir;
    CPLogCapture log;
    const std::vector<uint8_t> archive = BuildArchive({{"data\\a.txt", "a"}});
    for (const char* name : {"Data\\game9.dat", "Data\\game10.dat", "Data\\game.dat", "Data\\gamex.dat",
                             "Data\\Game5.dat", "Data\\other.dat"})
        WriteBytes(name, archive);
    std::filesystem::create_directory("Data/game7.dat");         // a folder is no archive

    CPArchiveSet set;
    EXPECT_EQ(set.Open("DATA"), 0);
    std::vector<std::string> order;
    for (size_t i = 0; i < set.GetCount(); ++i)
        order.push_back(set.Get(i).GetPath());
    const std::vector<std::string> expected = {"Data/game10.dat", "Data/game9.dat", "Data/game.dat",
                                               "Data/gamex.dat"};  // equal numbers by name
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(set.Open("NoSuchFolder"), 0);                       // nothing to open is no error
    EXPECT_EQ(set.GetCount(), 0u);
}

} // namespace
