// PBenchLevelWorld.h - the world a level loads into for the level benchmarks, from the engine
// assembly: the renderer (recording), loader, physics, sound, scripts without scripts, game
// data, weapons and the AI,
// in a folder that sees the build's content (its "Data\Levels" holds "level1.lvl" copied, so a
// benchmark may write levels of its own beside it).
#pragma once
#include "PBenchScene.h"

#include "AI/AI_Task.h"
#include "core/PGlobalTimer.h"
#include "gamedata/PGameData.h"
#include "physics/PPhysics.h"
#include "world/shots/PWeaponsSystem.h"

struct SPBenchLevelWorld {
    SPBenchLevelWorld();
    ~SPBenchLevelWorld();                        // deletes a level still loaded

    CPBenchScene            scene;           // the engine: the renderer and the world's services
    CPGameData&             data;
    CPWeaponsSystem&        weapons;
    CPPtr<CPPhysics>        physics;
    CPPtr<AI_Task>          ai;
};
