/*
 * Lists the regular files in a fuzz target's corpus folder under the source tree, sorts their
 * paths and reads each file whole in binary into a named seed. FuzzSeeds keeps only the bytes. The
 * error_code overload of the directory iterator makes a missing folder yield no entries instead of
 * throwing.
 */
#include "support/FuzzSeeds.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

std::vector<SPFuzzSeed> FuzzSeedFiles(const std::string& target)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(KORSAVIA_SOURCE_DIR) / "fuzz" / "corpus" / target, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Directory iteration order is unspecified, so the paths are sorted to give name order.
    std::sort(files.begin(), files.end());
    std::vector<SPFuzzSeed> seeds;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.push_back({file.filename().string(), std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    return seeds;
}

std::vector<std::string> FuzzSeeds(const std::string& target)
{
    std::vector<std::string> seeds;
    for (SPFuzzSeed& seed : FuzzSeedFiles(target))
        seeds.push_back(std::move(seed.bytes));
    return seeds;
}
