#include "core/PArchiveBuilder.h"

#include "core/PArchive.h"
#include "core/PScramble.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveBuilder, RefusesKeysThatCannotFormOneTree)
{
    CPArchiveBuilder builder;
    std::string reason;
    ASSERT_TRUE(builder.AddFile("Data\\Meshes\\car.rdf", {1}, reason));
    const char* refused[] = {
        "car.rdf",                   // no root folder
        "data\\\\car.rdf",           // an empty component
        "data\\..\\car.rdf",
        "other\\car.rdf",            // a second root
        "data/meshes/CAR.RDF",       // the same key again
        "data\\meshes\\car.rdf\\x",  // a file used as a folder
        "data\\meshes",              // a folder used as a file
    };
    for (const char* key : refused) {
        reason.clear();
        EXPECT_FALSE(builder.AddFile(key, {2}, reason)) << key;
        EXPECT_FALSE(reason.empty()) << key;
    }
    EXPECT_EQ(builder.GetFileCount(), 1u);

    CPArchiveBuilder empty;
    std::vector<uint8_t> archive;
    EXPECT_FALSE(empty.Build(archive, reason));
}

// The bytes of a built archive read back through the engine's own directory parser.
TEST(ArchiveBuilder, BuildsTheArchiveLayout)
{
    CPArchiveBuilder builder;
    std::string reason;
    ASSERT_TRUE(builder.AddFile("data\\b.txt", {'b', 'b'}, reason));
    ASSERT_TRUE(builder.AddFile("data\\a\\x.bin", {1, 2, 3}, reason));
    std::vector<uint8_t> archive;
    ASSERT_TRUE(builder.Build(archive, reason));

    const uint32_t magic = archive[0] | archive[1] << 8 | archive[2] << 16 | uint32_t(archive[3]) << 24;
    EXPECT_EQ(magic, CPArchive::kMagic);
    const uint32_t directorySize = archive[4] | archive[5] << 8 | archive[6] << 16 | uint32_t(archive[7]) << 24;
    ASSERT_EQ(archive.size(), 8 + directorySize + 5);
    std::vector<uint8_t> block(archive.begin() + 8, archive.begin() + 8 + directorySize);
    UnscrambleBuffer(block.data(), block.size());
    CPArchive parsed(1, "unused");
    ASSERT_TRUE(parsed.ParseDirectory(block.data(), block.size(), 8 + directorySize, archive.size(), reason)) << reason;
    const SPArchiveEntry* x = parsed.Find("data\\a\\x.bin");
    const SPArchiveEntry* b = parsed.Find("data\\b.txt");
    ASSERT_TRUE(x && b);
    EXPECT_EQ(x->offset, 8u + directorySize);                        // children in name order
    EXPECT_EQ(b->offset, 8u + directorySize + 3);
    std::vector<uint8_t> data(archive.begin() + x->offset, archive.end());
    UnscrambleBuffer(data.data(), 3);                                 // each file from index 0
    UnscrambleBuffer(data.data() + 3, 2);
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3, 'b', 'b'}));
}

} // namespace
