// The game repeats itself: the real program, in this process and headless (the recording device,
// null audio), plays mission 1 twice with the same probe (the shipped level, the jeep and mission
// scripts, enemies that the car shoots, the AI and the physics) at the fixed frame delta. At
// every check the hash of the world's state (every live object in order with its place and
// turn, the enemies' life and state, the car's health, the money, the score and the game clock)
// must be the same in both runs, although the wall clock runs at another speed in each.
#include "ProbeGame.h"

#include "AI/AI_Entity.h"
#include "app/PApplication.h"
#include "core/IPMMObject.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/PRandom.h"
#include "gamedata/PGameData.h"
#include "platform/d3d/PD3DBackend.h"
#include "platform/d3d/PDevice9.h"
#include "Render/PRender.h"
#include "scene/PGameObject.h"
#include "support/FakePlatform.h"
#include "support/LogCapture.h"
#include "world/player/PPlayer.h"
#include "world/shots/PShot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int  kCheckEvery = 100;                // passes between two hashes
constexpr int  kPasses = 2000;                   // the run's length: 100 s of game time
const char     kFrameDelta[] = "0.05";

// From the intro into mission 1, then driving and shooting as a player would until the window
// closes.
const char kProbe[] = R"LUA(
ToLevel()
DriveToResult()
while true do Frames(1) end
)LUA";

// FNV-1a over the bytes of what is added.
class CPStateHash {
public:
    void Add(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            m_value = (m_value ^ bytes[i]) * 1099511628211ull;
    }
    template <class T> void Add(T value) { Add(&value, sizeof(value)); }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    void Add(const Vec3& v) { Add(v.x), Add(v.y), Add(v.z); }
    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 14695981039346656037ull;
};

struct SPWorldCheck {
    uint64_t hash = 0;
    int      enemies = 0;                        // live enemies at the check
    int      shots = 0;                          // live shots at the check
    bool     car = false;                        // the player's car exists
};

SPWorldCheck CheckWorld()
{
    CPStateHash hash;
    SPWorldCheck check;
    hash.Add(g_frameCounter);
    hash.Add(g_totalTime);
    IPMMObject::ForEachLive([&](IPMMObject* object) {
        hash.Add(object->GetClassName());
        if (const auto* node = dynamic_cast<const CPGameObject*>(object)) {
            hash.Add(node->GetName());
            hash.Add(node->GetPosition());
            const D3DXQUATERNION& turn = node->GetRotation();
            hash.Add(turn.x), hash.Add(turn.y), hash.Add(turn.z), hash.Add(turn.w);
        }
        if (const auto* enemy = dynamic_cast<const AI_Entity*>(object)) {
            hash.Add(enemy->GetLife());
            hash.Add(enemy->GetCurrentStateId());
            hash.Add(enemy->GetPosition());
            ++check.enemies;
        }
        if (const auto* player = dynamic_cast<const CPPlayer*>(object)) {
            hash.Add(player->GetHealth());
            check.car = true;
        }
        check.shots += dynamic_cast<const CPShot*>(object) != nullptr;
    });
    if (const CPGameData* data = CPGameData::GetInstance()) {
        hash.Add(data->GetMoney());
        hash.Add(data->GetScoreCounter());
    }
    check.hash = hash.Value();
    return check;
}

class DeterminismTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeProbeGame(game, std::string(kProbeDrive) + kProbe, "campaign level"));
        setenv("KORSAVIA_FRAME_DELTA", kFrameDelta, 1);
        CPD3DBackend::SetType(EPD3DBackend::Recording);
    }
    void TearDown() override
    {
        unsetenv("KORSAVIA_FRAME_DELTA");
        CPGlobalTimer::SetFixedDelta(0.0);
        CPD3DBackend::Reset();
    }

    // One run from a fresh process's state, the wall clock moving wallStep seconds a pass; the
    // checks in order.
    std::vector<SPWorldCheck> Play(double wallStep)
    {
        CPFakePlatform platform;
        CPScriptedWindow* window = platform.PrepareWindow(true);
        if (!window->GetNativeHandle())
            return {};
        std::vector<SPWorldCheck> checks;
        window->OnPump([&](int pump) {
            platform.Clock().AdvanceSeconds(wallStep);
            CPRender* render = CPRender::GetInstance();
            if (pump == 1 && render && render->GetDevice())   // a long run: the device keeps no call log
                static_cast<CPDevice9*>(render->GetDevice())->SetCallLogging(false);
            if (pump % kCheckEvery == 0)
                checks.push_back(CheckWorld());
        });
        window->At(kPasses, {EPWindowMessage::Close, 0});
        SeedRand(1);                             // as the C runtime starts a process
        g_appActive = true;
        g_appExiting = false;
        EXPECT_EQ(GameMain(), 0);
        IPMMObject::DeleteReleasedObjects();
        return checks;
    }

    CPTempDir    game;
    CPLogCapture log;
};

TEST_F(DeterminismTest, MissionOnePlayedTwiceAtTheFixedDeltaHashesTheSameWhateverTheWallClock)
{
    const std::vector<SPWorldCheck> first = Play(0.007);
    if (first.empty())
        GTEST_SKIP() << "no off-screen window on this machine";
    const std::vector<SPWorldCheck> second = Play(0.023);
    ASSERT_EQ(first.size(), size_t(kPasses / kCheckEvery));
    ASSERT_EQ(second.size(), first.size());
    int cars = 0, enemies = 0, shots = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].hash, second[i].hash) << "pass " << (i + 1) * kCheckEvery;
        cars += first[i].car;
        enemies = std::max(enemies, first[i].enemies);
        shots = std::max(shots, first[i].shots);
    }
    // The run played what the hash is meant to cover.
    EXPECT_GT(cars, 0);
    EXPECT_GT(enemies, 0);
    EXPECT_GT(shots, 0);
}

}   // namespace
