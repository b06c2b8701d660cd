// Fuzz target of the video stream: the bytes as a video file in a temporary game folder, opened,
// played to its end (or for at most a few hundred steps) with its sound track decoded, and every
// new frame converted.
#include "platform/video/PFFmpegVideoStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The game folder: made once, and the working directory from then on.
void EnterGameFolder()
{
    static bool entered = false;
    if (entered)
        return;
    char folder[] = "/tmp/korsavia-fuzz-video-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0 || mkdir("Data", 0700) != 0 || mkdir("Data/Video", 0700) != 0)
        std::abort();
    entered = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnterGameFolder();
    {
        std::ofstream out("Data/Video/fuzz.avi", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    CPFFmpegVideoStream stream(false);           // the sound track decoded, never played
    if (FAILED(stream.Open("Data\\Video\\fuzz.avi")))
        return 0;
    const int width = stream.GetWidth(), height = stream.GetHeight();
    if (width < 1 || height < 1 || width > CPFFmpegVideoStream::kMaxSide || height > CPFFmpegVideoStream::kMaxSide)
        __builtin_trap();                        // an opened stream always has a size it may show
    std::vector<uint8_t> texels(size_t(width) * height * 4);
    stream.Run();
    for (int step = 0; step < 300; ++step) {
        const HRESULT hr = stream.Update(0.1);
        if (hr == S_OK) {
            stream.CopyFrame(texels.data(), width * 4, D3DFMT_X8R8G8B8);
            stream.CopyFrame(texels.data(), width * 2, D3DFMT_R5G6B5);
        } else if (hr != S_FALSE) {
            break;
        }
        if (step == 150)
            stream.Rewind();
    }
    return 0;
}
