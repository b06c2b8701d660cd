// What the crafted files cost that once made a decoder work far past what it builds: a JPEG
// whose last scan repeats (refused at its 33rd scan), a PNG whose image data or texts inflate to
// 64 MB in 65 KB (not inflated), a run-length TGA at the size bound (work follows its texels)
// and an effect of 80,000 parameters (read in time to its length). Each figure is one decode;
// docs/models.md gives them beside the bounds they hold.
#include "platform/d3d/PFxDesc.h"
#include "platform/d3d/PFxParser.h"
#include "platform/d3d/PImageDecoder.h"
#include "support/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using image_files::Bytes;

void Decode(benchmark::State& state, const Bytes& file)
{
    for (auto _ : state) {
        SPImage image;
        benchmark::DoNotOptimize(DecodeImage(file.data(), file.size(), image));
    }
    state.counters["file KB"] = double(file.size()) / 1024.0;
}

void BM_DecodeJpegRepeatingItsLastScan3000Times(benchmark::State& state)
{
    Decode(state, image_files::JpegRepeatingItsLastScan(2048, 2048, 3000));
}
BENCHMARK(BM_DecodeJpegRepeatingItsLastScan3000Times)->Unit(benchmark::kMillisecond);

void BM_DecodePngWith64MBPastItsRows(benchmark::State& state)
{
    Decode(state, image_files::WithImageData(image_files::PngWritten(64, 64, 8, 2, false), 64u << 20, 0));
}
BENCHMARK(BM_DecodePngWith64MBPastItsRows)->Unit(benchmark::kMillisecond);

// Sixteen texts of 4 MB: each within the 8 MB libpng would inflate a chunk to.
void BM_DecodePngWithTextsOf64MB(benchmark::State& state)
{
    Decode(state, image_files::WithCompressedText(image_files::PngWritten(64, 64, 8, 2, false), 16, 4u << 20));
}
BENCHMARK(BM_DecodePngWithTextsOf64MB)->Unit(benchmark::kMillisecond);

// 2048 x 2048 texels in runs of 128, 5 bytes each: the smallest file at the bound.
void BM_DecodeRunLengthTgaAtTheSizeBound(benchmark::State& state)
{
    Bytes file = image_files::TgaHeader(10, 32, 0x28, 2048, 2048);
    for (int run = 0; run < 2048 * 2048 / 128; ++run) {
        file.push_back(0xFF);                    // a run of 128
        image_files::Put32(file, 0xFF336699u);
    }
    Decode(state, file);
}
BENCHMARK(BM_DecodeRunLengthTgaAtTheSizeBound)->Unit(benchmark::kMillisecond);

void BM_ParseEffectOf80000Parameters(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 80000; ++i)
        text += "float p" + std::to_string(i) + ";\n";
    text += "technique t { pass p { ZEnable = true; } }\n";
    for (auto _ : state) {
        SPFxDesc desc;
        std::vector<std::string> errors;
        benchmark::DoNotOptimize(CPFxParser::Parse(text, desc, errors));
    }
    state.counters["file KB"] = double(text.size()) / 1024.0;
}
BENCHMARK(BM_ParseEffectOf80000Parameters)->Unit(benchmark::kMillisecond);

} // namespace
