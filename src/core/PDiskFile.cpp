#include "core/PDiskFile.h"

#include "base/PLog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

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

enum class EPWriteResult { Written, NotCreated, NotWritten };

// Writes the whole buffer to a new file beside path, named path + ".XXXXXX" by mkstemp (created
// with O_CREAT | O_EXCL, so nothing planted under a name is followed or overwritten), with the
// permissions of the file it will replace (or the usual ones for a new file), and flushes it to
// the disk. temporary receives its name once it exists.
EPWriteResult WriteNewFile(const std::string& path, const uint8_t* data, size_t size, std::string& temporary)
{
    std::string pattern = path + ".XXXXXX";
    const int fd = mkostemp(&pattern[0], O_CLOEXEC);
    if (fd < 0)
        return EPWriteResult::NotCreated;
    temporary = pattern;
    struct stat previous;
    mode_t mode;
    if (stat(path.c_str(), &previous) == 0) {
        mode = previous.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool written = fchmod(fd, mode) == 0;
    for (size_t done = 0; written && done < size;) {
        const ssize_t count = write(fd, data + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        if (written)
            done += size_t(count);
    }
    written = written && fsync(fd) == 0;
    const int code = errno;
    const bool closed = close(fd) == 0;
    errno = code;
    return written && closed ? EPWriteResult::Written : EPWriteResult::NotWritten;
}

} // namespace

bool CPDiskFile::Open(const std::string& path)
{
    Close();
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    const uintmax_t size = fs::file_size(path, error);
    if (error)
        return false;
    m_file = std::fopen(path.c_str(), "rb");
    m_size = m_file ? size : 0;
    return m_file != nullptr;
}

void CPDiskFile::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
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

bool CPDiskFile::ReadInto(uint64_t offset, size_t size, uint8_t* out, PieceFn copyPiece)
{
    if (!HasRange(offset, size) || std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    if (!copyPiece)
        return std::fread(out, 1, size, m_file) == size;
    // One buffer for every read (the program has one thread), made once: a fresh block of this
    // size would come from the system each time, and its pages with it. A piece is large because
    // each read call costs far more than the bytes it moves.
    static uint8_t* const piece = new uint8_t[kPieceSize];
    for (size_t done = 0; done < size;) {
        const size_t count = size - done < kPieceSize ? size - done : kPieceSize;
        if (std::fread(piece, 1, count, m_file) != count)
            return false;
        copyPiece(out + done, piece, count, done);
        done += count;
    }
    return true;
}

bool CPDiskFile::Replace(const std::string& path, const uint8_t* data, size_t size)
{
    std::string temporary;
    const EPWriteResult result = WriteNewFile(path, data, size, temporary);
    if (result == EPWriteResult::Written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    const int code = errno;
    if (result == EPWriteResult::NotCreated)
        GetLog().Printf(0, "File - %s not found\n", path.c_str());
    else
        GetLog().Printf(0, "File - %s not saved: %s (%s)\n", path.c_str(),
                        result == EPWriteResult::Written ? "cannot replace the previous file" : "write failed",
                        std::strerror(code));
    if (!temporary.empty())
        std::remove(temporary.c_str());
    return false;
}
