// PArchive.h - one game archive ("Data\gameN.dat"): its directory, read into a table of files.
//
// Layout (all numbers little-endian):
//   0      4  magic 0xAF1627C4
//   4      4  D, the size of the directory block in bytes
//   8      D  the directory block, scrambled from table index 0
//   8 + D     the file data; each file scrambled on its own from table index 0
// The directory block is one record, the root, written depth-first. A record is: a 32-bit
// name length L, L name bytes, a signed 32-bit offset (0 or more: a file at that offset from
// 8 + D; negative: a folder), a 32-bit file size, and a signed 32-bit child count (for a folder,
// the number of records that follow as its children). A file's key is the path of names from
// the root (the root's included) joined with "\", lower-cased: "data\meshes\car.rdf".
#pragma once
#include "core/PHashMap.h"
#include "base/PWinTypes.h"

#include <cstdint>
#include <string>
#include <utility>

struct SPArchiveEntry {
    uint64_t offset = 0;                         // from the start of the archive file
    uint32_t size = 0;                           // bytes
};

class CPArchive {
public:
    static constexpr uint32_t kMagic = 0xAF1627C4u;
    static constexpr size_t   kHeaderSize = 8;
    static constexpr size_t   kMinRecordSize = 16; // a record with an empty name
    static constexpr size_t   kMaxDepth = 256;   // folders below the root; deeper is damage
    // Every key repeats the names of its folders, so a long folder name with many children
    // would make far more key bytes than the directory holds. The paths built while reading
    // (files' keys and folders' prefixes) may take at most this many bytes per directory byte;
    // more is damage. Real archives use about two.
    static constexpr size_t   kMaxKeyBytesPerDirectoryByte = 16;

    // number: the archive's number (higher wins); path: the archive file on disk, resolved.
    CPArchive(int number, std::string path) : m_number(number), m_path(std::move(path)) {}
    CPArchive(const CPArchive&) = delete;
    CPArchive& operator=(const CPArchive&) = delete;

    // Reads the header and the directory into the file table. 0, or E_FAIL when the file
    // cannot be read, its magic is wrong or its directory is damaged (a length, count or file
    // range beyond the bytes present, folders nested deeper than kMaxDepth, keys longer in all
    // than kMaxKeyBytesPerDirectoryByte times the directory); the failure is logged and the
    // table is then empty.
    HRESULT Open();

    // Parses an unscrambled directory block into the table. dataBase is 8 + D, archiveSize the
    // size of the archive file: every file must lie inside it. False with a short reason when
    // the block is damaged (the table may then hold part of it).
    bool ParseDirectory(const uint8_t* block, size_t size, uint64_t dataBase, uint64_t archiveSize,
                        std::string& reason);

    // The entry stored under the lower-case key, or null.
    const SPArchiveEntry* Find(const std::string& key) const { return m_files.Find(key); }
    size_t GetFileCount() const { return m_files.size(); }
    int GetNumber() const { return m_number; }
    const std::string& GetPath() const { return m_path; }
    const CPHashMap<SPArchiveEntry>& GetFiles() const { return m_files; }

private:
    HRESULT Fail(const std::string& reason);     // logs, empties the table, answers E_FAIL

    CPHashMap<SPArchiveEntry> m_files;           // lower-case key -> where the bytes lie
    int                       m_number;
    std::string               m_path;
};
