/*
 * AddFile splits each key into lower-cased names and grows a tree under one root folder, each
 * folder's children in a map ordered by name bytes. Build walks the tree depth-first through
 * WriteRecords, which writes one record per node into a little-endian buffer and appends each
 * file's bytes, scrambled on their own, to a data buffer. The directory is scrambled last and
 * placed between header and data.
 */
#include "core/PArchiveBuilder.h"

#include "core/PArchive.h"
#include "core/PFileWriter.h"
#include "core/PScramble.h"
#include "core/PUtilities.h"

#include <algorithm>
#include <limits>

struct CPArchiveBuilder::SPNode {
    std::string                                    name;
    bool                                           isFolder = true;
    std::vector<uint8_t>                           bytes;    // a file's contents
    std::map<std::string, std::unique_ptr<SPNode>> children; // a folder's, by name
};

namespace {

std::vector<std::string> SplitKey(const std::string& key)
{
    // Starts with one empty name and opens a new one at each separator: "Data/a.rdf" gives "data"
    // and "a.rdf"; a leading, doubled or trailing separator yields an empty name.
    std::vector<std::string> parts(1);
    for (char c : key) {
        if (c == '\\' || c == '/')
            parts.emplace_back();
        else
            parts.back() += ToLowerChar(c);
    }
    return parts;
}

bool IsBadComponent(const std::string& part) { return part.empty() || part == "." || part == ".."; }

} // namespace

CPArchiveBuilder::CPArchiveBuilder() = default;
CPArchiveBuilder::~CPArchiveBuilder() = default;

bool CPArchiveBuilder::AddFile(const std::string& key, const std::vector<uint8_t>& bytes, std::string& reason)
{
    const std::vector<std::string> parts = SplitKey(key);
    if (parts.size() < 2 || std::any_of(parts.begin(), parts.end(), IsBadComponent)) {
        reason = "the key needs a root folder and a file name without empty, \".\" or \"..\" parts";
        return false;
    }
    if (!m_root) {
        m_root = std::make_unique<SPNode>();
        m_root->name = parts[0];
    } else if (m_root->name != parts[0]) {
        reason = "the root folder differs from \"" + m_root->name + "\"";
        return false;
    }
    SPNode* folder = m_root.get();
    for (size_t i = 1; i < parts.size(); ++i) {
        // A clash can meet only a node that existed before this call, since nodes made in this
        // call have no children yet, so a refused key leaves the tree as it was.
        std::unique_ptr<SPNode>& child = folder->children[parts[i]];
        const bool last = i + 1 == parts.size();
        // Refuses a last name already present (the same key twice, or a folder there) and a path
        // through a file, as "data\a" then "data\a\b".
        if (child && (last || !child->isFolder)) {
            reason = "it clashes with a file or folder added before";
            return false;
        }
        if (!child) {
            child = std::make_unique<SPNode>();
            child->name = parts[i];
            child->isFolder = !last;
        }
        folder = child.get();
    }
    // folder now points at the new file's node.
    folder->bytes = bytes;
    ++m_fileCount;
    return true;
}

bool CPArchiveBuilder::WriteRecords(const SPNode& node, CPFileWriter& directory, std::vector<uint8_t>& data)
{
    directory.WriteString(node.name);
    if (!node.isFolder) {
        const size_t offset = data.size();
        // A negative offset marks a folder for the reader, so a file's offset must fit a signed
        // 32-bit value.
        if (offset > size_t(std::numeric_limits<int32_t>::max()) || node.bytes.size() > std::numeric_limits<uint32_t>::max())
            return false;
        directory.WriteInt(static_cast<int32_t>(offset));
        directory.WriteInt(static_cast<int32_t>(node.bytes.size()));
        directory.WriteInt(0);
        data.insert(data.end(), node.bytes.begin(), node.bytes.end());
        // Scrambled separately, as the layout has each file scrambled from its own first byte.
        ScrambleBuffer(data.data() + offset, node.bytes.size());
        return true;
    }
    directory.WriteInt(-1);
    directory.WriteInt(0);
    directory.WriteInt(static_cast<int32_t>(node.children.size()));
    // The map yields children in byte order of their names, so records and data keep that order.
    for (const auto& child : node.children)
        if (!WriteRecords(*child.second, directory, data))
            return false;
    return true;
}

bool CPArchiveBuilder::Build(std::vector<uint8_t>& archive, std::string& reason) const
{
    archive.clear();
    if (!m_root) {
        reason = "no files were added";
        return false;
    }
    CPFileWriter directory("");                   // used as a little-endian byte buffer only
    std::vector<uint8_t> data;
    if (!WriteRecords(*m_root, directory, data)) {
        reason = "the files pass the 2 GB that an archive can address";
        return false;
    }
    std::vector<uint8_t> block = directory.GetBuffer();
    ScrambleBuffer(block.data(), block.size());
    CPFileWriter header("");
    header.WriteInt(static_cast<int32_t>(CPArchive::kMagic));
    header.WriteInt(static_cast<int32_t>(block.size()));
    archive = header.GetBuffer();
    archive.insert(archive.end(), block.begin(), block.end());
    // Offsets count from the end of the directory, so the data need no change once the block's
    // size is known.
    archive.insert(archive.end(), data.begin(), data.end());
    return true;
}
