#include "core/PFile.h"

#include "core/PArchiveSet.h"
#include "core/PDiskFile.h"
#include "core/PFileWriter.h"

#include "PArchiveFixture.h"
#include "support/CappedPayer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>

namespace {

std::string Loaded(const CPFile& file) { return std::string(file.GetData(), file.GetLength()); }

class FileTest : public ::testing::Test {
protected:
    void TearDown() override { GetArchiveSet().Close(); }

    // Loads name; the loaded text, or "<E_FAIL>".
    static std::string Load(const std::string& name)
    {
        CPFile file(name);
        return file.Load() == 0 ? Loaded(file) : "<E_FAIL>";
    }

    CPTempDir    dir;
    CPLogCapture log;
};

TEST_F(FileTest, LooseFilesWinOverArchivesAndHigherArchivesOverLower)
{
    WriteBytes("Data\\game9.dat", BuildArchive({{"data\\shared.txt", "nine"}, {"data\\only9.txt", "9"},
                                                {"data\\loose.txt", "archived"}}));
    WriteBytes("Data\\game10.dat", BuildArchive({{"data\\shared.txt", "ten"}, {"Data\\Meshes\\Car.RDF", "car"}}));
    dir.Write("Data/Loose.TXT", "loose");
    ASSERT_EQ(OpenArchives(), 0);

    const struct { const char* name; const char* text; } cases[] = {
        {"data\\loose.txt", "loose"},                             // loose over archived
        {"DATA\\LOOSE.txt", "loose"},
        {"data\\shared.txt", "ten"},                              // game10 over game9
        {"data\\only9.txt", "9"},
        {"DATA\\Meshes\\CAR.rdf", "car"},                         // keys compare lower case
        {"data/only9.txt", "<E_FAIL>"},                           // archive keys use "\"
        {"data/loose.txt", "loose"},                              // loose files take either
        {"data\\missing.txt", "<E_FAIL>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(c.name), c.text) << c.name;
    EXPECT_TRUE(log.Lines().empty());                             // a missing file is silent
}

// A loader's limit for its kind of file holds loose and archived alike: a longer file is not
// read, with a line naming it and the limit, and a file of the limit's length is read whole.
TEST_F(FileTest, AFileLongerThanItsKindsLimitIsNotRead)
{
    WriteBytes("Data\\game1.dat", BuildArchive({{"data\\fits.int", "12345678"}, {"data\\over.int", "123456789"}}));
    dir.Write("Data/LooseFits.int", "abcdefgh");
    dir.Write("Data/LooseOver.int", "abcdefghi");
    ASSERT_EQ(OpenArchives(), 0);
    const struct { const char* name; const char* text; } cases[] = {
        {"data\\fits.int", "12345678"},
        {"data\\over.int", "<E_FAIL>"},
        {"data\\loosefits.int", "abcdefgh"},
        {"data\\looseover.int", "<E_FAIL>"},
    };
    for (const auto& c : cases) {
        log.Clear();
        CPFile file(c.name);
        file.SetMaxLength(8);
        EXPECT_EQ(file.Load() == 0 ? Loaded(file) : "<E_FAIL>", c.text) << c.name;
        const bool refused = std::strcmp(c.text, "<E_FAIL>") == 0;
        EXPECT_EQ(log.Contains(std::string("[") + c.name + "] is 9 bytes, more than the 8 a file of its kind may hold"),
                  refused) << c.name;
        EXPECT_EQ(log.Lines().size(), refused ? 1u : 0u) << "one line, no second from the read";
    }
}

// What a file loads counts in the memory of the script whose step reads it, while it is held (a
// file loaded again counts once): one larger than what that script has left is not read, with a
// line saying so, and the load ends as a refused charge does (std::bad_alloc), never as a missing
// file.
TEST_F(FileTest, TheLoadedBytesAreTheReadersMemoryWhileHeld)
{
    dir.Write("Data/big.dat", std::string(3000, 'x'));
    auto payer = std::make_shared<SPCappedPayer>(2000);
    CPMemoryBuilder builder(payer);
    {
        CPFile file("data\\big.dat");
        EXPECT_THROW(file.Load(), std::bad_alloc);
        EXPECT_EQ(file.GetLength(), 0u);
        EXPECT_STREQ(file.GetData(), "");
        EXPECT_TRUE(log.Contains("Files: [data\\big.dat] is 3000 bytes, more than the memory left to the script that reads it: not read"));
        EXPECT_EQ(payer->used, 0u);
    }
    payer->cap = 4000;
    {
        CPFile file("data\\big.dat");
        ASSERT_EQ(file.Load(), 0);
        EXPECT_EQ(payer->used, 3001u) << "the bytes and the zero after them";
        ASSERT_EQ(file.Load(), 0);
        EXPECT_EQ(payer->used, 3001u) << "loaded again: the bytes it held before are given back";
    }
    EXPECT_EQ(payer->used, 0u) << "given back with the file";
}

TEST_F(FileTest, FallsBackWhenTheLooseNameIsAFolderOrAnArchiveVanished)
{
    WriteBytes("Data\\game1.dat", BuildArchive({{"data\\x.txt", "one"}}));
    WriteBytes("Data\\game2.dat", BuildArchive({{"data\\x.txt", "two"}}));
    std::filesystem::create_directories("Data/sub.txt");
    WriteBytes("Data\\game3.dat", BuildArchive({{"data\\sub.txt", "archived"}}));
    ASSERT_EQ(OpenArchives(), 0);
    EXPECT_EQ(Load("data\\sub.txt"), "archived");

    std::filesystem::remove("Data/game2.dat");
    EXPECT_EQ(Load("data\\x.txt"), "one");
    EXPECT_TRUE(log.Contains("not found"));
}

TEST_F(FileTest, RefusedNamesFailWithALogLine)
{
    dir.Write("a.txt", "a");
    for (const char* name : {"..\\a.txt", "/etc/hostname", "C:\\a.txt"}) {
        log.Clear();
        CPFile file(name);
        EXPECT_NE(file.Load(), 0) << name;
        EXPECT_EQ(file.GetLength(), 0u) << name;
        EXPECT_TRUE(log.Contains("refused")) << name;
    }
}

TEST_F(FileTest, ScrambledFilesReadBackAcrossTheTableWrap)
{
    std::vector<uint8_t> bytes(1933 * 2 + 7);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    std::filesystem::create_directory("Data");
    CPFileWriter writer("DATA\\Scores.dat", true);
    writer.Write(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(writer.Save(), 0);

    CPFile scrambled("data\\scores.dat", true);
    ASSERT_EQ(scrambled.Load(), 0);
    ASSERT_EQ(scrambled.GetLength(), bytes.size());
    EXPECT_EQ(std::memcmp(scrambled.GetData(), bytes.data(), bytes.size()), 0);

    CPFile plain("data\\scores.dat", false);                      // the raw bytes on disk
    ASSERT_EQ(plain.Load(), 0);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(plain.GetData());
    EXPECT_NE(raw[0], bytes[0]);
    // The table restarts at byte 1933: the same plain byte gets the same key there.
    EXPECT_EQ(uint8_t(raw[1933] - bytes[1933]), uint8_t(raw[0] - bytes[0]));
    EXPECT_EQ(uint8_t(raw[3866 + 5] - bytes[3866 + 5]), uint8_t(raw[5] - bytes[5]));
    EXPECT_NE(uint8_t(raw[1] - bytes[1]), uint8_t(raw[0] - bytes[0]));
}

// Scrambled bytes are read in pieces and unscrambled piece by piece, a file of more than one
// piece straight to memory: files just under and over a piece, and one whose pieces end in the
// middle of the table and of a vector step, read back whole, loose and archived, with the zero
// byte after them.
TEST_F(FileTest, ScrambledFilesLongerThanAReadPieceReadBackWhole)
{
    std::filesystem::create_directory("Data");
    for (size_t size : {CPDiskFile::kPieceSize - 1, CPDiskFile::kPieceSize + 1, CPDiskFile::kPieceSize * 2 + 1933 + 5}) {
        std::string text(size, '\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>(i * 13 + i / 251);
        WriteBytes("Data\\game1.dat", BuildArchive({{"data\\long.bin", text}}));
        ASSERT_EQ(GetArchiveSet().Open("Data"), 0);
        CPFileWriter writer("Data\\save.dat", true);
        writer.Write(text.data(), static_cast<int>(text.size()));
        ASSERT_EQ(writer.Save(), 0);

        for (const auto& [name, scrambled] : {std::pair<const char*, bool>{"data\\long.bin", false}, {"data\\save.dat", true}}) {
            CPFile file(name, scrambled);
            ASSERT_EQ(file.Load(), 0) << name << " " << size;
            EXPECT_TRUE(Loaded(file) == text) << name << " " << size;
            EXPECT_EQ(file.GetData()[file.GetLength()], '\0') << name << " " << size;
        }
    }
}

TEST_F(FileTest, TypedReadsStayInsideTheLoadedBytes)
{
    CPFileWriter writer("data.bin");
    writer.WriteInt(-2);
    const float half = 0.5f;
    writer.Write(&half, 4);
    writer.WriteString("");
    writer.WriteString(std::string("ab\0cd", 5));
    writer.WriteInt(100);                          // a string length beyond the end
    writer.Write("xy", 2);
    ASSERT_EQ(writer.Save(), 0);

    CPFile file("DATA.BIN");
    ASSERT_EQ(file.Load(), 0);
    EXPECT_EQ(file.GetData()[file.GetLength()], '\0');          // a terminator beyond the bytes
    EXPECT_EQ(file.ReadInt(), -2);
    EXPECT_EQ(file.ReadFloat(), 0.5f);
    EXPECT_EQ(file.ReadString(), "");
    EXPECT_EQ(file.GetPosition(), 12u);                           // a length of 0 advances by 4
    EXPECT_EQ(file.ReadString(), "ab");                           // cut at the zero byte...
    EXPECT_EQ(file.GetPosition(), 21u);                           // ...but all 5 bytes are passed
    EXPECT_FALSE(file.HasFailed());

    EXPECT_EQ(file.ReadString(), "");
    EXPECT_TRUE(file.HasFailed());
    EXPECT_EQ(file.GetPosition(), file.GetLength());
    char buffer[4] = {'?', '?', '?', '?'};
    EXPECT_NE(file.Read(buffer, 4), 0);
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
    EXPECT_EQ(file.ReadInt(), 0);
    EXPECT_EQ(file.ReadFloat(), 0.0f);
}

// Every kind of read that would pass the end fails, answers zero and leaves the position at
// the end of the bytes.
TEST_F(FileTest, ReadsPastTheEndFailEachWay)
{
    const struct { const char* what; std::string bytes; std::function<bool(CPFile&)> readsZero; } cases[] = {
        {"Read", "abc", [](CPFile& f) { char b[4] = {1, 1, 1, 1}; f.Read(b, 4); return b[0] == 0 && b[3] == 0; }},
        {"ReadInt", "abc", [](CPFile& f) { return f.ReadInt() == 0; }},
        {"ReadFloat", "ab", [](CPFile& f) { return f.ReadFloat() == 0.0f; }},
        {"ReadString length beyond", std::string("\x05\0\0\0ab", 6), [](CPFile& f) { return f.ReadString().empty(); }},
        {"ReadString negative length", "\xFF\xFF\xFF\xFF" "ab", [](CPFile& f) { return f.ReadString().empty(); }},
        {"ReadInt of an empty file", "", [](CPFile& f) { return f.ReadInt() == 0; }},
    };
    for (const auto& c : cases) {
        dir.Write("bytes.bin", c.bytes);
        CPFile file("bytes.bin");
        ASSERT_EQ(file.Load(), 0) << c.what;
        EXPECT_TRUE(c.readsZero(file)) << c.what;
        EXPECT_TRUE(file.HasFailed()) << c.what;
        EXPECT_EQ(file.GetPosition(), file.GetLength()) << c.what;
    }
}

} // namespace
