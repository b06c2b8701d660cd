/*
 * Open reads the header and directory block through one disk file, unscrambles the block and hands
 * it to ParseDirectory, which fills the table of lower-case keys. Every failure goes through Fail,
 * so an unreadable archive keeps an empty table and a logged reason. ParseDirectory walks the
 * depth-first records with a stack of folders still owed children.
 */
#include "core/PArchive.h"

#include "base/PByteReader.h"
#include "core/PDiskFile.h"
#include "base/PLog.h"
#include "core/PScramble.h"
#include "core/PUtilities.h"

#include <vector>

namespace {

// A folder whose children are still being read.
struct SPOpenFolder {
    std::string prefix;                          // its path followed by "\"
    // Records of its children not yet read; the next record belongs to the innermost folder with
    // any left.
    int32_t     childrenLeft;
};

} // namespace

HRESULT CPArchive::Fail(const std::string& reason)
{
    m_files.Clear();
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Archive, "Cannot read game archive\n");
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Archive, "Archive: [%s] %s", m_path.c_str(), reason.c_str());
    return E_FAIL;
}

HRESULT CPArchive::Open()
{
    m_files.Clear();
    CPDiskFile file;
    if (!file.Open(m_path))
        return Fail("cannot be opened");
    std::vector<uint8_t> header;
    if (!file.ReadAt(0, kHeaderSize, header))
        return Fail("is shorter than its header");
    CPByteReader reader(header.data(), header.size());
    const uint32_t magic = reader.ReadUInt();
    const uint32_t directorySize = reader.ReadUInt();
    if (magic != kMagic)
        return Fail("has a wrong magic number");
    std::vector<uint8_t> block;
    // The directory's size comes from the header; a failed read is reported as a directory running
    // past the file.
    if (!file.ReadAt(kHeaderSize, directorySize, block))
        return Fail("has a directory of " + std::to_string(directorySize) + " bytes, beyond its end");
    UnscrambleBuffer(block.data(), block.size());
    std::string reason;
    // Files' offsets count from 8 + D, and each file must end within the file's size.
    if (!ParseDirectory(block.data(), block.size(), kHeaderSize + directorySize, file.GetSize(), reason))
        return Fail(reason);
    return S_OK;
}

bool CPArchive::ParseDirectory(const uint8_t* block, size_t size, uint64_t dataBase,
                               uint64_t archiveSize, std::string& reason)
{
    CPByteReader reader(block, size);
    std::vector<SPOpenFolder> folders;            // an explicit, bounded stack: no recursion
    std::string prefix;                           // the root's
    const uint64_t keyBudget = uint64_t(size) * kMaxKeyBytesPerDirectoryByte;
    uint64_t keyBytes = 0;                        // of every path built so far
    for (;;) {
        const uint32_t nameLength = reader.ReadUInt();
        // Checked before the name is read, so a damaged length is refused without building a
        // string of that size.
        if (nameLength > reader.GetRemaining()) {
            reason = "has a directory record that runs past the directory";
            return false;
        }
        keyBytes += prefix.size() + nameLength;
        // A 1,000-byte directory allows paths of 16,000 bytes in all; counted before the path is
        // built.
        if (keyBytes > keyBudget) {
            reason = "has keys longer than " + std::to_string(kMaxKeyBytesPerDirectoryByte) +
                     " times its directory: " + prefix.substr(0, 64);
            return false;
        }
        std::string path = prefix + reader.ReadChars(nameLength);
        const int32_t offset = reader.ReadInt();
        const uint32_t fileSize = reader.ReadUInt();
        const int32_t childCount = reader.ReadInt();
        if (reader.HasFailed()) {
            reason = "has a directory record that runs past the directory";
            return false;
        }
        if (offset >= 0) {
            const uint64_t start = dataBase + static_cast<uint64_t>(offset);
            // No sum here can overflow: in a 100-byte file, a start of 90 with size 20 fails as 20
            // > 10.
            if (start > archiveSize || fileSize > archiveSize - start) {
                reason = "has a file beyond its end: " + path;
                return false;
            }
            m_files.Set(ToLowerString(path), SPArchiveEntry{start, fileSize});
        } else if (childCount > 0) {
            // Every child takes at least 16 bytes, so 160 bytes left allow at most 10 children.
            if (static_cast<size_t>(childCount) > reader.GetRemaining() / kMinRecordSize) {
                reason = "has a folder with more children than its directory holds: " + path;
                return false;
            }
            if (folders.size() >= kMaxDepth) {
                reason = "has folders nested deeper than " + std::to_string(kMaxDepth) + ": " + path;
                return false;
            }
            folders.push_back({path + "\\", childCount});
        }
        // Folders whose children are all read close; an empty stack means the root and all below
        // it are done, a root that is a file included.
        while (!folders.empty() && folders.back().childrenLeft == 0)
            folders.pop_back();
        if (folders.empty())
            return true;
        // The next record counts against the innermost open folder and takes its prefix.
        --folders.back().childrenLeft;
        prefix = folders.back().prefix;
    }
}
