// NWaveFile.h - a RIFF/WAVE file: its format and its sample data, read in pieces; or a new file
// laid out chunk by chunk.
//
// Reading takes the file whole from disk by its game path (the game archives are not consulted)
// and walks its chunks within the bytes it has: "fmt " and "data" are found by name, in any
// order, with other chunks before, between or after them skipped; odd-sized chunks are padded
// to an even length as the format requires. A chunk never reaches past the end of the file: a
// "data" chunk that claims more bytes than the file holds keeps only what is there (logged), so
// a truncated recording plays the part that survived.
//
// Writing lays out "RIFF"/"WAVE" with "fmt ", a "fact" chunk and "data", collects the samples
// and saves the file at Close without losing an earlier file of that name (core/PFileWriter).
//
// Results: S_OK, E_FAIL for a file that cannot be read or written or is not a WAVE file of this
// shape, E_INVALIDARG for a missing argument, CO_E_NOTINITIALIZED when no file is open.
#pragma once
#include "base/PWinTypes.h"
#include "platform/audio/PDSound8.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

class CNWaveFile {
public:
    enum : DWORD { kWrite = 0, kRead = 1 };      // the mode of Open: 1 reads, anything else writes

    CNWaveFile() = default;
    ~CNWaveFile() { Close(); }                   // an unfinished written file is saved
    CNWaveFile(const CNWaveFile&) = delete;
    CNWaveFile& operator=(const CNWaveFile&) = delete;

    // Reading (mode 1): fileName is a game path; format is not used. Writing: the file is made
    // with format (16 bytes for PCM, 18 + its extra size otherwise). After a failed reading
    // open there is no format and the data size is 0.
    HRESULT Open(const char* fileName, const WAVEFORMATEX* format, DWORD mode);
    // Reading from bytes in memory (name: for the log only); the same rules as a file.
    HRESULT OpenMemory(const uint8_t* bytes, size_t size, const char* name);

    // The format as read or given; null when none. GetFormatSize: 18 + the extra bytes.
    const WAVEFORMATEX* GetFormat() const;
    DWORD GetFormatSize() const { return DWORD(m_format.size()); }
    DWORD GetSize() const { return m_dataSize; } // the "data" chunk's bytes, fixed at Open

    // Reading: back to the first sample byte. Writing: starts the "data" chunk.
    HRESULT ResetFile();
    // Copies up to size bytes from the read position; *read is what came (0 at the end, which
    // is success).
    HRESULT Read(BYTE* destination, DWORD size, DWORD* read);
    // Appends size sample bytes to a file open for writing; *wrote is what was taken.
    HRESULT Write(DWORD size, const BYTE* source, DWORD* wrote);
    // Reading: forgets the file. Writing: fills in the chunk sizes and saves; E_FAIL when the
    // file cannot be written (logged by the writer; an earlier file stays).
    HRESULT Close();

    // The largest file read (bytes); a larger one is refused with a log line.
    static constexpr size_t kMaxFileSize = 64u << 20;
    // The bytes the file fileName holds on the disk; 0 when there is none.
    static uint64_t FileBytes(const std::string& fileName);

private:
    HRESULT ReadHeader();
    HRESULT ReadFormat(size_t offset, uint32_t size);
    bool FindChunk(const char id[4], size_t from, size_t& offset, uint32_t& size) const;
    HRESULT FinishWrite();

    std::vector<uint8_t> m_format;               // WAVEFORMATEX + extra bytes; empty: none
    std::vector<uint8_t> m_file;                 // the whole file (read) or what is written
    std::string          m_name;
    bool                 m_open = false;
    bool                 m_writing = false;
    size_t               m_riffData = 0;         // offset of the form type "WAVE"
    size_t               m_riffEnd = 0;          // end of the RIFF chunk within the file
    size_t               m_dataOffset = 0;       // first sample byte
    DWORD                m_dataSize = 0;
    DWORD                m_dataLeft = 0;         // read: bytes not yet read
    size_t               m_dataChunk = 0;        // write: offset of the "data" chunk header
    size_t               m_factChunk = 0;        // write: offset of the "fact" chunk header
};
