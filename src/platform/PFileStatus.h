// PFileStatus.h - what the engine asks the system about a file on disk: its size, what tells it
// apart (device and inode, whatever name reaches it), its kind, its names, whether it may be
// written, the advisory lock of a writer, and the room left on its disk.
//
// Paths are paths on disk (already resolved, platform/PPathResolver.h). Every answer that can
// fail answers false and leaves the status empty; errno tells why. Not thread safe where noted.
#pragma once
#include <cstdint>
#include <string>

struct SPFileStatus {
    uint64_t device = 0;                         // with inode: the file, whatever name reaches it
    uint64_t inode = 0;
    uint64_t size = 0;                           // bytes; a sparse file's apparent size
    uint64_t links = 0;                          // the names it has; 0 once it has been removed
    uint32_t permissions = 0;                    // the mode's permission bits (07777)
    bool     regular = false;                    // a regular file
    bool     directory = false;
    bool     link = false;                       // a symbolic link (ReadLinkStatus only)

    bool IsSameFile(const SPFileStatus& other) const { return device == other.device && inode == other.inode; }
    // No write permission for anyone, which even root's access() would pass.
    bool IsMarkedReadOnly() const { return (permissions & 0222) == 0; }
};

// The status of the file at path, every link on the way followed; false when there is none.
bool ReadFileStatus(const std::string& path, SPFileStatus& status);
// As ReadFileStatus, but a link at the end of path is described itself, not followed.
bool ReadLinkStatus(const std::string& path, SPFileStatus& status);
// The status of the file open at descriptor fd.
bool ReadOpenFileStatus(int fd, SPFileStatus& status);

// Whether this process may write the file at path (its permissions, its owner, a read-only
// mount).
bool MayWriteFile(const std::string& path);
// The permissions a replacement of the file at path takes: the file's own, or those of a new
// file under the process's mask when there is none.
uint32_t PermissionsForReplacement(const std::string& path);
// Whether descriptor fd was opened to append: every write goes to the file's end.
bool IsOpenToAppend(int fd);

// Takes the advisory lock of the whole file open at fd (flock, exclusive), waiting while another
// descriptor holds it; every descriptor that shares fd (dup) holds it too, until the last closes.
bool LockFile(int fd);
// The same lock, taken only when nobody holds it: false at once when another writer does.
bool TryLockFile(int fd);

// The bytes a process without privileges may still write on the file system that holds path (a
// file or a folder; a name that does not exist yet is asked of its folder). False when it cannot
// be read.
bool ReadFreeDiskBytes(const std::string& path, uint64_t& bytes);
// The reading of ReadFreeDiskBytes: a test installs its own to stand for a disk that is nearly
// full; null restores the system's. Answers the previous one (null for the system's). Not thread
// safe.
using PFreeDiskReader = bool (*)(const std::string& path, uint64_t& bytes);
PFreeDiskReader SetFreeDiskReader(PFreeDiskReader reader);
