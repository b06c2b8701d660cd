/*
 * Builds a throwaway game world for each test. SetUp makes a temporary game folder that links the
 * build's Data, except Levels and weapons.dat, which it writes itself. It then builds a headless
 * engine from an SPEngineDef whose scripts, weapons factory, window and renderer follow m_gl,
 * m_heard and m_gameScripts, starts its tasks and keeps the engine's subsystems in members. Tests
 * write or copy level files, load and start them, and run frames through Pass. Script commands and
 * shot spawns collect in journal and spawns through CPRecordingShot's static pointers. TearDown
 * deletes the level, kills the tasks and lets go of the handles before the engine, then resets the
 * globals.
 */
#include "LevelRunFixture.h"

#include "app/PScriptTables.h"
#include "physics/PPlayerCar.h"
#include "platform/audio/PALDevice.h"
#include "platform/d3d/PD3DBackend.h"
#include "scene/PLevelShadow.h"
#include "script/PScriptManager.h"

#include <algorithm>
#include <filesystem>

void LevelRunFixture::SetUp()
{
    // The build's content, seen through links; the levels and weapons.dat are the test's own.
    game = std::make_unique<CPTempDir>();
    CPTempDir::LinkData(game->Path(), std::string(KORSAVIA_GAME_DIR) + "/Data", {"Levels", "weapons.dat"});
    std::filesystem::create_directories("Data/Levels");
    // Each line names a prototype and its kind; both use the recording kind that makeWeapons
    // registers, so the level's sparks and time bonus land in spawns and journal instead of
    // flying.
    game->Write("Data/weapons.dat", "check_sparks record none\ntime_bonus record none\n");

    // The delta starts at 0 so nothing moves before a test's first Pass; Pass and the tests set it
    // themselves from then on.
    g_frameDelta = 0.0f;
    g_appActive = true;
    // The loopback is opened before any engine exists; gtest still runs TearDown after the skip,
    // and with kernel still null its guard passes over the task shutdown.
    if (m_heard && !CPALDevice::OpenLoopback(kHeardRate))
        GTEST_SKIP() << "OpenAL Soft offers no loopback device here";
    // Full volume and normal speed while the test runs; TearDown puts the volume back to 0.
    SetSoundsVolume(1.0f);
    SetSoundsSpeed(1.0f);
    // With m_heard no recording back-end is handed over, so the sounds go to the loopback opened
    // above; otherwise they go to backend, whose voices the script tests inspect.
    SPEngineDef def = HeadlessEngineDef(m_heard ? nullptr : &backend);
    // The game's own scripts need the shipped Actions.cfg in the working folder and the input
    // service set in both services and added; otherwise every command the level sends to its
    // scripts is recorded as a string in journal.
    if (m_gameScripts) {
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Actions.cfg", "Actions.cfg");
        def.services |= kServiceInput;
        def.added |= kServiceInput;
    } else {
        def.makeScripts = [this] { return std::make_unique<CPRecordingScripts>(journal); };
    }
    def.makeWeapons = [] {                       // the kind before the start reads weapons.dat
        CPPtr<CPWeaponsSystem> weapons(new CPWeaponsSystem);
        weapons->GetFactory().Register(CPRecordingShot::kKeyword, 1, MakeShot<CPRecordingShot>);
        return weapons;
    };
    def.window = &window;
    if (m_gl) {
        if (!gl.Open(m_glWidth, m_glHeight, "level"))
            return;
        def.window = gl.Window();
    } else {
        // Without GL the recording renderer type is chosen here, before CPEngine is constructed
        // and reads it.
        CPD3DBackend::SetType(EPD3DBackend::Recording);
    }
    engine = std::make_unique<CPEngine>(def);
    if (m_gl) {                                  // the settings' defaults would size the device
        g_screenWidth = m_glWidth;
        g_screenHeight = m_glHeight;
    }
    // CPRecordingShot writes through these statics; TearDown nulls them once the engine is gone.
    CPRecordingShot::s_spawns = &spawns;
    CPRecordingShot::s_journal = &journal;
    // With GL a failed start is taken as a missing device and skips; otherwise it fails, and
    // FAIL() returns from SetUp with the handles below still null.
    if (engine->StartTasks() != CPEngine::EPStart::Started) {
        if (m_gl)
            GTEST_SKIP() << "no OpenGL 3.3 device on this machine";
        FAIL() << "the recording renderer starts";
    }
    // Cached once per test; render, physics, weapons and ai are counted handles that TearDown
    // releases before the engine.
    kernel = engine->Kernel();
    timer = engine->Timer();
    gameData = engine->GameData();
    audio = engine->Audio();
    loader = engine->Loader();
    render = engine->Render();
    physics = engine->Physics();
    weapons = engine->Weapons();
    ai = engine->AI();
}

void LevelRunFixture::TearDown()
{
    // DeleteLevel handles levels made through InitLevel; when it has already cleared the instance,
    // the delete sees null and does nothing.
    CPLevel::DeleteLevel();
    delete CPLevel::GetInstance();               // a level a test made itself
    // kernel is null when SetUp stopped early; the kill comes before any handle is released.
    if (kernel) {
        kernel->KillAll();
        kernel->RunPass();                       // every task stopped and let go, as at the close
    }
    // The fixture's references to the subsystems go before engine.reset(), so the engine is
    // destroyed last among them.
    render.Reset();
    physics.Reset();
    weapons.Reset();
    ai.Reset();
    engine.reset();
    CPRecordingShot::s_spawns = nullptr;
    CPRecordingShot::s_journal = nullptr;
    // The car source and the shadow matrix are globals a level sets; they go back to their start
    // values so the next test begins from the same state.
    SetPlayerCarSource(nullptr);
    g_levelShadowMatrix = D3DXMATRIX();          // all zero, as before any level
    gl.Close();
    if (m_heard)
        CPALDevice::CloseLoopback();
    SetSoundsVolume(0.0f);
    g_frameDelta = 0.0f;
    // The game folder goes last, after everything that read from it.
    game.reset();
}

void LevelRunFixture::WriteLevel(const std::string& name, const SPLevelSource& source) const
{
    // ASSERT_TRUE returns only from this helper; the calling test goes on after a failed save.
    ASSERT_TRUE(CPLevelWriter::Save(source, "Data\\Levels\\" + name + ".lvl"));
}

// size sets both width and depth, so any square level can be made; the only object is the player
// at the origin.
SPLevelSource LevelRunFixture::Plain(float size)
{
    SPLevelSource source;
    source.width = size;
    source.depth = size;
    source.hasSun = true;
    source.Add("player", 0.0f, 0.0f, 0.0f, 90.0f);
    return source;
}

CPLevel* LevelRunFixture::Load(const std::string& name)
{
    // A failed load still yields a level, in state Failed as the "missing" orders in LevelRunTest
    // show, so the failure is recorded with EXPECT_EQ and the level is handed back for the test to
    // inspect.
    CPLevel* level = CPLevel::InitLevel(name);
    EXPECT_EQ(level->GetState(), CPLevel::EPState::Loaded) << name;
    return level;
}

CPLevel* LevelRunFixture::StartShippedLevel(const std::string& name)
{
    // copy_file with default options throws when the target exists, so one test can copy a given
    // shipped level only once.
    const std::string file = "Data/Levels/" + name + ".lvl";
    std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/" + file, file);
    CPLevel* level = Load(name);
    const bool started = level->Start();
    EXPECT_TRUE(started) << name;
    if (!started)
        return nullptr;
    // 48 passes at kFrame = 1/32 s each are 1.5 seconds of game time.
    Passes(48);
    return level;
}

bool LevelRunFixture::LoadPlayedGame()
{
    // The function tables are installed before LoadAll because the loaded scripts call them; the
    // game data is read only after the scripts loaded.
    SetScriptFunctionTables(BuildScriptFunctionTables());
    const bool loaded = GetScriptManager()->LoadAll();
    EXPECT_TRUE(loaded) << "the game's scripts";
    if (loaded)
        gameData->Load();
    return loaded;
}

CPLevel* LevelRunFixture::StartPlayedLevel(const std::string& name)
{
    // The short-circuit leaves the level unloaded when the scripts failed.
    return LoadPlayedGame() ? StartShippedLevel(name) : nullptr;
}

void LevelRunFixture::Pass(float delta)
{
    // Set before the pass so every task in it reads the same delta.
    g_frameDelta = delta;
    kernel->RunPass();
}

void LevelRunFixture::Passes(int count, float delta)
{
    // A count of 0 or less runs no pass.
    for (int i = 0; i < count; ++i)
        Pass(delta);
}

int LevelRunFixture::Count(const std::string& entry) const
{
    // Counts only whole-string matches, so the same command with other formatted arguments counts
    // apart.
    return int(std::count(journal.begin(), journal.end(), entry));
}

int LevelRunFixture::IndexOf(const std::string& entry) const
{
    const auto it = std::find(journal.begin(), journal.end(), entry);
    return it == journal.end() ? -1 : int(it - journal.begin());
}

Vec3 LevelRunFixture::RightOf(const CPGameObject& car)
{
    // The order of the operands matters: with up (0,0,1) and forward (1,0,0) this gives (0,1,0),
    // and swapping them would give the car's left.
    return CPLevel::UpAxis(car).cross(CPLevel::ForwardAxis(car));
}

std::vector<std::string> LevelRunFixture::LevelObjectsAlive()
{
    std::vector<std::string> names;
    // ForEachLive visits every live managed object; rfind(prefix, 0) == 0 is a prefix test, the
    // find calls match anywhere in the name, and names are kept in visit order, so an empty result
    // means none of these kinds outlived its level.
    IPMMObject::ForEachLive([&](IPMMObject* object) {
        const std::string name = object->GetClassName();
        // Textures, effects and materials stay cached by their managers for the next level.
        if (name.rfind("CPTexture", 0) == 0 || name.rfind("CPEffect", 0) == 0 || name.rfind("CPMaterial", 0) == 0)
            return;
        if (name == "CPLevelBranch" || name == "CPCamera" || name == "CPObjUpdater" ||
            name.find("PLAYER") != std::string::npos || name.find("checkpoint") != std::string::npos ||
            name.find("crate") != std::string::npos || name.find("land") != std::string::npos)
            names.push_back(name);
    });
    return names;
}
