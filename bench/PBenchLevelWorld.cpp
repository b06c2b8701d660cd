/*
 * Builds the level benchmarks' world on a recording-renderer scene whose engine supplies the game
 * data, weapons, physics and AI, and tears it down with the level first.
 */
#include "PBenchLevelWorld.h"

#include "app/PEngine.h"
#include "support/TempDir.h"
#include "world/level/PLevel.h"

#include <filesystem>

SPBenchLevelWorld::SPBenchLevelWorld()
    : scene(EPD3DBackend::Recording, {}, WorldEngineDef().services),
      data(*scene.Engine().GameData()),
      weapons(*scene.Engine().Weapons()),
      physics(scene.Engine().Physics()),
      ai(scene.Engine().AI())
{
    CPTempDir::LinkData(".", std::string(KORSAVIA_GAME_DIR) + "/Data", {"Levels"});
    // Data/Levels is made a real folder here and holds a copy of level1.lvl.
    std::filesystem::create_directories("Data/Levels");
    std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/level1.lvl", "Data/Levels/level1.lvl");
}

SPBenchLevelWorld::~SPBenchLevelWorld()
{
    delete CPLevel::GetInstance();
    IPMMObject::DeleteReleasedObjects();
    ai.Reset();
    physics.Reset();
    IPMMObject::DeleteReleasedObjects();
}
