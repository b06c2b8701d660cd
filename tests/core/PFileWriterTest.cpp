#include "core/PFileWriter.h"

#include "core/IPDiskWriteObserver.h"
#include "core/PDiskFile.h"
#include "core/PFile.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

class FileWriterTest : public ::testing::Test {
protected:
    // The names in the working folder, sorted.
    static std::vector<std::string> FolderEntries()
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator("."))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Files written from now on may grow to bytes at most: a write beyond fails as on a full
    // disk (the signal the kernel sends for it is ignored).
    static void LimitFileSize(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    CPTempDir    dir;
    CPLogCapture log;
};

TEST_F(FileWriterTest, CollectsLittleEndianIntegersAndLengthPrefixedStrings)
{
    CPFileWriter writer("x");
    writer.WriteInt(0x01020304);
    writer.WriteInt(-1);
    writer.WriteString("ab");
    writer.WriteString("");
    writer.Write("zz", 0);                        // nothing for a count of 0 or less
    writer.Write("zz", -3);
    const std::vector<uint8_t> expected = {4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0};
    EXPECT_EQ(writer.GetBuffer(), expected);
}

// A file written under one spelling is found again under another, on a case-sensitive disk.
TEST_F(FileWriterTest, SavedFilesAreFoundAgainIgnoringCase)
{
    fs::create_directories("Data/Saves");
    const struct { const char* written; const char* read; bool scrambled; } cases[] = {
        {"Actions.cfg", "actions.cfg", false},
        {"DATA\\Saves\\save1.sav", "data\\saves\\save1.sav", true},
        {"data\\saves\\SAVE1.SAV", "Data/Saves/save1.sav", true},          // replaces, no twin
    };
    for (const auto& c : cases) {
        CPFileWriter writer(c.written, c.scrambled);
        writer.WriteString(c.written);
        ASSERT_EQ(writer.Save(), 0) << c.written;
        CPFile file(c.read, c.scrambled);
        ASSERT_EQ(file.Load(), 0) << c.read;
        EXPECT_EQ(file.ReadString(), c.written) << c.read;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator("Data/Saves"), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists("Actions.cfg"));
}

TEST_F(FileWriterTest, ASecondSaveWritesTheSameBytes)
{
    CPFileWriter writer("twice.sav", true);
    writer.WriteString("same every time");
    ASSERT_EQ(writer.Save(), 0);
    const std::string first = dir.Read("twice.sav");
    ASSERT_EQ(writer.Save(), 0);
    EXPECT_EQ(dir.Read("twice.sav"), first);
    EXPECT_NE(first.substr(4), "same every time");                 // it is scrambled
}

// However the save fails, it says so, logs, and the previous file stays whole.
TEST_F(FileWriterTest, AFailedSaveKeepsThePreviousFile)
{
    // One message per real cause.
    const std::string tooLong(300, 'x');
    const struct { const char* what; std::string name; std::function<void()> arrange; const char* logged; } cases[] = {
        {"disk full", "score.dat", [] { LimitFileSize(4); }, "score.dat not saved: write failed"},
        {"target cannot be replaced", "Data", [] {}, "Data not saved: cannot replace the previous file"},
        {"folder missing", "NoFolder\\score.dat", [] {}, "NoFolder/score.dat not found"},
        {"name too long", tooLong, [] {}, "cannot be created: File name too long"},
        {"name refused", "..\\score.dat", [] {}, "refused"},
        {"read-only", "score.dat", [] { fs::permissions("score.dat", fs::perms::owner_read | fs::perms::group_read); },
         "score.dat not saved: it is read-only"},
    };
    for (const auto& c : cases) {
        dir.Write("score.dat", "previous");
        dir.Write("Data/keep.txt", "keep");
        c.arrange();
        log.Clear();
        CPFileWriter writer(c.name, true);
        writer.Write("new bytes", 9);
        EXPECT_NE(writer.Save(), 0) << c.what;
        EXPECT_FALSE(log.Lines().empty()) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << (log.Lines().empty() ? "" : log.Lines().front());
        EXPECT_EQ(dir.Read("score.dat"), "previous") << c.what;
        EXPECT_EQ(dir.Read("Data/keep.txt"), "keep") << c.what;
        LimitFileSize(RLIM_INFINITY);
    }
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Data", "score.dat"})) << "temporary files cleaned up";
}

// A link planted where a temporary file might go is never followed, and what is saved reaches
// the disk under the target's name with the target's permissions.
TEST_F(FileWriterTest, TemporaryFilesAreNewAndFollowNoPlantedLink)
{
    dir.Write("victim.txt", "untouched");
    dir.Write("config.cfg", "previous");
    fs::permissions("config.cfg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    for (const char* planted : {"config.cfg.tmp", "config.cfg.XXXXXX", "config.cfg.korsavia-tmp-XXXXXX"})
        fs::create_symlink(dir.Path() + "/victim.txt", planted);
    CPFileWriter writer("config.cfg");
    writer.Write("new", 3);
    ASSERT_EQ(writer.Save(), 0);
    EXPECT_EQ(dir.Read("config.cfg"), "new");
    EXPECT_EQ(dir.Read("victim.txt"), "untouched");
    EXPECT_EQ(fs::status("config.cfg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderEntries().size(), 5u) << "no temporary file left";
}

// The calls a replacement made, in order, with the target's content at the time of each.
std::vector<std::string> g_calls;

void Record(const char* call)
{
    std::ifstream target("save1.sav");
    g_calls.push_back(std::string(call) + " |" + std::string(std::istreambuf_iterator<char>(target), {}) + "|");
}

// A save's bytes are flushed to the disk before the rename puts them in the previous file's
// place: a crash between the two then leaves the previous file or the whole new one.
TEST_F(FileWriterTest, TheBytesReachTheDiskBeforeTheRename)
{
    dir.Write("save1.sav", "old");
    g_calls.clear();
    const CPDiskFile::SPReplaceCalls watched = {
        [](int fd, const void* bytes, size_t count) { Record("write"); return CPDiskFile::kSystemCalls.write(fd, bytes, count); },
        [](int fd) { Record("fsync"); return CPDiskFile::kSystemCalls.fsync(fd); },
        [](const char* from, const char* to) { Record("rename"); return CPDiskFile::kSystemCalls.rename(from, to); },
    };
    const uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(CPDiskFile::Replace("save1.sav", bytes, sizeof(bytes), watched));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"write |old|", "fsync |old|", "rename |old|"}));
    EXPECT_EQ(dir.Read("save1.sav"), "new");
}

// Watches replacements as the script layer does: records what it is asked and told.
struct SPRecordingObserver : IPDiskWriteObserver {
    bool MayReplace(const std::string& path, uint64_t size) override
    {
        calls.push_back("may " + path + " " + std::to_string(size) + " |" + ReadTarget(path) + "|");
        return allow;
    }
    void Replaced(const std::string& path) override { calls.push_back("replaced " + path + " |" + ReadTarget(path) + "|"); }
    static std::string ReadTarget(const std::string& path)
    {
        std::ifstream target(path);
        return std::string(std::istreambuf_iterator<char>(target), {});
    }

    bool                     allow = true;
    std::vector<std::string> calls;
};

// The observer of the engine's writes is asked before anything is written, and a write it
// refuses leaves the previous file and nothing beside it, without a line of the writer's.
TEST_F(FileWriterTest, AWriteObserverIsAskedFirstAndMayRefuseTheWrite)
{
    dir.Write("score.dat", "previous");
    SPRecordingObserver observer;
    IPDiskWriteObserver* const previous = CPDiskFile::SetWriteObserver(&observer);
    for (const bool allow : {false, true}) {
        observer.allow = allow;
        CPFileWriter writer("score.dat");
        writer.Write("new", 3);
        EXPECT_EQ(writer.Save() == 0, allow);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"score.dat"}) << "nothing beside it";
    }
    CPDiskFile::SetWriteObserver(previous);
    EXPECT_EQ(observer.calls,
              (std::vector<std::string>{"may score.dat 3 |previous|", "may score.dat 3 |previous|", "replaced score.dat |new|"}));
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
