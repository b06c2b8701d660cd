// The FFmpeg video stream: the fuzz seeds (with and without a sound track) play to their end,
// rewinding, the pixel formats it writes, use before a file is open, files that would make
// FFmpeg reach for other files, and the bounds of what opening a file decodes. The sound heard
// is the video player's test (Render).
#include "platform/PFFmpegInput.h"
#include "platform/video/PFFmpegVideoStream.h"
#include "platform/video/PVideoWriter.h"
#include "support/FuzzSeeds.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/VideoFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Two frames of 32 x 16: red, then blue, at 10 frames a second.
std::string RedThenBlue()
{
    CPVideoWriter writer;
    EXPECT_TRUE(writer.Open(32, 16, 10));
    EXPECT_TRUE(writer.WriteFrame(std::vector<uint32_t>(32 * 16, 0xFFE00000)));
    EXPECT_TRUE(writer.WriteFrame(std::vector<uint32_t>(32 * 16, 0xFF0000E0)));
    std::string bytes;
    EXPECT_TRUE(writer.Finish(bytes));
    return bytes;
}

class VideoStreamTest : public ::testing::Test {
protected:
    CPTempDir           game;
    CPLogCapture        log;
    CPFFmpegVideoStream stream{false};          // sound tracks decoded, not heard: the caller's clock
};

// The seeds named "bound-" are files the stream must refuse or cut short: none shows a picture.
TEST_F(VideoStreamTest, TheFuzzSeedsPlayToTheirEnd)
{
    const std::vector<SPFuzzSeed> seeds = FuzzSeedFiles("video_reader");
    ASSERT_FALSE(seeds.empty());
    for (const SPFuzzSeed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        const bool bound = seed.name.rfind("bound-", 0) == 0;
        game.Write("Data/Video/seed.avi", seed.bytes);
        const HRESULT opened = stream.Open("Data\\Video\\seed.avi");
        if (bound && opened == VFW_E_UNSUPPORTED_STREAM)
            continue;
        ASSERT_EQ(opened, S_OK);
        const int width = stream.GetWidth(), height = stream.GetHeight();
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        std::vector<uint8_t> texels(size_t(width) * height * 4);
        ASSERT_EQ(stream.Run(), S_OK);
        int frames = 0, steps = 0;
        for (HRESULT hr = S_OK; hr != MS_S_ENDOFSTREAM && steps < 100; ++steps) {
            hr = stream.Update(0.05);
            ASSERT_TRUE(hr == S_OK || hr == S_FALSE || hr == MS_S_ENDOFSTREAM) << std::hex << hr;
            if (hr == S_OK) {
                ++frames;
                for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5})
                    EXPECT_EQ(stream.CopyFrame(texels.data(), width * 4, format), S_OK) << format;
            }
        }
        EXPECT_LT(steps, 100);
        EXPECT_EQ(stream.Update(0.05), MS_S_ENDOFSTREAM);   // ended stays ended
        if (bound) {
            EXPECT_EQ(frames, 0);
            continue;
        }
        EXPECT_GT(frames, 0);
        EXPECT_EQ(stream.CopyFrame(texels.data(), width * 4, D3DFMT_X8R8G8B8), S_OK);   // the last frame stays
    }
}

TEST_F(VideoStreamTest, RewindShowsTheFirstFrameAgain)
{
    game.Write("Data/Video/clip.avi", RedThenBlue());
    ASSERT_EQ(stream.Open("data/video/CLIP.avi"), S_OK);     // any case, either separator
    ASSERT_EQ(stream.Run(), S_OK);
    std::vector<uint32_t> texels(32 * 16);
    auto centre = [&] { return texels[8 * 32 + 16] & 0xFFFFFF; };
    ASSERT_EQ(stream.Update(0.0), S_OK);
    ASSERT_EQ(stream.CopyFrame(texels.data(), 32 * 4, D3DFMT_X8R8G8B8), S_OK);
    EXPECT_GT(centre() >> 16, 0xB0u);                        // red
    EXPECT_EQ(stream.Update(0.05), S_FALSE);                 // not due yet
    ASSERT_EQ(stream.Update(0.05), S_OK);
    ASSERT_EQ(stream.CopyFrame(texels.data(), 32 * 4, D3DFMT_X8R8G8B8), S_OK);
    EXPECT_GT(centre() & 0xFF, 0xB0u);                       // blue
    EXPECT_EQ(stream.Update(0.1), MS_S_ENDOFSTREAM);

    ASSERT_EQ(stream.Rewind(), S_OK);
    ASSERT_EQ(stream.Update(0.0), S_OK);
    ASSERT_EQ(stream.CopyFrame(texels.data(), 32 * 4, D3DFMT_X8R8G8B8), S_OK);
    EXPECT_GT(centre() >> 16, 0xB0u);                        // red again
    ASSERT_EQ(stream.Stop(), S_OK);
    EXPECT_EQ(stream.Update(1.0), S_FALSE);                  // a stopped clock stands
}

TEST_F(VideoStreamTest, NothingWorksBeforeAFileIsOpen)
{
    uint32_t texel = 0;
    EXPECT_EQ(stream.Update(0.1), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(stream.Run(), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(stream.Rewind(), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(stream.CopyFrame(&texel, 4, D3DFMT_X8R8G8B8), E_FAIL);
    EXPECT_EQ(stream.GetWidth(), 0);

    game.Write("Data/Video/clip.avi", RedThenBlue());
    ASSERT_EQ(stream.Open("Data\\Video\\clip.avi"), S_OK);
    EXPECT_EQ(stream.CopyFrame(&texel, 4, D3DFMT_X8R8G8B8), E_FAIL);   // no frame yet
    ASSERT_EQ(stream.Update(0.0), S_OK);
    std::vector<uint8_t> texels(32 * 16 * 4);
    EXPECT_EQ(stream.CopyFrame(texels.data(), 32 * 4, D3DFMT_A8), E_FAIL);    // not a picture format
    EXPECT_EQ(stream.CopyFrame(texels.data(), 32 * 2, D3DFMT_X8R8G8B8), E_FAIL);   // rows too short
    EXPECT_EQ(stream.SetVolume(-437), S_OK);
    EXPECT_EQ(stream.GetVolume(), -437);
    EXPECT_EQ(stream.SetVolume(1), E_INVALIDARG);
}

TEST_F(VideoStreamTest, FilesThatNameOtherFilesOrAddressesAreRefused)
{
    game.Write("Data/Video/clip.avi", RedThenBlue());
    const struct { const char* name; const char* text; } cases[] = {
        {"list.avi", "ffconcat version 1.0\nfile 'clip.avi'\n"},
        {"live.avi", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nhttp://127.0.0.1:9/clip.ts\n#EXT-X-ENDLIST\n"},
        {"play.avi", "#EXTM3U\nclip.avi\n"},
        {"sdp.avi", "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\nm=video 9 RTP/AVP 96\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game.Write(std::string("Data/Video/") + c.name, c.text);
        log.Clear();
        EXPECT_EQ(stream.Open(std::string("Data\\Video\\") + c.name), VFW_E_UNSUPPORTED_STREAM);
        EXPECT_TRUE(log.Contains("is not a video that can be played"));
    }
}

// The frames a stream shows from Run to its end (or to the 200th step, after which the test
// fails), at half a frame of the clips' 10 a second a step, so that none is passed over.
int FramesToTheEnd(CPFFmpegVideoStream& stream)
{
    EXPECT_EQ(stream.Run(), S_OK);
    int frames = 0, steps = 0;
    for (HRESULT hr = S_OK; hr != MS_S_ENDOFSTREAM && steps < 200; ++steps) {
        hr = stream.Update(0.05);
        frames += hr == S_OK;
    }
    EXPECT_LT(steps, 200);
    return frames;
}

// A picture's decoder refuses one of more pixels than the bound from its header, before making
// it. The small clips' pictures, made at 512 x 512, carry data enough that a decoder without
// the bound makes a picture of the size they claim.
TEST_F(VideoStreamTest, OnlyPicturesWithinTheBoundAreDecoded)
{
    const struct {
        int         made, width, height;
        bool        inContainer;                 // the AVI headers claim the size too
        HRESULT     opened;
        int         shownWidth, frames;
        const char* line;
    } cases[] = {
        {512, 4096, 3072, false, S_OK, 512, 0, "VIDEO: [Data\\Video\\clip.avi] damaged data skipped"},
        {512, 4096, 3072, true, VFW_E_UNSUPPORTED_STREAM, 0, 0, "picture of 4096 x 3072 pixels, at most 2047 each way"},
        {2046, 2047, 2047, true, S_OK, 2047, 3, nullptr},    // the largest picture shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.inContainer);
        game.Write("Data/Video/clip.avi", video_files::Claiming(video_files::GreyClip(c.made, c.made, 3), c.width, c.height, c.inContainer));
        log.Clear();
        ASSERT_EQ(stream.Open("Data\\Video\\clip.avi"), c.opened);
        EXPECT_EQ(stream.GetWidth(), c.shownWidth);
        if (c.opened == S_OK) {
            EXPECT_EQ(FramesToTheEnd(stream), c.frames);
        }
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line));
        }
    }
}

// The packets FFmpeg's stream probe read in the last open, as its own log says at the debug
// level: -1 when it said nothing of it. The log goes nowhere else while this lives.
class CPProbedPackets {
public:
    CPProbedPackets() : m_level(av_log_get_level())
    {
        s_count = -1;
        av_log_set_level(AV_LOG_DEBUG);
        av_log_set_callback(Note);
    }
    ~CPProbedPackets()
    {
        av_log_set_callback(av_log_default_callback);
        av_log_set_level(m_level);
    }
    int Count() const { return s_count; }

private:
    static void Note(void*, int, const char* format, va_list arguments)
    {
        char line[1024];
        std::vsnprintf(line, sizeof line, format, arguments);
        const char* count = std::strstr(line, "frames:");
        if (std::strstr(line, "After avformat_find_stream_info") && count)
            s_count = std::atoi(count + std::strlen("frames:"));
    }

    static inline int s_count = -1;
    int m_level;
};

// Packets a byte long, stamped a millionth of a second apart, meet neither of the probe's own
// limits (five megabytes, five seconds) for millions of packets; its bound of packets stops it.
TEST_F(VideoStreamTest, TheProbeReadsAtMostItsBoundOfPackets)
{
    game.Write("Data/Video/clip.avi", video_files::WithTinyPictures(video_files::GreyClip(32, 16, 3), 3 * kMaxProbePackets));
    CPProbedPackets probed;
    EXPECT_EQ(stream.Open("Data\\Video\\clip.avi"), S_OK);
    EXPECT_GT(probed.Count(), 0);
    EXPECT_LE(probed.Count(), kMaxProbePackets);
}

// A file of as many streams as the bound plays its picture (the streams it does not use are
// passed over); one of a stream more is refused.
TEST_F(VideoStreamTest, AFileOfMoreThanItsBoundOfStreamsIsRefused)
{
    const std::string clip = video_files::GreyClip(32, 16, 3);
    game.Write("Data/Video/clip.avi", video_files::WithExtraStreams(clip, kMaxStreams - 1));
    ASSERT_EQ(stream.Open("Data\\Video\\clip.avi"), S_OK);
    EXPECT_EQ(FramesToTheEnd(stream), 3);
    game.Write("Data/Video/clip.avi", video_files::WithExtraStreams(clip, kMaxStreams));
    EXPECT_EQ(stream.Open("Data\\Video\\clip.avi"), VFW_E_UNSUPPORTED_STREAM);
    EXPECT_TRUE(log.Contains("is not a video that can be played"));
}

TEST(VideoWriter, RefusesSizesAndRatesItCannotWrite)
{
    CPLogCapture log;
    CPVideoWriter writer;
    const struct { int width, height, rate; } cases[] = {{31, 16, 10}, {0, 16, 10}, {32, 2048, 10}, {32, 16, 0}};
    for (const auto& c : cases) {
        EXPECT_FALSE(writer.Open(c.width, c.height, c.rate));
        EXPECT_FALSE(writer.WriteFrame(std::vector<uint32_t>(size_t(std::max(c.width, 0)) * std::max(c.height, 0))));
    }
    EXPECT_TRUE(log.Contains("VIDEO: cannot write a video"));
    std::string bytes = "old";
    EXPECT_FALSE(writer.Finish(bytes));
    EXPECT_TRUE(bytes.empty());
}

} // namespace
