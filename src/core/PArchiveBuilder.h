// PArchiveBuilder.h - builds the bytes of a game archive (layout in PArchive.h) from files
// held in memory. Used by the archive packer and by tests.
//
// Keys are lower-cased and split at "\" or "/"; every key must start with the same root
// folder (normally "data", so that "data\meshes\car.rdf" is found by the game's loaders). The
// directory lists each folder's children in byte order of their names, folders and files
// alike, and the file data follow in the same order.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CPFileWriter;

class CPArchiveBuilder {
public:
    CPArchiveBuilder();
    ~CPArchiveBuilder();
    CPArchiveBuilder(const CPArchiveBuilder&) = delete;
    CPArchiveBuilder& operator=(const CPArchiveBuilder&) = delete;

    // Adds a file; false with a reason when the key has fewer than two components, an empty or
    // "." or ".." component, another root than the earlier keys, or clashes with a file or
    // folder already added (the same key twice included).
    bool AddFile(const std::string& key, const std::vector<uint8_t>& bytes, std::string& reason);

    // The whole archive; false with a reason when nothing was added or the file data pass the
    // 2 GB that the directory's offsets can address.
    bool Build(std::vector<uint8_t>& archive, std::string& reason) const;

    size_t GetFileCount() const { return m_fileCount; }

private:
    struct SPNode;
    // Appends the record of node and, depth-first, of its children's; the files' bytes go to
    // data, scrambled, in the same order. False when they pass a signed 32-bit offset's reach.
    static bool WriteRecords(const SPNode& node, CPFileWriter& directory, std::vector<uint8_t>& data);

    std::unique_ptr<SPNode> m_root;
    size_t                  m_fileCount = 0;
};
