// The engine assembly: every profile comes up with the services it names, reachable as the game
// reaches them, and goes down to nothing (no singleton left registered, no object of its own
// left alive), also when the start stopped at a refused renderer; the program's assembly goes
// down in the order docs/architecture.md writes down, after a complete start and after each of
// the two refused ones.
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
#include "platform/input/PInjectedInputBackend.h"
#include "script/PScriptManager.h"
#include "support/HandleWindow.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "world/shots/PWeaponsSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// One part of the shut-down as docs/architecture.md lists it ("The engine assembly"): its name
// and whether it goes after a complete start, a refused renderer, a refused input.
struct SPShutDownPart {
    std::string name;
    bool        goes[3] = {};
};

// The table of the shut-down: the block after the section's heading, its columns where the
// dashes line puts them; a row with no name continues the one before.
std::vector<SPShutDownPart> DocumentedShutDown()
{
    std::ifstream file(std::string(KORSAVIA_SOURCE_DIR) + "/docs/architecture.md");
    std::vector<SPShutDownPart> parts;
    std::string line;
    while (std::getline(file, line) && line != "## The engine assembly") {
    }
    while (std::getline(file, line) && line.rfind(" ----", 0) != 0) {
    }
    std::vector<std::pair<size_t, size_t>> columns;  // [begin, end) of each column's dashes
    for (size_t at = line.find('-'); at != std::string::npos; at = line.find('-', at)) {
        const size_t end = std::min(line.find(' ', at), line.size());
        columns.emplace_back(at, end);
        at = end;
    }
    if (columns.size() != 5)
        return parts;
    auto cell = [&](size_t column) {
        const auto [begin, end] = columns[column];
        std::istringstream words(begin < line.size() ? line.substr(begin, end - begin) : std::string());
        std::string text, word;
        while (words >> word)
            text += (text.empty() ? "" : " ") + word;
        return text;
    };
    while (std::getline(file, line) && line.rfind("```", 0) != 0) {
        if (cell(0).empty())
            continue;
        SPShutDownPart part;
        part.name = cell(0);
        for (int shutDown = 0; shutDown < 3; ++shutDown)
            part.goes[shutDown] = cell(2 + shutDown) == "x";
        parts.push_back(part);
    }
    return parts;
}

TEST_F(EngineTest, TheShutDownGoesInTheOrderTheArchitectureWritesDown)
{
    const std::vector<SPShutDownPart> documented = DocumentedShutDown();
    ASSERT_GT(documented.size(), 20u) << "the table of docs/architecture.md cannot be read";
    for (const char* table : {"particles", "spots", "particlesystems", "flames"})
        game.Write(std::string("Data/") + table + ".dat", "");  // the particle manager starts
    game.Write("Data/Scripts/list.dat", "main t_system main\n");
    game.Write("Data/Scripts/main.lua", "while true do Update() end\n");
    enum { kComplete, kRendererRefused, kInputRefused };
    const struct {
        const char*      name;
        int              shutDown;
        CPEngine::EPStart start;
    } cases[] = {
        {"complete", kComplete, CPEngine::EPStart::Started},
        {"renderer refused", kRendererRefused, CPEngine::EPStart::RendererRefused},
        {"input refused", kInputRefused, CPEngine::EPStart::InputRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPInjectedInputBackend input;
        if (c.shutDown == kInputRefused)
            input.FailCall(EPDICall::CreateDevice, EPDIDevice::Keyboard, DIERR_OTHERAPPHASPRIO);
        window.SetHandle(c.shutDown == kRendererRefused ? nullptr : &window);
        std::vector<std::string> gone;
        {
            SPEngineDef def = ProgramEngineDef();
            def.window = &window;
            def.audioBackend = &audio;
            def.onShutDown = [&](const char* part) { gone.push_back(part); };
            CPEngine engine(def);
            engine.Scripts()->LoadAll();
            engine.LoadSettings();
            ASSERT_EQ(engine.StartTasks(), c.start);
        }
        std::vector<std::string> expected;
        for (const SPShutDownPart& part : documented)
            if (part.goes[c.shutDown])
                expected.push_back(part.name);
        EXPECT_EQ(gone, expected);
        EXPECT_FALSE(AnyServiceLeft());
    }
}

}   // namespace
