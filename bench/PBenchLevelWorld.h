// PBenchLevelWorld.h - the world a level loads into for the level benchmarks: the renderer
// (recording), loader, physics, sound, scripts without scripts, game data, weapons and the AI,
// in a folder that sees the build's content (its "Data\Levels" holds "level1.lvl" copied, so a
// benchmark may write levels of its own beside it).
#pragma once
#include "PBenchScene.h"

#include "AI/AI_Task.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Sound/NAudio.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "gamedata/PGameData.h"
#include "physics/PPhysics.h"
#include "script/PScriptManager.h"
#include "world/shots/PWeaponsSystem.h"

struct SPBenchLevelWorld {
    SPBenchLevelWorld();
    ~SPBenchLevelWorld();                        // deletes a level still loaded

    CPBenchScene          scene;
    CPConfig              config;
    CPGlobalTimer         timer;
    CPScriptManager       scripts;
    CPGameData            data;
    CNAudio               audio;
    CPRenderObjectLoader  loader;
    CPWeaponsSystem       weapons;
    CPPtr<CPPhysics>      physics;
    CPPtr<AI_Task>        ai;
};
