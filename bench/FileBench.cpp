// Loading a 10 MB data file from a game archive against reading the same bytes from a loose
// file. The archive adds a hash look-up and the unscrambling pass; the ratio of the two times
// is the figure to watch.
#include "core/PArchiveBuilder.h"
#include "core/PArchiveSet.h"
#include "core/PFile.h"
#include "core/PFileWriter.h"
#include "core/PRandom.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileSize = 10 * 1024 * 1024;

// A game folder in a temporary directory, the working directory while the benchmarks run:
// "Data/loose.bin" and "Data/game1.dat" holding "data\packed.bin", both the same 10 MB.
class CPBenchFolder {
public:
    CPBenchFolder()
    {
        fs::create_directory("Data");
        SeedRand(7);
        std::vector<uint8_t> bytes(kFileSize);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(Rand());
        Save("Data\\loose.bin", bytes);
        CPArchiveBuilder builder;
        std::vector<uint8_t> archive;
        std::string reason;
        builder.AddFile("data\\packed.bin", bytes, reason);
        builder.Build(archive, reason);
        Save("Data\\game1.dat", archive);
        OpenArchives();
    }
    ~CPBenchFolder() { GetArchiveSet().Close(); }

private:
    static void Save(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        CPFileWriter writer(name);
        writer.Write(bytes.data(), static_cast<int>(bytes.size()));
        writer.Save();
    }

    CPTempDir m_folder;                          // the working directory while it lives
};

void LoadFile(benchmark::State& state, const char* name)
{
    static CPBenchFolder folder;
    for (auto _ : state) {
        CPFile file(name);
        if (file.Load() != 0 || file.GetLength() != kFileSize) {
            state.SkipWithError("the file did not load");
            break;
        }
        benchmark::DoNotOptimize(file.GetData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_LoadLooseFile(benchmark::State& state) { LoadFile(state, "data\\loose.bin"); }
void BM_LoadFromArchive(benchmark::State& state) { LoadFile(state, "data\\packed.bin"); }

BENCHMARK(BM_LoadLooseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromArchive)->Unit(benchmark::kMillisecond);

} // namespace
