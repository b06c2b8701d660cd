// What the system says of a file: its kind, size and identity whatever name reaches it, whether
// it may be written, a writer's lock, and the room left on its disk.
#include "platform/PFileStatus.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A file, a hard link to it, a symbolic link to it and a folder: the links reach the same file,
// which ReadLinkStatus tells from the symbolic link itself; a name that does not exist has none.
TEST(FileStatus, TellsAFileApartWhateverNameReachesIt)
{
    CPTempDir dir;
    const std::string file = dir.Write("file.txt", "12345");
    std::filesystem::create_hard_link(file, dir.Path() + "/hard.txt");
    std::filesystem::create_symlink(file, dir.Path() + "/soft.txt");
    std::filesystem::create_directory(dir.Path() + "/folder");
    SPFileStatus status, hard, soft, link, folder, none;
    ASSERT_TRUE(ReadFileStatus(file, status));
    EXPECT_TRUE(status.regular);
    EXPECT_EQ(status.size, 5u);
    EXPECT_EQ(status.links, 2u);
    ASSERT_TRUE(ReadFileStatus(dir.Path() + "/hard.txt", hard));
    ASSERT_TRUE(ReadFileStatus(dir.Path() + "/soft.txt", soft));
    ASSERT_TRUE(ReadLinkStatus(dir.Path() + "/soft.txt", link));
    EXPECT_TRUE(hard.IsSameFile(status) && soft.IsSameFile(status));
    EXPECT_TRUE(link.link && !link.regular && !link.IsSameFile(status));
    ASSERT_TRUE(ReadFileStatus(dir.Path() + "/folder", folder));
    EXPECT_TRUE(folder.directory && !folder.regular);
    EXPECT_FALSE(ReadFileStatus(dir.Path() + "/missing", none));
    EXPECT_FALSE(none.regular);

    const int fd = open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    SPFileStatus held;
    EXPECT_TRUE(ReadOpenFileStatus(fd, held) && held.IsSameFile(status));
    EXPECT_TRUE(IsOpenToAppend(fd));
    close(fd);
}

// A file no one may write is marked read-only whoever runs the test, root included; the
// replacement of a file keeps its permissions.
TEST(FileStatus, ReadOnlyFilesAndTheirPermissions)
{
    CPTempDir dir;
    const std::string file = dir.Write("locked.txt", "x");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    SPFileStatus status;
    ASSERT_TRUE(ReadFileStatus(file, status));
    EXPECT_TRUE(status.IsMarkedReadOnly());
    EXPECT_EQ(PermissionsForReplacement(file), 0440u);
    const std::string writable = dir.Write("writable.txt", "x");
    ASSERT_TRUE(ReadFileStatus(writable, status));
    EXPECT_FALSE(status.IsMarkedReadOnly());
    EXPECT_TRUE(MayWriteFile(writable));
}

// A writer's lock: taken without waiting only while no other descriptor holds it.
TEST(FileStatus, TheLockIsTakenWithoutWaitingOnlyWhenFree)
{
    CPTempDir dir;
    const std::string file = dir.Write("temporary", "");
    const int writer = open(file.c_str(), O_RDONLY);
    const int sweep = open(file.c_str(), O_RDONLY);
    ASSERT_TRUE(writer >= 0 && sweep >= 0);
    ASSERT_TRUE(LockFile(writer));
    EXPECT_FALSE(TryLockFile(sweep));
    close(writer);
    EXPECT_TRUE(TryLockFile(sweep));
    close(sweep);
}

// The room left is read for a file, a folder, or a name that does not exist yet (of the folder
// it would be in), and a test may stand in for the disk.
uint64_t g_asked = 0;

bool FullDisk(const std::string&, uint64_t& bytes)
{
    ++g_asked;
    bytes = 12345;
    return true;
}

TEST(FileStatus, TheRoomLeftOnTheDiskIsReadOrStoodInFor)
{
    CPTempDir dir;
    const std::string file = dir.Write("file.txt", "x");
    for (const std::string& path : {file, dir.Path(), dir.Path() + "/new/deeper/file.txt", std::string("relative.txt")}) {
        uint64_t bytes = 0;
        EXPECT_TRUE(ReadFreeDiskBytes(path, bytes)) << path;
        EXPECT_GT(bytes, 0u) << path;
    }
    const PFreeDiskReader previous = SetFreeDiskReader(FullDisk);
    uint64_t bytes = 0;
    EXPECT_TRUE(ReadFreeDiskBytes(file, bytes));
    EXPECT_EQ(bytes, 12345u);
    EXPECT_EQ(g_asked, 1u);
    EXPECT_EQ(SetFreeDiskReader(previous), FullDisk);
}

} // namespace
