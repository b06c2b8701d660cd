/*
 * Answers questions about files through stat, lstat, fstat, access, fcntl, flock and statvfs, and
 * turns each stat result into an SPFileStatus through Describe. The free-disk reading goes through
 * one global function pointer: a test may swap in its own, and otherwise the statvfs walk is used.
 */
#include "platform/PFileStatus.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool Describe(int result, const struct stat& info, SPFileStatus& status)
{
    // Reset first, so a failed call leaves every field at zero and false, and errno still holds
    // the failing call's reason.
    status = SPFileStatus();
    if (result != 0)
        return false;
    status.device = uint64_t(info.st_dev);
    status.inode = uint64_t(info.st_ino);
    status.size = info.st_size > 0 ? uint64_t(info.st_size) : 0;
    status.links = uint64_t(info.st_nlink);
    // Keeps the permission, setuid, setgid and sticky bits: a mode of 0100644 gives 0644 and
    // regular true.
    status.permissions = uint32_t(info.st_mode & 07777);
    status.regular = S_ISREG(info.st_mode);
    status.directory = S_ISDIR(info.st_mode);
    status.link = S_ISLNK(info.st_mode);
    return true;
}

// flock, tried again when a signal cut it short.
bool Flock(int fd, int operation)
{
    int locked = -1;
    do {
        locked = flock(fd, operation);
    } while (locked != 0 && errno == EINTR);
    return locked == 0;
}

// The file system's own reading: asks path, or the nearest folder above it that exists.
bool SystemFreeDiskBytes(const std::string& path, uint64_t& bytes)
{
    std::filesystem::path asked = path.empty() ? "." : path;
    struct statvfs info;
    while (statvfs(asked.c_str(), &info) != 0) {
        // Only a missing name climbs. For "Data/Saves/new/a.sav" with "new" absent, the walk asks
        // "Data/Saves/new", then "Data/Saves". Any other error, or a path with nothing left to
        // drop, fails.
        if ((errno != ENOENT && errno != ENOTDIR) || !asked.has_relative_path())
            return false;
        asked = asked.parent_path().empty() ? "." : asked.parent_path();
    }
    // The blocks free to unprivileged users, times the fragment size that statvfs counts them in.
    bytes = uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
    return true;
}

PFreeDiskReader g_freeDiskReader = nullptr;     // a test's; null: the system's

} // namespace

bool ReadFileStatus(const std::string& path, SPFileStatus& status)
{
    struct stat info;
    return Describe(stat(path.c_str(), &info), info, status);
}

bool ReadLinkStatus(const std::string& path, SPFileStatus& status)
{
    struct stat info;
    return Describe(lstat(path.c_str(), &info), info, status);
}

bool ReadOpenFileStatus(int fd, SPFileStatus& status)
{
    struct stat info;
    return Describe(fstat(fd, &info), info, status);
}

bool MayWriteFile(const std::string& path)
{
    return access(path.c_str(), W_OK) == 0;
}

uint32_t PermissionsForReplacement(const std::string& path)
{
    SPFileStatus previous;
    if (ReadFileStatus(path, previous))
        return previous.permissions;
    // The mask can only be read by setting it, so it is set to zero and put back at once. A mask
    // of 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return uint32_t(0666 & ~mask);
}

bool IsOpenToAppend(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags != -1 && (flags & O_APPEND) != 0;
}

bool LockFile(int fd)
{
    return Flock(fd, LOCK_EX);
}

bool TryLockFile(int fd)
{
    return Flock(fd, LOCK_EX | LOCK_NB);
}

bool ReadFreeDiskBytes(const std::string& path, uint64_t& bytes)
{
    // Zeroed first, so a failed reading answers 0 bytes.
    bytes = 0;
    return g_freeDiskReader ? g_freeDiskReader(path, bytes) : SystemFreeDiskBytes(path, bytes);
}

PFreeDiskReader SetFreeDiskReader(PFreeDiskReader reader)
{
    const PFreeDiskReader previous = g_freeDiskReader;
    g_freeDiskReader = reader;
    return previous;
}
