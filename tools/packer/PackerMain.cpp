// The archive packer: builds a game archive from a folder, or lists what an archive holds.
//
//   korsavia_packer pack <folder> <archive> [--root <name>]
//   korsavia_packer list <archive>
//
// Packing stores every file below <folder> under the key "<root>\<path below folder>", lower
// case with "\" ("data" is the root unless --root names another), scrambled as the game
// expects. The archive is written beside its target first and then renamed over it, so a
// failed run leaves an earlier archive intact. The game opens archives named "game<N>.dat" in
// its folder "Data"; a higher N wins over a lower one, and loose files win over both.
// The layout is described in docs/archives.md. Exit status 0 on success, 1 on any error.
#include "core/PArchive.h"
#include "core/PArchiveBuilder.h"
#include "core/PArchiveSet.h"
#include "core/PDiskFile.h"
#include "base/PLog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: korsavia_packer pack <folder> <archive> [--root <name>]\n"
                 "       korsavia_packer list <archive>\n");
    return 1;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "korsavia_packer: %s\n", message.c_str());
    return 1;
}

bool ReadWhole(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in)
        return false;
    bytes.resize(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    return static_cast<uintmax_t>(in.gcount()) == size;
}

// The key of a file below folder: root, then the relative path with "\" separators.
std::string KeyOf(const std::string& root, const fs::path& relative)
{
    std::string key = root;
    for (const fs::path& part : relative)
        key += "\\" + part.string();
    return key;
}

bool IsSameFile(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    return fs::exists(b, error) && fs::equivalent(a, b, error);
}

int Pack(const fs::path& folder, const fs::path& archivePath, const std::string& root)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return Fail("[" + folder.string() + "] is not a folder");
    CPArchiveBuilder builder;
    fs::recursive_directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const fs::path path = it->path();
        if (it->is_directory(error))
            continue;
        if (!it->is_regular_file(error)) {
            std::fprintf(stderr, "korsavia_packer: [%s] is not a regular file, skipped\n", path.string().c_str());
            continue;
        }
        if (IsSameFile(path, archivePath) || IsSameFile(path, archivePath.string() + ".tmp"))
            continue;                                       // the archive being written
        std::vector<uint8_t> bytes;
        if (!ReadWhole(path, bytes))
            return Fail("[" + path.string() + "] cannot be read");
        std::string reason;
        const std::string key = KeyOf(root, fs::relative(path, folder));
        if (!builder.AddFile(key, bytes, reason))
            return Fail("[" + key + "] " + reason);
    }
    if (error)
        return Fail("[" + folder.string() + "] cannot be listed: " + error.message());
    std::vector<uint8_t> archive;
    std::string reason;
    if (!builder.Build(archive, reason))
        return Fail(reason);
    if (!CPDiskFile::Replace(archivePath.string(), archive.data(), archive.size()))
        return Fail("[" + archivePath.string() + "] cannot be written");
    std::printf("%s: %zu files, %zu bytes\n", archivePath.string().c_str(), builder.GetFileCount(), archive.size());
    if (!CPArchiveSet::IsArchiveName(archivePath.filename().string()))
        std::fprintf(stderr, "korsavia_packer: note: the game opens only archives named game<N>.dat\n");
    return 0;
}

int List(const fs::path& archivePath)
{
    CPArchive archive(CPArchiveSet::ArchiveNumber(archivePath.filename().string()), archivePath.string());
    if (archive.Open() != 0)
        return Fail("[" + archivePath.string() + "] cannot be read");
    std::vector<std::pair<std::string, uint32_t>> files;
    for (const auto& entry : archive.GetFiles())
        files.emplace_back(entry.first, entry.second.size);
    std::sort(files.begin(), files.end());
    uint64_t total = 0;
    for (const auto& file : files) {
        std::printf("%10u  %s\n", file.second, file.first.c_str());
        total += file.second;
    }
    std::printf("%zu files, %llu bytes\n", files.size(), static_cast<unsigned long long>(total));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    GetLog().SetSink([](EPLogLevel, EPLogTag, const std::string& text) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.find_last_not_of('\n') + 1), text.c_str());
    });
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "list")
        return List(args[1]);
    if (args.size() == 3 && args[0] == "pack")
        return Pack(args[1], args[2], "data");
    if (args.size() == 5 && args[0] == "pack" && args[3] == "--root" && !args[4].empty())
        return Pack(args[1], args[2], args[4]);
    return Usage();
}
