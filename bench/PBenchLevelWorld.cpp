#include "PBenchLevelWorld.h"

#include "support/TempDir.h"
#include "world/level/PLevel.h"

#include <filesystem>

SPBenchLevelWorld::SPBenchLevelWorld() : scene(EPD3DBackend::Recording, {})
{
    CPTempDir::LinkData(".", std::string(KORSAVIA_GAME_DIR) + "/Data", {"Levels"});
    std::filesystem::create_directories("Data/Levels");
    std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/level1.lvl", "Data/Levels/level1.lvl");
    audio.Init(nullptr);
    physics = new CPPhysics;
    ai = new AI_Task;
}

SPBenchLevelWorld::~SPBenchLevelWorld()
{
    delete CPLevel::GetInstance();
    IPMMObject::DeleteReleasedObjects();
    ai.Reset();
    physics.Reset();
    IPMMObject::DeleteReleasedObjects();
}
