// The music player on a fake stream: start, loop, end of track, stop, volume, failed tracks, and
// the script function PlayMusic.
#include "Sound/PMusic.h"
#include "Sound/PSoundScriptFunctions.h"
#include "core/PConfig.h"
#include "platform/audio/IPMusicStream.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <memory>
#include <string>
#include <vector>

namespace {

// What the fake streams did, for the test to read.
struct SPStreamLog {
    // Each call a fake stream receives, as text, in order; volumes are given in millibels, so 1.0
    // appears as "volume 0".
    std::vector<std::string> calls;              // "open <path>", "run", "stop", "rewind", "volume <mB>"
    // Compared with made, this shows whether an old stream was destroyed before its replacement
    // was built.
    int  live = 0;                               // streams not yet destroyed
    int  made = 0;
    // Set by a test to make the player's next step see the track's end; GetEvent clears it.
    bool endPending = false;                     // the next GetEvent answers the end
    // Returned by RenderFile and Run, so a test can make a load or a start fail or give S_FALSE.
    HRESULT openResult = S_OK;
    HRESULT runResult = S_OK;
    bool noOutput = false;                       // the factory makes nothing
    // Shared by every fake stream; Run and Stop change it and GetState reports it.
    int  state = kMusicStateStopped;
};

// The factory is a plain function with no context, so the fakes reach the log through this
// pointer; it is valid only between SetUp and TearDown.
SPStreamLog* g_streams = nullptr;

class CPFakeMusicStream : public IPMusicStream {
public:
    CPFakeMusicStream() { ++g_streams->live; ++g_streams->made; }
    ~CPFakeMusicStream() override { --g_streams->live; }
    HRESULT RenderFile(const std::string& path) override { Add("open " + path); return g_streams->openResult; }
    HRESULT Run() override
    {
        Add("run");
        // S_FALSE also counts as success here, so the state becomes running even when Run returns
        // S_FALSE.
        if (SUCCEEDED(g_streams->runResult))
            g_streams->state = kMusicStateRunning;
        return g_streams->runResult;
    }
    HRESULT Stop() override { Add("stop"); g_streams->state = kMusicStateStopped; return S_OK; }
    HRESULT Rewind() override { Add("rewind"); return S_OK; }
    HRESULT GetState(int* state) override { *state = g_streams->state; return S_OK; }
    // Reports EC_COMPLETE once per endPending and false at every other call, so a single end is
    // seen at a single step.
    bool GetEvent(long* code) override
    {
        if (!g_streams->endPending)
            return false;
        g_streams->endPending = false;
        *code = EC_COMPLETE;
        return true;
    }
    HRESULT SetVolume(int32_t millibels) override { Add("volume " + std::to_string(millibels)); return S_OK; }

private:
    static void Add(const std::string& call) { g_streams->calls.push_back(call); }
};

std::unique_ptr<IPMusicStream> MakeFakeStream()
{
    // A null stream models a machine with no audio output; the player must cope without a stream.
    if (g_streams->noOutput)
        return nullptr;
    return std::make_unique<CPFakeMusicStream>();
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_streams = &streams;
        // The previous factory is kept so TearDown can put it back for other tests.
        previous = SetMusicStreamFactory(MakeFakeStream);
        music = new CPMusic;
        // Full volume is 0 mB, which is why loading a track records "volume 0".
        music->SetVolume(1.0f);
    }
    void TearDown() override
    {
        // The player is released and the released objects deleted while g_streams is still set,
        // since a destroyed fake stream decrements its live count.
        music.Reset();
        IPMMObject::DeleteReleasedObjects();
        SetMusicStreamFactory(previous);
        g_streams = nullptr;
    }
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        // Swapping empties the log, so each check sees only the calls since the last take.
        calls.swap(streams.calls);
        return calls;
    }

    SPStreamLog        streams;
    MusicStreamFactory previous = nullptr;
    CPPtr<CPMusic>     music;
    CPLogCapture       log;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(MusicTest, LoopingTrackStartsAtTheNextStepAndRunsAgainAtItsEnd)
{
    music->Play("theme.wav", true);
    EXPECT_EQ(TakeCalls(), (Calls{"open Data\\Music\\theme.wav", "volume 0"}));  // nothing plays yet
    EXPECT_TRUE(music->IsLoaded());
    // The first step rewinds and starts the loaded track.
    music->Execute();
    EXPECT_EQ(TakeCalls(), (Calls{"rewind", "run"}));
    music->Execute();
    EXPECT_TRUE(TakeCalls().empty());            // running: nothing to do
    streams.endPending = true;
    music->Execute();
    // At the end a looping track is stopped, rewound and started again within the same step, so no
    // step passes in silence.
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "rewind", "rewind", "run"}));        // within one step
}

TEST_F(MusicTest, TrackPlayedOnceStopsRewoundAndStartsAgainFromTheBeginning)
{
    music->Play("jingle.wav", false);
    TakeCalls();
    EXPECT_TRUE(music->Start());
    EXPECT_EQ(TakeCalls(), (Calls{"run", "volume 0"}));
    streams.endPending = true;
    music->Execute();
    // A track played once is stopped and rewound at its end and not started again.
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "rewind"}));
    music->Execute();
    EXPECT_TRUE(TakeCalls().empty());            // stays silent
    EXPECT_TRUE(music->Start());
    EXPECT_EQ(TakeCalls(), (Calls{"run", "volume 0"}));
    music->Stop();                               // the kernel's farewell
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "rewind"}));
    // Stop acts at once and leaves no stop request pending.
    EXPECT_FALSE(music->IsStopRequested());
}

TEST_F(MusicTest, VolumeFollowsTheLaw)
{
    music->Play("theme.wav", true);
    const struct { float v; const char* call; } cases[] = {
        {0.5f, "volume -437"}, {0.0f, "volume -7000"}, {1.0f, "volume 0"}, {2.0f, "volume 0"},
    };
    for (const auto& c : cases) {
        TakeCalls();
        music->SetVolume(c.v);
        // 0.5 gives -437 mB and 0.0 gives -7000 mB; 2.0 is clamped to 0 mB like 1.0.
        EXPECT_EQ(TakeCalls(), (Calls{c.call})) << c.v;
        // GetVolume returns the value set, unclamped, 2.0 included.
        EXPECT_EQ(music->GetVolume(), c.v);
    }
}

TEST_F(MusicTest, NewTrackTearsTheOldOneDownAndKeepsTheNameOnFailure)
{
    music->Play("one.wav", true);
    EXPECT_EQ(streams.live, 1);
    streams.openResult = VFW_E_NOT_FOUND;
    music->Play("missing.wav", true);
    EXPECT_EQ(streams.made, 2);
    // Made 2 but only 1 live: the first stream was destroyed when the second load began.
    EXPECT_EQ(streams.live, 1);                  // the old stream went first
    // A failed load keeps the requested name but is not loaded; the error is logged with the
    // HRESULT's name.
    EXPECT_EQ(music->GetName(), "missing.wav");
    EXPECT_FALSE(music->IsLoaded());
    EXPECT_TRUE(log.Contains("DXError if Sound\\PMusic on line"));
    EXPECT_TRUE(log.Contains("VFW_E_NOT_FOUND"));
    TakeCalls();
    // Start with no stream answers true and makes no calls; Execute then does nothing either.
    EXPECT_TRUE(music->Start());                 // nothing loaded: true, nothing done
    music->Execute();
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(MusicTest, RefusedRunAnswersFalseAndNoOutputMeansNoTrack)
{
    music->Play("theme.wav", false);
    streams.runResult = S_FALSE;
    // S_FALSE means the stream is still changing state, so Start answers false without an error
    // line.
    EXPECT_FALSE(music->Start());                // still changing state
    streams.runResult = E_FAIL;
    log.Clear();
    EXPECT_FALSE(music->Start());
    EXPECT_TRUE(log.Contains("DXError if Sound\\PMusic"));

    streams.noOutput = true;
    // With no stream made, the name is still kept; Start, Execute and SetVolume then succeed
    // without a stream.
    music->Play("theme.wav", true);
    EXPECT_FALSE(music->IsLoaded());
    EXPECT_EQ(music->GetName(), "theme.wav");
    EXPECT_TRUE(music->Start());
    music->Execute();
    EXPECT_EQ(music->SetVolume(0.5f), S_OK);
}

TEST_F(MusicTest, PlayMusicFromAScriptLoopsTheTrack)
{
    lua_State* L = luaL_newstate();
    // The function table ends at an entry with a null name.
    for (const SPLuaFunction* f = g_soundScriptFunctions; f->name; ++f)
        lua_register(L, f->name, f->function);
    ASSERT_EQ(luaL_dostring(L, "PlayMusic('menu.wav')"), 0);
    EXPECT_EQ(music->GetName(), "menu.wav");
    // A track started from a script always loops.
    EXPECT_TRUE(music->IsLooping());
    const struct { const char* chunk; const char* name; } cases[] = {
        {"PlayMusic()", "menu.wav"},             // absent: ignored
        {"PlayMusic({})", "menu.wav"},           // not text: ignored
        {"PlayMusic(nil)", "menu.wav"},
        {"PlayMusic(12)", "12"},                 // a number reads as its text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(luaL_dostring(L, c.chunk), 0) << c.chunk;
        EXPECT_EQ(music->GetName(), c.name) << c.chunk;
    }
    music.Reset();
    IPMMObject::DeleteReleasedObjects();
    // With the player gone, PlayMusic does nothing and still raises no Lua error.
    EXPECT_EQ(luaL_dostring(L, "PlayMusic('x.wav')"), 0);    // no player: nothing
    lua_close(L);
}
