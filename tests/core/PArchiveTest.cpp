#include "core/PArchive.h"
#include "core/PArchiveSet.h"
#include "core/PFileWriter.h"
#include "core/PScramble.h"

#include "PArchiveFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Appends one directory record.
void Record(CPFileWriter& block, const std::string& name, int32_t offset, uint32_t size, int32_t children)
{
    block.WriteString(name);
    block.WriteInt(offset);
    block.WriteInt(static_cast<int32_t>(size));
    block.WriteInt(children);
}

bool Parse(CPArchive& archive, const std::vector<uint8_t>& block, uint64_t archiveSize, std::string& reason)
{
    return archive.ParseDirectory(block.data(), block.size(), 100, archiveSize, reason);
}

TEST(Archive, DirectoryTreeGivesLowerCaseKeysWithAbsoluteOffsets)
{
    CPFileWriter block("");
    Record(block, "Data", -1, 0, 4);
    Record(block, "Meshes", -1, 0, 1);
    Record(block, "Car.RDF", 0, 3, 7);            // a file's child count is read and ignored
    Record(block, "a.txt", 3, 2, 0);
    Record(block, "Empty", -1, 0, -2);            // a folder without children
    Record(block, "A.TXT", 5, 1, 0);              // the same key again: the later one stays
    CPArchive archive(1, "unused");
    std::string reason;
    ASSERT_TRUE(Parse(archive, block.GetBuffer(), 106, reason)) << reason;
    EXPECT_EQ(archive.GetFileCount(), 2u);
    const SPArchiveEntry* car = archive.Find("data\\meshes\\car.rdf");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->offset, 100u);
    EXPECT_EQ(car->size, 3u);
    const SPArchiveEntry* a = archive.Find("data\\a.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->offset, 105u);
    EXPECT_EQ(archive.Find("Data\\Meshes\\Car.RDF"), nullptr);  // keys are stored lower case
}

TEST(Archive, DamagedDirectoriesAreRefusedWithoutReadingPastThem)
{
    const struct {
        const char* what;
        std::function<void(CPFileWriter&)> write;
        uint64_t archiveSize;
    } cases[] = {
        {"empty block", [](CPFileWriter&) {}, 1000},
        {"name length beyond the block", [](CPFileWriter& b) { b.WriteInt(1000); b.Write("data", 4); }, 1000},
        {"record cut short", [](CPFileWriter& b) { b.WriteString("data"); b.WriteInt(-1); }, 1000},
        {"child count beyond the directory", [](CPFileWriter& b) {
             Record(b, "data", -1, 0, 1000000);
             Record(b, "a", 0, 1, 0);
         }, 1000},
        {"file beyond the archive", [](CPFileWriter& b) {
             Record(b, "data", -1, 0, 1);
             Record(b, "a", 10, 5, 0);
         }, 114},
        {"file range overflowing", [](CPFileWriter& b) {
             Record(b, "data", -1, 0, 1);
             Record(b, "a", 0x7FFFFFFF, 0xFFFFFFFFu, 0);
         }, 1000},
        {"folders nested too deep", [](CPFileWriter& b) {
             for (size_t i = 0; i <= CPArchive::kMaxDepth; ++i)
                 Record(b, "f", -1, 0, 1);
             Record(b, "a", 0, 1, 0);
         }, 1000},
        {"a long folder name repeated in a thousand keys", [](CPFileWriter& b) {
             Record(b, std::string(20000, 'n'), -1, 0, 1000);
             for (int i = 0; i < 1000; ++i)
                 Record(b, "", 0, 0, 0);
         }, 100000},
    };
    for (const auto& c : cases) {
        CPFileWriter block("");
        c.write(block);
        CPArchive archive(1, "unused");
        std::string reason;
        EXPECT_FALSE(Parse(archive, block.GetBuffer(), c.archiveSize, reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
}

TEST(Archive, KeysMayRepeatTheirFoldersWithinTheBudget)
{
    // Eight folders deep with 40-byte names: every key repeats 320 bytes of folder names.
    CPFileWriter whole("");
    Record(whole, "data", -1, 0, 1);
    for (int depth = 0; depth < 7; ++depth)
        Record(whole, std::string(40, char('a' + depth)), -1, 0, 1);
    Record(whole, std::string(40, 'h'), -1, 0, 100);
    for (int i = 0; i < 100; ++i)
        Record(whole, "f" + std::to_string(i), 0, 0, 0);
    CPArchive archive(1, "unused");
    std::string reason;
    ASSERT_TRUE(Parse(archive, whole.GetBuffer(), 1000, reason)) << reason;
    EXPECT_EQ(archive.GetFileCount(), 100u);
}

class ArchiveFileTest : public ::testing::Test {
protected:
    void TearDown() override { GetArchiveSet().Close(); }

    CPTempDir    dir;
    CPLogCapture log;
};

// Each damaged archive is logged and left without files; the good one beside it still works.
TEST_F(ArchiveFileTest, DamagedArchiveFilesAreSkipped)
{
    const std::vector<uint8_t> good = BuildArchive({{"data\\a.txt", "abc"}, {"data\\b.txt", "de"}});
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"empty file", [](std::vector<uint8_t>& a) { a.clear(); }},
        {"shorter than the header", [](std::vector<uint8_t>& a) { a.resize(5); }},
        {"wrong magic", [](std::vector<uint8_t>& a) { a[0] ^= 0xFF; }},
        {"directory length beyond the file", [](std::vector<uint8_t>& a) { a[6] = 0x7F; }},
        {"file data cut short", [](std::vector<uint8_t>& a) { a.pop_back(); }},
        {"directory bytes damaged", [](std::vector<uint8_t>& a) {
             UnscrambleBuffer(&a[8], 4);
             a[8] = 0xF0;                          // the root's name length
             ScrambleBuffer(&a[8], 4);
         }},
    };
    WriteBytes("Data\\game1.dat", good);
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        WriteBytes("Data\\game2.dat", bad);
        log.Clear();
        EXPECT_NE(GetArchiveSet().Open("Data"), 0) << c.what;
        ASSERT_EQ(GetArchiveSet().GetCount(), 2u) << c.what;
        EXPECT_EQ(GetArchiveSet().Get(0).GetNumber(), 2) << c.what;
        EXPECT_EQ(GetArchiveSet().Get(0).GetFileCount(), 0u) << c.what;
        EXPECT_EQ(GetArchiveSet().Get(1).GetFileCount(), 2u) << c.what;
        EXPECT_TRUE(log.Contains("Cannot read game archive")) << c.what;
    }
}

} // namespace
