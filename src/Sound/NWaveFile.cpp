/*
 * Reads a WAVE file by taking its bytes whole into m_file and walking its chunks, or builds a new
 * file in m_file and saves it at Close. For reading, Open loads the disk file and hands the bytes
 * to OpenMemory. That runs ReadHeader, which finds and parses "fmt ", then ResetFile, which finds
 * "data" and sets the read position; Read then copies from an offset derived from m_dataSize and
 * m_dataLeft. For writing, Open lays out the headers, ResetFile starts the data chunk, Write
 * appends, and Close runs FinishWrite to patch the sizes and save.
 */
#include "Sound/NWaveFile.h"

#include "core/PDiskFile.h"
#include "core/PFileWriter.h"
#include "base/PLog.h"
#include "platform/PPathResolver.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kChunkHeader = 8;               // identifier and 32-bit size
constexpr size_t kPcmFormatBytes = 16;           // the format without its extra-size field

// Little-endian, as RIFF stores its numbers: bytes 10 27 00 00 read as 0x2710, which is 10000.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

// Appends the four identifier bytes and a four-byte size; the 0 sizes given for "RIFF" and "data"
// are patched in FinishWrite.
void AppendChunkHeader(std::vector<uint8_t>& out, const char id[4], uint32_t size)
{
    out.insert(out.end(), id, id + 4);
    out.resize(out.size() + 4);
    PutU32(out, out.size() - 4, size);
}

} // namespace

const WAVEFORMATEX* CNWaveFile::GetFormat() const
{
    // An empty m_format means none; otherwise it holds at least a full WAVEFORMATEX, because Open
    // and ReadFormat size it so.
    return m_format.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(m_format.data());
}

HRESULT CNWaveFile::Open(const char* fileName, const WAVEFORMATEX* format, DWORD mode)
{
    if (!fileName)
        return E_INVALIDARG;
    // Closing first finishes and saves a file that was open for writing before the new open
    // replaces its bytes.
    Close();
    m_format.clear();
    m_dataSize = 0;
    if (mode != kRead) {
        if (!format)
            return E_INVALIDARG;
        std::string path;
        if (!ResolveWritePath(fileName, path))
            return E_FAIL;
        // PCM writes the 16-byte format without cbSize; other formats write the 18-byte structure
        // plus cbSize extra bytes, so a cbSize of 2 gives 20.
        const size_t formatBytes = format->wFormatTag == WAVE_FORMAT_PCM ? kPcmFormatBytes
                                                                         : sizeof(WAVEFORMATEX) + format->cbSize;
        const uint8_t* first = reinterpret_cast<const uint8_t*>(format);
        // m_format keeps at least sizeof(WAVEFORMATEX) bytes so GetFormat can be read as the whole
        // structure; for PCM its cbSize is set to 0 there.
        m_format.assign(first, first + std::max(formatBytes, sizeof(WAVEFORMATEX)));
        if (format->wFormatTag == WAVE_FORMAT_PCM)
            reinterpret_cast<WAVEFORMATEX*>(m_format.data())->cbSize = 0;
        m_file.clear();
        AppendChunkHeader(m_file, "RIFF", 0);
        m_file.insert(m_file.end(), {'W', 'A', 'V', 'E'});
        AppendChunkHeader(m_file, "fmt ", uint32_t(formatBytes));
        m_file.insert(m_file.end(), first, first + formatBytes);
        // RIFF pads an odd chunk to an even length: 19 format bytes get one zero byte.
        if (formatBytes & 1)
            m_file.push_back(0);
        // The fact chunk gets four placeholder bytes, which FinishWrite overwrites with 0; its
        // offset also fixes where ResetFile starts the data chunk.
        m_factChunk = m_file.size();
        AppendChunkHeader(m_file, "fact", 4);
        m_file.insert(m_file.end(), {0xFF, 0xFF, 0xFF, 0xFF});
        m_name = fileName;
        m_open = true;
        m_writing = true;
        return ResetFile();
    }

    std::string path;
    CPDiskFile file;
    if (!ResolveExistingPath(fileName, path) || !file.Open(path))
        return E_FAIL;
    // The whole file is read into memory, so its size is checked first: anything over 64 MiB is
    // refused.
    if (file.GetSize() > kMaxFileSize) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Wav, "WAV: [%s] %llu bytes is more than a sound may have", fileName,
                        static_cast<unsigned long long>(file.GetSize()));
        return E_FAIL;
    }
    std::vector<uint8_t> bytes;
    if (!file.ReadAt(0, size_t(file.GetSize()), bytes))
        return E_FAIL;
    return OpenMemory(bytes.data(), bytes.size(), fileName);
}

uint64_t CNWaveFile::FileBytes(const std::string& fileName)
{
    std::string path;
    CPDiskFile file;
    // 0 both for a missing file and for an empty one.
    return ResolveExistingPath(fileName, path) && file.Open(path) ? file.GetSize() : 0;
}

HRESULT CNWaveFile::OpenMemory(const uint8_t* bytes, size_t size, const char* name)
{
    Close();
    m_format.clear();
    m_dataSize = 0;
    // A null pointer is accepted only with size 0, which then fails in ReadHeader as shorter than
    // 12 bytes.
    if (!bytes && size > 0)
        return E_INVALIDARG;
    m_file.assign(bytes, bytes + size);
    m_name = name ? name : "";
    m_open = true;
    m_writing = false;
    // On failure the object is left closed, with no format and m_dataSize 0, so GetFormat answers
    // null.
    if (FAILED(ReadHeader()) || FAILED(ResetFile())) {
        m_format.clear();
        m_file.clear();
        m_open = false;
        return E_FAIL;
    }
    // m_dataSize is set only after ResetFile, which is what confines its log line to this call;
    // the clamped m_dataLeft becomes the fixed data size.
    m_dataSize = m_dataLeft;
    return S_OK;
}

bool CNWaveFile::FindChunk(const char id[4], size_t from, size_t& offset, uint32_t& size) const
{
    size_t position = from;
    // The next header lies past the payload, plus one pad byte when the size is odd, computed in
    // 64 bits so a huge claimed size cannot wrap: a chunk at 12 of size 25 leads to 12 + 8 + 25 +
    // 1 = 46.
    while (position + kChunkHeader <= m_riffEnd) {
        const uint8_t* header = m_file.data() + position;
        const uint32_t chunkSize = GetU32(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            offset = position + kChunkHeader;
            size = chunkSize;
            return true;
        }
        const uint64_t next = uint64_t(position) + kChunkHeader + chunkSize + (chunkSize & 1);
        if (next > m_riffEnd)
            return false;
        position = size_t(next);
    }
    return false;
}

HRESULT CNWaveFile::ReadHeader()
{
    if (m_file.size() < 12 || std::memcmp(m_file.data(), "RIFF", 4) != 0 ||
        std::memcmp(m_file.data() + 8, "WAVE", 4) != 0)
        return E_FAIL;
    // The chunks are walked to the end of the file whatever the RIFF size says: writers that
    // stream leave it 0 or too large, and nothing is read beyond the bytes at hand either way.
    m_riffData = 8;
    m_riffEnd = m_file.size();
    size_t offset = 0;
    uint32_t size = 0;
    // The search starts at 12, just past "WAVE"; a format chunk under 16 bytes cannot hold the PCM
    // fields.
    if (!FindChunk("fmt ", m_riffData + 4, offset, size) || size < kPcmFormatBytes)
        return E_FAIL;
    return ReadFormat(offset, size);
}

HRESULT CNWaveFile::ReadFormat(size_t offset, uint32_t size)
{
    // A chunk that claims more than the file holds is cut to the bytes present.
    const size_t available = std::min<size_t>(size, m_riffEnd - offset);
    if (available < kPcmFormatBytes)
        return E_FAIL;
    const uint8_t* p = m_file.data() + offset;
    size_t extra = 0;
    if (GetU16(p) != WAVE_FORMAT_PCM) {
        // Other formats carry their extra size and extra bytes inside the chunk.
        if (available < sizeof(WAVEFORMATEX))
            return E_FAIL;
        extra = GetU16(p + kPcmFormatBytes);
        if (available < sizeof(WAVEFORMATEX) + extra)
            return E_FAIL;
    }
    // The buffer is sizeof(WAVEFORMATEX) + extra bytes, zero-filled, so a PCM format gets cbSize 0
    // even when its chunk has 18 bytes.
    m_format.assign(sizeof(WAVEFORMATEX) + extra, 0);
    std::memcpy(m_format.data(), p, kPcmFormatBytes);
    // Copies cbSize and its extra bytes; for PCM extra is 0, so this runs only for other formats.
    if (extra > 0 || GetU16(p) != WAVE_FORMAT_PCM)
        std::memcpy(m_format.data() + kPcmFormatBytes, p + kPcmFormatBytes, 2 + extra);
    return S_OK;
}

HRESULT CNWaveFile::ResetFile()
{
    if (!m_open)
        return CO_E_NOTINITIALIZED;
    if (m_writing) {
        // The data chunk starts after the 4-byte fact value; cutting the file there and appending
        // a header of size 0 starts an empty data chunk.
        m_dataChunk = m_factChunk + kChunkHeader + 4; // samples written so far are dropped
        m_file.resize(m_dataChunk);
        AppendChunkHeader(m_file, "data", 0);
        return S_OK;
    }
    size_t offset = 0;
    uint32_t size = 0;
    if (!FindChunk("data", m_riffData + 4, offset, size))
        return E_FAIL;
    // A claim of 5000 bytes with only 3000 after the header leaves 3000 to read.
    const size_t available = m_riffEnd - offset;
    if (size > available) {
        if (m_dataSize == 0)                     // said once, when the file is opened
            GetLog().Printf(EPLogLevel::Warning, EPLogTag::Wav, "WAV: [%s] data chunk claims %u bytes, the file holds %u", m_name.c_str(),
                            unsigned(size), unsigned(available));
        size = uint32_t(available);
    }
    m_dataOffset = offset;
    // Read derives its position from m_dataSize - m_dataLeft, so resetting m_dataLeft rewinds to
    // the first sample.
    m_dataLeft = size;
    return S_OK;
}

HRESULT CNWaveFile::Read(BYTE* destination, DWORD size, DWORD* read)
{
    if (!m_open || m_writing)
        return CO_E_NOTINITIALIZED;
    if (!destination || !read)
        return E_INVALIDARG;
    *read = 0;
    // With m_dataSize 1000 and 700 left, the read starts at m_dataOffset + 300; asking for 1024
    // gives 700, and the next call gives 0.
    const DWORD count = std::min(size, m_dataLeft);
    const size_t position = m_dataOffset + (m_dataSize - m_dataLeft);
    if (position + count > m_file.size())
        return E_FAIL;
    std::memcpy(destination, m_file.data() + position, count);
    m_dataLeft -= count;
    *read = count;
    return S_OK;
}

HRESULT CNWaveFile::Write(DWORD size, const BYTE* source, DWORD* wrote)
{
    if (!m_open || !m_writing)
        return CO_E_NOTINITIALIZED;
    if (!source || !wrote)
        return E_INVALIDARG;
    // Samples go straight after the data chunk header; the chunk sizes are written only in
    // FinishWrite.
    m_file.insert(m_file.end(), source, source + size);
    *wrote = size;
    return S_OK;
}

HRESULT CNWaveFile::FinishWrite()
{
    // For PCM the data header sits at 48 (12 + 24 + 12); with 1001 sample bytes the file is 1057
    // long, dataBytes is 1001, a pad byte makes 1058, and the RIFF size is 1050.
    const uint32_t dataBytes = uint32_t(m_file.size() - m_dataChunk - kChunkHeader);
    PutU32(m_file, m_dataChunk + 4, dataBytes);
    if (dataBytes & 1)
        m_file.push_back(0);
    PutU32(m_file, 4, uint32_t(m_file.size() - kChunkHeader));
    PutU32(m_file, m_factChunk + kChunkHeader, 0);
    CPFileWriter writer(m_name);
    writer.Write(m_file.data(), int(m_file.size()));
    return writer.Save();
}

HRESULT CNWaveFile::Close()
{
    if (!m_open)
        return CO_E_NOTINITIALIZED;
    // Close answers FinishWrite's result when writing; the state is cleared either way, and
    // shrink_to_fit frees the buffer.
    const HRESULT hr = m_writing ? FinishWrite() : S_OK;
    m_open = false;
    m_writing = false;
    m_file.clear();
    m_file.shrink_to_fit();
    return hr;
}
