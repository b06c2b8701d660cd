#include "core/PDiskFile.h"

#include "base/PLog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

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

// Writes the whole buffer to a new file at path, checking every step.
EPWriteResult WriteNewFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return EPWriteResult::NotCreated;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    return written && flushed && closed ? EPWriteResult::Written : EPWriteResult::NotWritten;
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
    if (!m_file || offset > m_size || size > m_size - offset || spare > SIZE_MAX - size)
        return false;
    if (!SizeBuffer(out, size + spare))
        return false;
    const bool read = std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0 &&
                      std::fread(out.data(), 1, size, m_file) == size;
    if (!read)
        out.clear();
    return read;
}

bool CPDiskFile::Replace(const std::string& path, const uint8_t* data, size_t size)
{
    const std::string temporary = path + ".tmp";
    const EPWriteResult result = WriteNewFile(temporary, data, size);
    if (result == EPWriteResult::Written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    const int code = errno;
    if (result == EPWriteResult::NotCreated)
        GetLog().Printf(0, "File - %s not found\n", path.c_str());
    else
        GetLog().Printf(0, "File - %s not saved: %s (%s)\n", path.c_str(),
                        result == EPWriteResult::Written ? "cannot replace the previous file" : "write failed",
                        std::strerror(code));
    if (result != EPWriteResult::NotCreated)
        std::remove(temporary.c_str());
    return false;
}
