// PBenchLevelWorld.h - the world a level loads into for the benchmarks: the recording renderer
// in a temporary game folder that sees the build's content (its own copy of "level1"), the
// loader, physics, sound, scripts without scripts, game data, the weapons system (no file read)
// and the AI.
#pragma once
#include "PBenchScene.h"

#include "AI/AI_Task.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObjectLoader.h"
#include "Sound/NAudio.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "game/data/PGameData.h"
#include "physics/PPhysics.h"
#include "script/PScriptManager.h"
#include "support/TempDir.h"
#include "world/PLevel.h"
#include "world/PWeaponsSystem.h"

#include <filesystem>
#include <string>

struct SPBenchLevelWorld {
    SPBenchLevelWorld() : scene(EPD3DBackend::Recording, {})
    {
        CPTempDir::LinkData(".", std::string(KORSAVIA_GAME_DIR) + "/Data", {"Levels"});
        std::filesystem::create_directories("Data/Levels");
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/level1.lvl",
                                   "Data/Levels/level1.lvl");
        audio.Init(nullptr);
        physics = new CPPhysics;
        ai = new AI_Task;
    }
    ~SPBenchLevelWorld()
    {
        delete CPLevel::GetInstance();
        IPMMObject::DeleteReleasedObjects();
        ai.Reset();
        physics.Reset();
        IPMMObject::DeleteReleasedObjects();
    }
    CPBenchScene                          scene;
    CPConfig                              config;
    CPGlobalTimer                         timer;
    CPScriptManager                       scripts;
    CPGameData                            data;
    CNAudio                               audio;
    CPRenderObjectLoader                  loader;
    CPWeaponsSystem                       weapons;
    CPPtr<CPPhysics>                      physics;
    CPPtr<AI_Task>                        ai;
};
