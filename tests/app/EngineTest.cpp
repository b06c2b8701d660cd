// The engine assembly: every profile comes up with the services it names, reachable as the game
// reaches them, and goes down to nothing (no singleton left registered, no object of its own
// left alive), also when the start stopped at a refused renderer.
#include "AI/AI_Task.h"
#include "Render/PRender.h"
#include "Render/materials/PMaterialManager.h"
#include "Sound/NAudio.h"
#include "app/PEngine.h"
#include "core/PConfig.h"
#include "core/PFrameOrder.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "physics/PPhysics.h"
#include "platform/audio/PRecordingAudioBackend.h"
#include "platform/d3d/PD3DBackend.h"
#include "script/PScriptManager.h"
#include "support/HandleWindow.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "world/shots/PWeaponsSystem.h"

#include <gtest/gtest.h>

namespace {

int LiveObjects()
{
    int count = 0;
    IPMMObject::ForEachLive([&](IPMMObject*) { ++count; });
    return count;
}

bool AnyServiceLeft()
{
    return CPConfig::GetInstance() || CPKernel::GetInstance() || CPScriptManager::GetInstance() ||
           CPMaterialManager::GetInstance() || CNAudio::GetInstance() || CPRender::GetInstance() ||
           CPGlobalTimer::GetInstance() || CPWeaponsSystem::GetInstance() || AI_Task::GetInstance() ||
           CPPhysics::GetInstance();
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.Write("Data/weapons.dat", "");      // the weapons system starts
        CPD3DBackend::SetType(EPD3DBackend::Recording);
        IPMMObject::DeleteReleasedObjects();
    }
    void TearDown() override { CPD3DBackend::Reset(); }

    CPTempDir               game;
    CPLogCapture            log;
    CPHandleWindow          window;
    CPRecordingAudioBackend audio;
};

TEST_F(EngineTest, EveryProfileComesUpAndGoesDownToNothing)
{
    const struct {
        const char*  name;
        SPEngineDef  def;
        bool         kernel, render;
    } cases[] = {
        {"world", WorldEngineDef(), false, false},
        {"headless", HeadlessEngineDef(&audio), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = LiveObjects();
        {
            SPEngineDef def = c.def;
            def.window = &window;
            CPEngine engine(def);
            ASSERT_EQ(engine.StartTasks(), CPEngine::EPStart::Started);
            EXPECT_EQ(CPKernel::GetInstance() != nullptr, c.kernel);
            EXPECT_EQ(CPRender::GetInstance() != nullptr, c.render);
            EXPECT_EQ(CPPhysics::GetInstance(), engine.Physics());
            EXPECT_EQ(AI_Task::GetInstance(), engine.AI());
            EXPECT_EQ(engine.Weapons()->GetPriority(), frame_order::kWeapons);
            if (c.kernel) {                      // the renderer and the weapons run, in frame order
                const std::vector<IPTask*> tasks = CPKernel::GetInstance()->GetActiveTasks();
                ASSERT_EQ(tasks.size(), 2u);
                EXPECT_EQ(tasks[0], engine.Weapons());
                EXPECT_EQ(tasks[1], engine.Render());
            }
        }
        EXPECT_FALSE(AnyServiceLeft());
        EXPECT_EQ(LiveObjects(), before);
    }
}

TEST_F(EngineTest, ARefusedRendererStopsTheStartAndShutsDownWhatWasMade)
{
    const int before = LiveObjects();
    {
        SPEngineDef def = HeadlessEngineDef(&audio);
        def.window = &window;
        window.SetHandle(nullptr);               // no window to draw into: the device fails
        CPEngine engine(def);
        EXPECT_EQ(engine.StartTasks(), CPEngine::EPStart::RendererRefused);
        EXPECT_EQ(engine.Render(), nullptr);
        EXPECT_EQ(engine.Weapons(), nullptr);    // nothing after the renderer was made
        EXPECT_EQ(engine.Physics(), nullptr);
    }
    EXPECT_TRUE(log.Contains("Не удалось запустить рендер"));
    EXPECT_FALSE(AnyServiceLeft());
    EXPECT_EQ(LiveObjects(), before);
}

}   // namespace
