// The FFmpeg video stream: the fuzz seeds (with and without a sound track) play to their end,
// rewinding, the pixel formats it writes, use before a file is open, and files that would make
// FFmpeg reach for other files. The sound heard is the video player's test (Render).
#include "platform/video/PFFmpegVideoStream.h"
#include "platform/video/PVideoWriter.h"
#include "support/FuzzSeeds.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

TEST_F(VideoStreamTest, TheFuzzSeedsPlayToTheirEnd)
{
    const std::vector<std::string> seeds = FuzzSeeds("video_reader");
    ASSERT_FALSE(seeds.empty());
    for (const std::string& seed : seeds) {
        game.Write("Data/Video/seed.avi", seed);
        ASSERT_EQ(stream.Open("Data\\Video\\seed.avi"), S_OK);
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
        EXPECT_GT(frames, 0);
        EXPECT_EQ(stream.Update(0.05), MS_S_ENDOFSTREAM);   // ended stays ended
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
