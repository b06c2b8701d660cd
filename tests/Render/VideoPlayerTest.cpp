// The video player on the recording device with tiny clips made by the video writer: texture
// sizes and formats, frames reaching the texture when they are due, "video_end", stopping,
// missing and damaged files, the entry "video", the kernel and the script functions.
#include "RenderTestSupport.h"

#include "Render/textures/PAVIPlayer.h"
#include "Render/textures/PTextureManager.h"
#include "Render/textures/PVideoScriptFunctions.h"
#include "core/PConfig.h"
#include "core/PRandom.h"
#include "platform/audio/PALDevice.h"
#include "platform/audio/PVolumeLaw.h"
#include "platform/d3d/PTexture9.h"
#include "platform/video/IPVideoStream.h"
#include "platform/video/PVideoWriter.h"
#include "script/IPCommandSink.h"
#include "support/FakePlatform.h"
#include "support/LoopbackAudio.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The colours of a clip's frames, one after the other (far apart, so compression cannot mix them).
const uint32_t kFrameColours[] = {0xFFE02020, 0xFF20E020, 0xFF2020E0, 0xFFE0E020, 0xFF20E0E0, 0xFFE020E0};

class CPCommandRecorder : public IPCommandSink {
public:
    void SendCommand(const std::string& script, const std::string& command, const std::string& params) override
    {
        commands.push_back(script + ":" + command + "(" + params + ")");
    }
    void SendCommandToCategory(const std::string& category, const std::string& command,
                               const std::string& params) override
    {
        commands.push_back("category " + category + ":" + command + "(" + params + ")");
    }
    std::vector<std::string> commands;
};

// A clip of frames of one colour each, at rate frames a second; with grain, noise on top (so the
// pictures, not the container's header, make up most of the file).
std::string MakeClip(int width, int height, int rate, int frames, bool grain = false)
{
    CPVideoWriter writer;
    EXPECT_TRUE(writer.Open(width, height, rate));
    SeedRand(11);
    for (int i = 0; i < frames; ++i) {
        std::vector<uint32_t> pixels(size_t(width) * height, kFrameColours[i % 6]);
        if (grain)
            for (uint32_t& p : pixels)
                p ^= uint32_t(Rand() & 0x3F) * 0x010101u;
        EXPECT_TRUE(writer.WriteFrame(pixels));
    }
    std::string bytes;
    EXPECT_TRUE(writer.Finish(bytes));
    return bytes;
}

constexpr int kToneRate = 22050;                 // of the clips' sound tracks
constexpr int kHeardRate = 44100;                // of the loopback output

// A clip of 64 x 48 at 25 frames a second with a mono sound track: frames dark and silent for
// the first half, then white with a 440 Hz tone of amplitude 0.5.
std::string MakeToneClip(int frames)
{
    CPVideoWriter writer;
    EXPECT_TRUE(writer.Open(64, 48, 25, 3, {kToneRate, 1}));
    const int perFrame = kToneRate / 25;
    for (int i = 0; i < frames; ++i) {
        const bool on = i >= frames / 2;
        EXPECT_TRUE(writer.WriteFrame(std::vector<uint32_t>(64 * 48, on ? 0xFFFFFFFF : 0xFF000000)));
        std::vector<int16_t> samples(size_t(perFrame), 0);
        for (int k = 0; on && k < perFrame; ++k)
            samples[size_t(k)] = int16_t(16383 * std::sin(2 * 3.14159265358979 * 440.0 * (i * perFrame + k) / kToneRate));
        EXPECT_TRUE(writer.WriteSound(samples));
    }
    std::string bytes;
    EXPECT_TRUE(writer.Finish(bytes));
    return bytes;
}

// The clip with the sound stream's format record changed: the 16-bit value at offset (after
// "strf" and its size, in the stream whose header says "auds") becomes value.
std::string WithSoundFormat(std::string clip, size_t offset, uint16_t value)
{
    const size_t header = clip.find("auds");
    const size_t format = clip.find("strf", header);
    EXPECT_NE(format, std::string::npos);
    clip[format + 8 + offset] = char(value & 0xFF);
    clip[format + 8 + offset + 1] = char(value >> 8);
    return clip;
}

class VideoPlayerTest : public CPRenderTest {
protected:
    void SetUp() override
    {
        CPRenderTest::SetUp();
        ASSERT_TRUE(StartRender());
        player = CPAVIPlayer::GetInstance();
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(player, CPTextureManager::GetInstance()->GetVideoPlayer());
        player->SetCommandSink(&sink);
    }
    void TearDown() override
    {
        SetVideoStreamFactory(nullptr);
        g_soundVolume = 0.5f;                    // the setting's default
        CPRenderTest::TearDown();
    }
    void WriteClip(const std::string& name, const std::string& bytes) const { game.Write("Data/Video/" + name, bytes); }
    // One frame of the game: the clock moves on, then the player's step.
    void Frame(double seconds)
    {
        platform.Clock().AdvanceSeconds(seconds);
        player->Execute();
    }
    int EndsSent() const { return int(std::count(sink.commands.begin(), sink.commands.end(),
                                                 "category interface:video_end()")); }
    // The texel at (x, y) of the player's texture as 0xRRGGBB (32-bit textures).
    uint32_t Texel(int x, int y) const
    {
        const auto* texture = static_cast<CPTexture9*>(player->GetTexture());
        const auto& data = texture->GetLevelData(0);
        const size_t at = (size_t(y) * texture->GetWidth(0) + size_t(x)) * 4;
        return uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 1]) << 8 | data[at];
    }
    static bool Near(uint32_t a, uint32_t b, int tolerance = 40)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
                return false;
        return true;
    }

    CPFakePlatform    platform;
    CPCommandRecorder sink;
    CPAVIPlayer*      player = nullptr;
};

// The player heard on OpenAL Soft's loopback output (skipped where the library offers none); the
// output closes after the player, and with it its stream, is gone.
class VideoSoundTest : public VideoPlayerTest {
protected:
    void SetUp() override
    {
        VideoPlayerTest::SetUp();
        if (!CPALDevice::OpenLoopback(kHeardRate))
            GTEST_SKIP() << "OpenAL Soft offers no loopback device here";
    }
    void TearDown() override
    {
        VideoPlayerTest::TearDown();
        CPALDevice::CloseLoopback();
    }
};

TEST(VideoPlayer, NextPowerOfTwoIsStrictlyGreater)
{
    const struct { int n, power; } cases[] = {
        {-5, 2}, {0, 2}, {1, 2}, {2, 4}, {3, 4}, {255, 256}, {256, 512}, {480, 512}, {512, 1024}, {640, 1024},
        {2047, 2048},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPAVIPlayer::NextPowerOfTwo(c.n), c.power) << c.n;
}

TEST_F(VideoPlayerTest, TheTextureFollowsTheVideoSizeAndTheColourDepth)
{
    WriteClip("vga.avi", MakeClip(640, 480, 10, 1));
    WriteClip("wide.avi", MakeClip(512, 256, 10, 1));
    const struct { const char* file; int bpp; int width, height; D3DFORMAT format; } cases[] = {
        {"vga.avi", 16, 1024, 512, D3DFMT_R5G6B5},
        {"vga.avi", 32, 1024, 512, D3DFMT_X8R8G8B8},
        {"wide.avi", 32, 1024, 512, D3DFMT_X8R8G8B8},   // powers of two are doubled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        g_screenBPP = c.bpp;
        ASSERT_EQ(player->Play(c.file), S_OK);
        EXPECT_EQ(player->GetTextureWidth(), c.width);
        EXPECT_EQ(player->GetTextureHeight(), c.height);
        EXPECT_EQ(static_cast<CPTexture9*>(player->GetTexture())->GetFormat(), c.format);
        EXPECT_EQ(static_cast<CPTexture9*>(player->GetTexture())->GetPool(), D3DPOOL_MANAGED);
        EXPECT_EQ(player->GetTextureBPP(), c.bpp);
    }
    // The same size and depth again: the texture is kept; another depth makes a new one.
    IDirect3DTexture9* kept = player->GetTexture();
    ASSERT_EQ(player->Play("vga.avi"), S_OK);
    EXPECT_EQ(player->GetTexture(), kept);
    EXPECT_EQ(player->GetFrameRect().right, 640);
    EXPECT_EQ(player->GetFrameRect().bottom, 480);
    g_screenBPP = 16;
    ASSERT_EQ(player->Play("vga.avi"), S_OK);
    EXPECT_NE(static_cast<CPTexture9*>(player->GetTexture())->GetFormat(), D3DFMT_X8R8G8B8);

    CPTexture* video = CPTextureManager::GetInstance()->GetVideoTexture();
    EXPECT_EQ(video->GetD3DTexture(), player->GetTexture());
    EXPECT_EQ(video->GetClassName(), "CPTexture - VIDEO");
    EXPECT_EQ(video->GetWidth(), 1024u);
}

TEST_F(VideoPlayerTest, FramesReachTheTextureWhenTheyAreDueAndTheEndIsSentOnce)
{
    g_screenBPP = 32;
    WriteClip("six.avi", MakeClip(64, 48, 10, 6));          // 0.6 seconds
    ASSERT_EQ(player->Play("six.avi"), S_OK);
    EXPECT_FALSE(player->IsPlaying());                       // prepared, not started
    EXPECT_EQ(Texel(32, 24), 0u);                            // black until the first frame
    ASSERT_TRUE(kernel->AddTask(CPPtr<IPTask>(player)));
    ASSERT_TRUE(player->IsPlaying());

    // Frames of a twentieth of a second: each picture stands for two of them.
    std::vector<uint32_t> shown;
    for (int step = 0; step < 12; ++step) {
        Frame(step == 0 ? 0.0 : 0.05);
        shown.push_back(Texel(32, 24));
        const int due = std::min(5, int((step * 0.05) * 10 + 1e-6));
        EXPECT_TRUE(Near(shown.back(), kFrameColours[due] & 0xFFFFFF))
            << "step " << step << " shows " << std::hex << shown.back() << ", frame " << due << " is due";
        EXPECT_EQ(EndsSent(), 0) << "step " << step;
    }
    EXPECT_EQ(player->GetFramesShown(), 6);
    EXPECT_EQ(Texel(70, 24), 0u);                            // outside the picture: untouched

    Frame(0.05);                                             // 0.6 s: the last frame has had its time
    EXPECT_EQ(EndsSent(), 1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->IsRunning());                        // the task stays until Stop
    for (int step = 0; step < 5; ++step)
        Frame(0.05);
    EXPECT_EQ(EndsSent(), 1);                                // once
    EXPECT_TRUE(Near(Texel(32, 24), kFrameColours[5] & 0xFFFFFF));   // the last frame stays

    // Seen, for the record: the last frame in the texture.
    const auto* texture = static_cast<CPTexture9*>(player->GetTexture());
    std::vector<uint32_t> picture(size_t(texture->GetWidth(0)) * texture->GetHeight(0));
    std::copy_n(reinterpret_cast<const uint32_t*>(texture->GetLevelData(0).data()), picture.size(), picture.begin());
    EXPECT_TRUE(WritePng(TestPicturePath("video-texture"), picture, int(texture->GetWidth(0)),
                         int(texture->GetHeight(0))));
}

// The intro, heard on the loopback output: its sound track keeps the time.
TEST_F(VideoSoundTest, TheIntroPlaysIntoTheVideoTextureAtTheDefaultDepthWithItsSound)
{
    std::ifstream in(std::string(KORSAVIA_GAME_DIR) + "/Data/Video/intro.avi", std::ios::binary);
    ASSERT_TRUE(in) << "the build renders the intro into the game folder";
    WriteClip("intro.avi", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    g_screenBPP = 16;
    g_soundVolume = 1.0f;
    ASSERT_EQ(player->Play("intro.avi"), S_OK);
    EXPECT_EQ(player->GetFrameRect().right, 320);
    EXPECT_EQ(player->GetFrameRect().bottom, 240);
    EXPECT_EQ(player->GetTextureWidth(), 512);
    EXPECT_EQ(player->GetTextureHeight(), 256);
    ASSERT_TRUE(player->Start());
    int steps = 0;
    double loudest = 0.0;
    for (; EndsSent() == 0 && steps < 400; ++steps) {
        loudest = std::max(loudest, RootMeanSquare(RenderLoopback(kHeardRate / 50)));
        Frame(0.02);                             // a game at fifty frames a second
        if (steps == 175) {                      // 3.5 s: the title is up; the picture is kept
            const auto* texture = static_cast<CPTexture9*>(player->GetTexture());
            ASSERT_EQ(texture->GetFormat(), D3DFMT_R5G6B5);
            const auto* texels = reinterpret_cast<const uint16_t*>(texture->GetLevelData(0).data());
            std::vector<uint32_t> picture(320 * 240);
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x) {
                    const uint32_t t = texels[size_t(y) * 512 + x];
                    picture[size_t(y) * 320 + x] = (t >> 11 & 0x1F) * 255 / 31 << 16 | (t >> 5 & 0x3F) * 255 / 63 << 8 |
                                                   (t & 0x1F) * 255 / 31;
                }
            EXPECT_TRUE(WritePng(TestPicturePath("intro-frame"), picture, 320, 240));
            EXPECT_GT(picture[size_t(60) * 320 + 160] & 0xFF0000, 0x400000u);   // not a black picture
        }
    }
    EXPECT_EQ(EndsSent(), 1);
    EXPECT_NEAR(steps * 0.02, 5.0, 0.05);        // five seconds of video
    EXPECT_EQ(player->GetFramesShown(), 125);    // every frame, at 25 a second
    EXPECT_GT(loudest, 0.05) << "the sound track is heard";
}

// The sound heard on the loopback output: the picture follows it (the game's clock, measured
// here three times too fast, does not count while the track plays), within a frame, at the
// volume the "soundVolume" setting gives.
TEST_F(VideoSoundTest, TheSoundTrackIsHeardInStepWithThePictureAtTheSoundVolume)
{
    g_screenBPP = 32;
    WriteClip("tone.avi", MakeToneClip(50));     // two seconds: the tone from 1 s on
    double level[2] = {0, 0};
    const float volumes[2] = {1.0f, 0.5f};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(volumes[run]);
        g_soundVolume = volumes[run];
        sink.commands.clear();
        ASSERT_EQ(player->Play("tone.avi"), S_OK);
        ASSERT_TRUE(player->Start());
        double pictureAt = -1, soundAt = -1, sum = 0;
        int loudSteps = 0;
        for (int step = 0; step < 300 && EndsSent() == 0; ++step) {
            const double heard = (step + 1) * 0.01;  // seconds of sound mixed after this step
            const double rms = RootMeanSquare(RenderLoopback(kHeardRate / 100));
            if (soundAt < 0 && rms > 0.02)
                soundAt = heard - 0.01;
            if (heard > 1.2 && heard < 1.8) {
                sum += rms;
                ++loudSteps;
            }
            Frame(0.03);
            if (pictureAt < 0 && Near(Texel(32, 24), 0xFFFFFF))
                pictureAt = heard;
        }
        EXPECT_NEAR(soundAt, 1.0, 0.015) << "the tone starts with the second second";
        EXPECT_NEAR(pictureAt, soundAt, 0.04) << "within one frame of the sound";
        EXPECT_EQ(EndsSent(), 1);
        EXPECT_EQ(player->GetFramesShown(), 50);
        level[run] = sum / std::max(loudSteps, 1);
        player->Stop();
        EXPECT_LT(RootMeanSquare(RenderLoopback(2048)), 1e-6) << "stopped: silent";
    }
    EXPECT_GT(level[0], 0.05 * CPALDevice::kMixGain);
    EXPECT_NEAR(level[1] / level[0], MillibelsToGain(VolumeToMillibels(0.5f)), 0.02);
}

// A video without a sound track plays as it always did: on the game's clock, silent.
TEST_F(VideoSoundTest, AVideoWithoutATrackFollowsTheGamesClockInSilence)
{
    g_screenBPP = 32;
    WriteClip("six.avi", MakeClip(64, 48, 10, 6));
    ASSERT_EQ(player->Play("six.avi"), S_OK);
    ASSERT_TRUE(player->Start());
    for (int step = 0; step < 6; ++step) {
        Frame(step == 0 ? 0.0 : 0.1);            // no sound is mixed: the game's clock counts
        EXPECT_TRUE(Near(Texel(32, 24), kFrameColours[step] & 0xFFFFFF)) << step;
        EXPECT_LT(RootMeanSquare(RenderLoopback(441)), 1e-6) << step;
    }
    Frame(0.1);
    EXPECT_EQ(EndsSent(), 1);
}

// A sound track that cannot be played costs one log line; the picture plays on the game's clock.
TEST_F(VideoPlayerTest, ADamagedSoundTrackLeavesThePicturePlayingWithOneLogLine)
{
    const std::string clip = MakeToneClip(10);
    const struct { const char* what; size_t offset; uint16_t value; } damages[] = {
        {"an unknown codec", 0, 0x7777},
        {"no channels", 2, 0},
        {"a rate of 1 Hz", 4, 1},
    };
    g_screenBPP = 32;
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        WriteClip("damaged.avi", WithSoundFormat(clip, d.offset, d.value));
        log.Clear();
        sink.commands.clear();
        ASSERT_EQ(player->Play("damaged.avi"), S_OK);
        ASSERT_TRUE(player->Start());
        for (int step = 0; step < 12 && EndsSent() == 0; ++step)
            Frame(step == 0 ? 0.0 : 0.04);
        EXPECT_EQ(player->GetFramesShown(), 10);
        EXPECT_EQ(EndsSent(), 1);
        const auto lines = log.Lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("VIDEO:") != std::string::npos; }),
                  1);
        EXPECT_TRUE(log.Contains("VIDEO: [Data\\Video\\damaged.avi] sound track"));
        player->Stop();
    }
}

TEST_F(VideoPlayerTest, AVideoPausesWithALongFrameInsteadOfSkipping)
{
    g_screenBPP = 32;
    WriteClip("six.avi", MakeClip(64, 48, 10, 6));
    ASSERT_EQ(player->Play("six.avi"), S_OK);
    ASSERT_TRUE(player->Start());
    Frame(0.0);
    Frame(5.0);                                              // a long load: counts as a tenth
    EXPECT_TRUE(Near(Texel(32, 24), kFrameColours[1] & 0xFFFFFF));
    EXPECT_EQ(EndsSent(), 0);
}

TEST_F(VideoPlayerTest, StopBeforeTheEndSendsNothingAndTheKernelDropsThePlayer)
{
    WriteClip("six.avi", MakeClip(64, 48, 10, 6));
    ASSERT_EQ(player->Play("six.avi"), S_OK);
    ASSERT_TRUE(kernel->AddTask(CPPtr<IPTask>(player)));
    Frame(0.0);
    Frame(0.05);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->IsStopRequested());
    for (int step = 0; step < 20; ++step)
        Frame(0.05);
    EXPECT_EQ(EndsSent(), 0);
    kernel->RunPass();
    const std::vector<IPTask*> active = kernel->GetActiveTasks();
    EXPECT_EQ(std::count(active.begin(), active.end(), player), 0);
}

TEST_F(VideoPlayerTest, MissingAndDamagedFilesEndCleanlyWithALogLine)
{
    const std::string clip = MakeClip(64, 48, 10, 6, true);
    std::string noise(3000, '\0');
    SeedRand(7);
    for (char& c : noise)
        c = char(Rand() & 0xFF);
    std::string scrambled = clip;                // the header stands, the pictures are noise
    for (size_t i = clip.size() / 3; i < clip.size() - 200; ++i)
        scrambled[i] = char(Rand() & 0xFF);
    WriteClip("noise.avi", noise);
    WriteClip("cut.avi", clip.substr(0, clip.size() * 2 / 3));
    WriteClip("scrambled.avi", scrambled);
    WriteClip("empty.avi", "");

    // Files that cannot be opened: Play fails and logs, nothing plays, no "video_end" follows.
    const struct { const char* file; HRESULT result; const char* line; } unplayable[] = {
        {"none.avi", VFW_E_NOT_FOUND, "VIDEO: [Data\\Video\\none.avi] not found"},
        {"noise.avi", VFW_E_UNSUPPORTED_STREAM, "VIDEO: [Data\\Video\\noise.avi] is not a video"},
        {"empty.avi", VFW_E_UNSUPPORTED_STREAM, "VIDEO: [Data\\Video\\empty.avi] is not a video"},
        {"..\\..\\etc\\passwd", VFW_E_NOT_FOUND, ".."},
    };
    for (const auto& c : unplayable) {
        SCOPED_TRACE(c.file);
        log.Clear();
        EXPECT_EQ(player->Play(c.file), c.result);
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_TRUE(log.Contains("DXError if Render\\PAVIPlayer"));
        EXPECT_FALSE(player->HasStream());
        player->Start();
        EXPECT_FALSE(player->IsPlaying());
        Frame(0.05);
        EXPECT_EQ(EndsSent(), 0);
        player->Stop();
    }

    // Files that open and break off: what can be shown is shown, then the video ends.
    for (const char* file : {"cut.avi", "scrambled.avi"}) {
        SCOPED_TRACE(file);
        sink.commands.clear();
        ASSERT_EQ(player->Play(file), S_OK);
        player->Start();
        int steps = 0;
        while (EndsSent() == 0 && steps < 100) {
            Frame(0.05);
            ++steps;
        }
        EXPECT_EQ(EndsSent(), 1);
        EXPECT_LT(steps, 20);                    // 0.6 seconds of video at the most
        player->Stop();
    }
}

TEST_F(VideoPlayerTest, TheVideoEntryNeverNamesATextureThePlayerLetGo)
{
    WriteClip("small.avi", MakeClip(64, 48, 10, 1));
    WriteClip("large.avi", MakeClip(200, 100, 10, 1));
    CPTexture* video = CPTextureManager::GetInstance()->GetVideoTexture();
    EXPECT_EQ(video->GetD3DTexture(), nullptr);              // nothing before the first video
    EXPECT_EQ(video->GetName(), "");
    ASSERT_EQ(player->Play("small.avi"), S_OK);
    EXPECT_EQ(video->GetD3DTexture(), player->GetTexture());

    // A texture of the new size cannot be made: the old one is gone and the entry shows nothing.
    CPD3DBackend::Fail(EPD3DFault::CreateTexture);
    log.Clear();
    EXPECT_EQ(player->Play("large.avi"), D3DERR_INVALIDCALL);
    EXPECT_TRUE(log.Contains("DXError if Render\\PAVIPlayer"));
    EXPECT_EQ(player->GetTexture(), nullptr);
    EXPECT_EQ(video->GetD3DTexture(), nullptr);
    EXPECT_FALSE(player->HasStream());

    ASSERT_EQ(player->Play("large.avi"), S_OK);              // the entry shows the new one at once
    EXPECT_EQ(video->GetD3DTexture(), player->GetTexture());
    EXPECT_EQ(player->GetTextureWidth(), 256);
    EXPECT_EQ(video->GetWidth(), 256u);
}

TEST_F(VideoPlayerTest, APathTooLongForThePlatformIsRefused)
{
    const std::string name(250, 'v');
    log.Clear();
    EXPECT_EQ(player->Play(name + ".avi"), E_FAIL);
    EXPECT_TRUE(log.Contains("longer than 259 characters"));
    EXPECT_FALSE(player->HasStream());
}

// A stream that counts its steps, so a player that runs twice in one frame shows.
class CPCountingStream : public IPVideoStream {
public:
    static inline int updates = 0;
    static inline int opened = 0;
    HRESULT Open(const std::string&) override { ++opened; return S_OK; }
    int GetWidth() const override { return 16; }
    int GetHeight() const override { return 16; }
    HRESULT Run() override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT Rewind() override { return S_OK; }
    HRESULT SetVolume(int32_t) override { return S_OK; }
    HRESULT Update(double) override { ++updates; return S_FALSE; }
    HRESULT CopyFrame(void*, int, D3DFORMAT) override { return E_FAIL; }
};

std::unique_ptr<IPVideoStream> MakeCountingStream() { return std::make_unique<CPCountingStream>(); }

TEST_F(VideoPlayerTest, ScriptsPlayAndStopAndTheKernelRunsThePlayerOncePerFrame)
{
    SetVideoStreamFactory(MakeCountingStream);
    CPCountingStream::updates = CPCountingStream::opened = 0;
    lua_State* L = luaL_newstate();
    for (const SPLuaFunction* f = g_videoScriptFunctions; f->name; ++f)
        lua_register(L, f->name, f->function);
    auto listed = [this] {
        const std::vector<IPTask*> active = kernel->GetActiveTasks();
        return std::count(active.begin(), active.end(), player);
    };

    ASSERT_EQ(luaL_dostring(L, "PlayVideo('intro.avi')"), 0);
    EXPECT_EQ(CPCountingStream::opened, 1);
    EXPECT_EQ(player->GetPriority(), 400);
    EXPECT_EQ(listed(), 1);
    EXPECT_TRUE(player->IsPlaying());
    kernel->RunPass();
    EXPECT_EQ(CPCountingStream::updates, 1);

    // Stopped and played again before the kernel's next turn: still one entry, one step a frame.
    ASSERT_EQ(luaL_dostring(L, "StopVideo() PlayVideo('intro.avi')"), 0);
    EXPECT_EQ(CPCountingStream::opened, 2);
    EXPECT_EQ(listed(), 1);
    EXPECT_TRUE(player->IsPlaying());
    kernel->RunPass();
    EXPECT_EQ(CPCountingStream::updates, 2);
    ASSERT_EQ(luaL_dostring(L, "PlayVideo('intro.avi')"), 0);   // again while it plays: restarted
    EXPECT_EQ(listed(), 1);
    kernel->RunPass();
    EXPECT_EQ(CPCountingStream::updates, 3);

    // A name that is not a text raises the argument error and plays nothing; StopVideo stops,
    // and the kernel lets it go.
    for (const char* chunk : {"PlayVideo()", "PlayVideo({})", "PlayVideo(nil)"}) {
        EXPECT_NE(luaL_dostring(L, chunk), 0) << chunk;
        lua_settop(L, 0);
    }
    EXPECT_EQ(CPCountingStream::opened, 3);
    ASSERT_EQ(luaL_dostring(L, "StopVideo()"), 0);
    EXPECT_FALSE(player->IsPlaying());
    kernel->RunPass();
    EXPECT_EQ(listed(), 0);
    EXPECT_EQ(CPCountingStream::updates, 3);
    EXPECT_EQ(EndsSent(), 0);
    lua_close(L);
}

} // namespace
