#include "core/PDiskFile.h"

#include "base/PLog.h"
#include "core/IPDiskWriteObserver.h"
#include "platform/PFileStatus.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sizes a buffer from a length the data gave; false instead of an exception when the memory
// cannot be had.
bool SizeBuffer(std::vector<uint8_t>& out, size_t size)
{
    try {
        out.assign(size, 0);
        return true;
    } catch (const std::exception&) {            // bad_alloc, length_error
        out.clear();
        return false;
    }
}

// What marks a temporary file of Replace, between the name of its target and the six letters
// or digits mkstemp puts in place of its pattern's "XXXXXX".
const char kTemporaryMark[] = ".korsavia-tmp-";
constexpr size_t kRandomLength = 6;
// Temporary files made in turn when a sweep removes each before its writer locks it.
constexpr int kTemporaryAttempts = 8;

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

IPDiskWriteObserver* g_observer = nullptr;      // of Replace

// Writes the whole buffer to a new temporary file beside path (CreateTemporary) and ends the
// replacement (FinishReplace). False, logged, when it fails; path is then as it was.
bool WriteAndRename(const std::string& path, const uint8_t* data, size_t size, const CPDiskFile::SPReplaceCalls& calls)
{
    if (!CPDiskFile::MayReplaceFile(path))
        return false;
    std::string temporary;
    const int fd = CPDiskFile::CreateTemporary(path, temporary);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR)
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, "File - %s not found\n", path.c_str());   // no folder to hold it
        else
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, "File - %s cannot be created: %s\n", path.c_str(), std::strerror(code));
        return false;
    }
    bool written = true;
    for (size_t done = 0; written && done < size;) {
        const ssize_t count = calls.write(fd, data + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        if (written)
            done += size_t(count);
    }
    return CPDiskFile::FinishReplace(fd, temporary, path, written, calls);
}

// A file at path that may not be written: marked read-only (no write permission for anyone,
// which root's access() would pass), or one this process may not write. The folder would let a
// rename replace it all the same; the game never does.
bool IsReadOnlyFile(const std::string& path)
{
    SPFileStatus status;
    if (!ReadFileStatus(path, status) || !status.regular)
        return false;
    return status.IsMarkedReadOnly() || !MayWriteFile(path);
}

// Whether path still names the file open at fd, which has not been removed.
bool NamesFile(const std::string& path, int fd)
{
    SPFileStatus held, named;
    return ReadOpenFileStatus(fd, held) && held.links > 0 && ReadLinkStatus(path, named) && named.IsSameFile(held);
}

} // namespace

bool CPDiskFile::Open(const std::string& path)
{
    Close();
    // Without blocking, so that a pipe under the name is refused rather than waited on.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    SPFileStatus status;
    if (!ReadOpenFileStatus(fd, status) || !status.regular) {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_size = status.size;
    return true;
}

void CPDiskFile::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_size = 0;
}

bool CPDiskFile::ReadAt(uint64_t offset, size_t size, std::vector<uint8_t>& out, size_t spare)
{
    out.clear();
    if (!HasRange(offset, size) || spare > SIZE_MAX - size)
        return false;
    if (!SizeBuffer(out, size + spare))
        return false;
    const bool read = ReadInto(offset, size, out.data());
    if (!read)
        out.clear();
    return read;
}

bool CPDiskFile::ReadFully(uint64_t offset, size_t size, uint8_t* out)
{
    for (size_t done = 0; done < size;) {
        const ssize_t count = pread(m_fd, out + done, size - done, off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)                          // an error, or the file ended early
            return false;
        done += size_t(count);
    }
    return true;
}

bool CPDiskFile::ReadInto(uint64_t offset, size_t size, uint8_t* out, PieceFn copyPiece)
{
    if (!HasRange(offset, size) || offset > uint64_t(std::numeric_limits<off_t>::max()) - size)
        return false;
    if (!copyPiece)
        return ReadFully(offset, size, out);
    // One buffer for every read (the program has one thread), made once: a fresh block of this
    // size would come from the system each time, and its pages with it.
    static uint8_t* const piece = new uint8_t[kPieceSize];
    for (size_t done = 0; done < size;) {
        const size_t count = size - done < kPieceSize ? size - done : kPieceSize;
        if (!ReadFully(offset + done, count, piece))
            return false;
        copyPiece(out + done, piece, count, done);
        done += count;
    }
    return true;
}

const CPDiskFile::SPReplaceCalls CPDiskFile::kSystemCalls = {::write, ::fsync, std::rename};

bool CPDiskFile::Replace(const std::string& path, const uint8_t* data, size_t size, const SPReplaceCalls& calls)
{
    if (g_observer && !g_observer->MayReplace(path, size))
        return false;
    const bool replaced = WriteAndRename(path, data, size, calls);
    if (g_observer)
        g_observer->Replaced(path);
    return replaced;
}

bool CPDiskFile::MayReplaceFile(const std::string& path)
{
    if (!IsReadOnlyFile(path))
        return true;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, "File - %s not saved: it is read-only, and stays as it was\n", path.c_str());
    errno = EACCES;
    return false;
}

bool CPDiskFile::FinishReplace(int fd, const std::string& temporary, const std::string& path, bool written,
                               const SPReplaceCalls& calls)
{
    // fd stays open, and with it the temporary's lock, until the temporary has its place or is
    // gone: a sweep (RemoveAbandonedTemporary) never takes a file that is being written.
    if (!written || calls.fsync(fd) != 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, "File - %s not saved: write failed (%s)\n", path.c_str(),
                        std::strerror(errno));
        AbandonReplace(fd, temporary);
        return false;
    }
    if (!MayReplaceFile(path)) {
        AbandonReplace(fd, temporary);
        return false;
    }
    if (calls.rename(temporary.c_str(), path.c_str()) == 0) {
        close(fd);                               // its bytes are on the disk already (fsync)
        return true;
    }
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, "File - %s not saved: cannot replace the previous file (%s)\n",
                    path.c_str(), std::strerror(errno));
    AbandonReplace(fd, temporary);
    return false;
}

void CPDiskFile::AbandonReplace(int fd, const std::string& temporary)
{
    const int code = errno;
    std::remove(temporary.c_str());
    if (fd >= 0)
        close(fd);                               // its lock held until the file is gone
    errno = code;
}

IPDiskWriteObserver* CPDiskFile::SetWriteObserver(IPDiskWriteObserver* observer)
{
    IPDiskWriteObserver* previous = g_observer;
    g_observer = observer;
    return previous;
}

int CPDiskFile::CreateTemporary(const std::string& path, std::string& temporary)
{
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string pattern = TemporaryName(path);
        const int fd = mkostemp(&pattern[0], O_CLOEXEC);
        if (fd < 0)
            return -1;
        // The lock a writer holds on its temporary file from its creation to its rename or
        // removal, which every sweep of this or another copy of the game asks for before it
        // removes one; a sweep holds it for a moment only.
        if (fchmod(fd, mode_t(PermissionsForReplacement(path))) != 0 || !LockFile(fd)) {
            const int code = errno;
            AbandonReplace(fd, pattern);
            errno = code;
            return -1;
        }
        if (NamesFile(pattern, fd)) {
            temporary = pattern;
            return fd;
        }
        close(fd);                               // a sweep took it before the lock: make another
    }
    errno = EAGAIN;
    return -1;
}

bool CPDiskFile::RemoveAbandonedTemporary(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    SPFileStatus held;
    const bool removed = ReadOpenFileStatus(fd, held) && held.regular && TryLockFile(fd) && NamesFile(path, fd) &&
                         unlink(path.c_str()) == 0;
    close(fd);
    return removed;
}

std::string CPDiskFile::TemporaryName(const std::string& path)
{
    return path + kTemporaryMark + std::string(kRandomLength, 'X');
}

bool CPDiskFile::IsTemporaryName(const std::string& name)
{
    const size_t markLength = sizeof(kTemporaryMark) - 1;
    if (name.size() <= markLength + kRandomLength)
        return false;
    const size_t random = name.size() - kRandomLength;
    return name.compare(random - markLength, markLength, kTemporaryMark) == 0 &&
           std::all_of(name.begin() + random, name.end(), IsLetterOrDigit);
}
