// LevelRunFixture.h - a game world for levels to load and run in: a temporary game folder that
// sees the build's content (models, effects, textures, sounds, AI data) and holds level files
// written by the level tool's writer; the kernel with a window double, the recording renderer
// (started), the recording sound back-end, a recording script manager, game data in memory,
// the physics, the weapons system (with a "record" kind for "check_sparks" and "time_bonus")
// and the AI task, all from the engine assembly's headless profile. Frames run at a fixed delta
// through the real kernel.
#pragma once
#include "PLevelSource.h"
#include "PLevelWriter.h"
#include "PlayerFixture.h"

#include "AI/AI_Task.h"
#include "app/PEngine.h"
#include "Render/PRender.h"
#include "core/PKernel.h"
#include "support/HandleWindow.h"
#include "support/OffscreenGL.h"
#include "support/TempDir.h"
#include "world/level/PLevel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class LevelRunFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 32.0f;   // exact in binary

    // true: the renderer draws on OpenGL into an off-screen window of kGLWidth x kGLHeight
    // (the test is skipped where none can be made); set before SetUp.
    bool m_gl = false;
    static constexpr int kGLWidth = 480;
    static constexpr int kGLHeight = 360;
    int m_glWidth = kGLWidth;                        // a test may draw at another size
    int m_glHeight = kGLHeight;
    // true: the sounds play on OpenAL Soft's loopback output instead of the recording back-end,
    // so the test hears them (CPALDevice::Render); skipped where there is no loopback; set
    // before SetUp.
    bool m_heard = false;
    static constexpr int kHeardRate = 44100;         // the loopback's frames a second
    // true: the game's own script manager (its scripts not yet loaded) and the input task on the
    // shipped Actions.cfg instead of the recording scripts; set before SetUp.
    bool m_gameScripts = false;

    void SetUp() override;
    void TearDown() override;

    // Writes "Data\Levels\<name>.lvl" into the game folder.
    void WriteLevel(const std::string& name, const SPLevelSource& source) const;
    // A 200 x 200 level with the car at the origin facing +x and nothing else.
    static SPLevelSource Plain(float size = 200.0f);
    // InitLevel; the test fails when the load did.
    CPLevel* Load(const std::string& name);
    // The build's level of that name copied into the game folder, loaded, started and run for
    // 48 passes (the car settles on its wheels, the camera swings in behind it); null when the
    // load or the start failed (the test fails too).
    CPLevel* StartShippedLevel(const std::string& name);
    // With m_gameScripts: the game's script functions and scripts loaded and the demo tables and
    // player read (the jeep and its script, driven from the injected keys); false when a step
    // failed (the test fails too).
    bool LoadPlayedGame();
    // LoadPlayedGame, then StartShippedLevel; null when a step failed.
    CPLevel* StartPlayedLevel(const std::string& name);
    // One pass of the kernel with that frame delta (the timer task is not run: fixed delta).
    void Pass(float delta = kFrame);
    void Passes(int count, float delta = kFrame);
    int Count(const std::string& entry) const;
    // The position in the journal of the first entry equal to entry; -1 when none.
    int IndexOf(const std::string& entry) const;
    // The car's right in the world: up x forward, as Direct3D draws a left-handed world (a car
    // facing +x with z up has +y on its right).
    static Vec3 RightOf(const CPGameObject& car);
    // The class names of the live objects that a level makes (for the census).
    static std::vector<std::string> LevelObjectsAlive();

    std::vector<std::string>              journal;
    std::vector<SPSpawn>                  spawns;
    CPLogCapture                          log;
    CPRecordingAudioBackend               backend;
    std::unique_ptr<CPTempDir>            game;
    CPHandleWindow                        window;
    CPOffscreenGL                         gl;
    std::unique_ptr<CPEngine>             engine;    // headless: the kernel runs the renderer
    CPKernel*                             kernel = nullptr;
    CPGlobalTimer*                        timer = nullptr;
    CPGameData*                           gameData = nullptr;
    CNAudio*                              audio = nullptr;
    CPRenderObjectLoader*                 loader = nullptr;
    CPPtr<CPRender>                       render;
    CPPtr<CPPhysics>                      physics;
    CPPtr<CPWeaponsSystem>                weapons;
    CPPtr<AI_Task>                        ai;
};
