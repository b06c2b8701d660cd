#include "ColdLoadFixture.h"

#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "physics/PPlayerCar.h"
#include "platform/d3d/PD3DBackend.h"
#include "scene/PLevelShadow.h"
#include "support/ChargeSweep.h"
#include "support/RecordingWorld.h"
#include "support/RefusingPayer.h"
#include "world/level/PLevel.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

void ColdLoadFixture::SetUp()
{
    game = std::make_unique<CPTempDir>();
    CPTempDir::LinkData(game->Path(), std::string(KORSAVIA_GAME_DIR) + "/Data", {"Saves"});
    game->Write("Data/Saves/.keep", "");         // the saves the tests write stay the test's
    std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Actions.cfg", "Actions.cfg");
    CPD3DBackend::SetType(EPD3DBackend::Recording);
    FreshEngine();
}

void ColdLoadFixture::TearDown()
{
    engine.reset();
    IPMMObject::DeleteReleasedObjects();
    SetPlayerCarSource(nullptr);
    g_levelShadowMatrix = D3DXMATRIX();
    g_frameDelta = 0.0f;
    game.reset();
}

void ColdLoadFixture::FreshEngine()
{
    engine.reset();
    IPMMObject::DeleteReleasedObjects();
    g_levelShadowMatrix = D3DXMATRIX();
    g_frameDelta = 0.0f;
    SPEngineDef def = HeadlessEngineDef(&backend);
    def.services |= kServiceFonts | kServiceInput;
    def.started |= kServiceInput;
    def.window = &window;
    def.makeScripts = [this] { return std::make_unique<CPRecordingScripts>(journal); };
    engine = std::make_unique<CPEngine>(def);
    ASSERT_EQ(engine->StartTasks(), CPEngine::EPStart::Started);
    IPMMObject::DeleteReleasedObjects();
}

void ColdLoadFixture::Build(std::shared_ptr<IPMemoryPayer> payer, const std::function<void()>& fn)
{
    CPMemoryBuilder builder(payer ? std::move(payer) : std::make_shared<SPRefusingPayer>());
    fn();
}

std::vector<std::string> ColdLoadFixture::Census()
{
    IPMMObject::DeleteReleasedObjects();
    std::vector<std::string> names;
    IPMMObject::ForEachLive([&](IPMMObject* object) { names.push_back(object->GetClassName()); });
    std::sort(names.begin(), names.end());
    return names;
}

std::string ColdLoadFixture::CensusDifference(const std::vector<std::string>& expected, const std::vector<std::string>& seen)
{
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), seen.begin(), seen.end(), std::back_inserter(missing));
    std::set_difference(seen.begin(), seen.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::string text;
    for (size_t i = 0; i < missing.size() && i < 8; ++i)
        text += "\n  missing " + missing[i];
    for (size_t i = 0; i < extra.size() && i < 8; ++i)
        text += "\n  more    " + extra[i];
    return text;
}

void ColdLoadFixture::Sweep(const SPCall& call, size_t spread, size_t shard, size_t shards)
{
    const auto prepare = [&] {
        if (call.prepare)
            Build(nullptr, call.prepare);
    };
    prepare();
    bool built = false;
    const SPChargePoints found = FindChargePoints([&] { built = call.call(); }, spread);
    ASSERT_TRUE(built) << "a clean first call builds";
    const std::vector<std::string> clean = Census();   // before the state: released objects go first
    const std::string cleanState = call.state();
    ASSERT_GT(found.charges, 0u);

    const std::vector<size_t> points = ShardOf(found.points, shard, shards);
    for (size_t n : points) {
        FreshEngine();
        prepare();
        const std::vector<std::string> before = Census();
        const std::string stateBefore = call.state();
        auto refusing = std::make_shared<SPRefusingPayer>(n);
        log.Clear();
        Build(refusing, [&] { built = call.call(); });
        ASSERT_TRUE(refusing->refused) << "charge " << n << " of " << found.charges;
        EXPECT_FALSE(built) << "refused at charge " << n << ", the call built";
        const std::vector<std::string> after = Census();
        EXPECT_TRUE(after == before) << "refused at charge " << n << CensusDifference(before, after);
        EXPECT_EQ(call.state(), stateBefore) << "refused at charge " << n;

        Build(nullptr, [&] { built = call.call(); });
        EXPECT_TRUE(built) << "again after charge " << n;
        const std::vector<std::string> again = Census();
        EXPECT_TRUE(again == clean) << "again after charge " << n << CensusDifference(clean, again);
        EXPECT_EQ(call.state(), cleanState) << "again after charge " << n;
        if (HasFailure())
            return;                              // one point's story is enough to read
    }
    RecordProperty("charges", int(found.charges));
    RecordProperty("kinds", int(found.kinds));
    RecordProperty("points", int(points.size()));
}
