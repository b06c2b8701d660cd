// Fuzz target: level files (".lvl") through the level's load, from a temporary game folder
// without models, so only the reading and the layout of what it names are exercised: the
// header, the sun, the object records by kind, the grid sized from the extent, and the car.
#include "FuzzSupport.h"

#include "core/IPMMObject.h"
#include "world/level/PLevel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("Data/Levels/fuzz.lvl", data, size);
    {
        CPLevel level;
        const bool loaded = level.Load("fuzz");
        FuzzCheck(loaded, "a file that is there loads");
        FuzzCheck(bool(level.GetPlayer()), "a loaded level has its car");
        const CPParkingGrid& grid = level.GetParkingGrid();
        FuzzCheck(grid.GetColumns() <= 100 && grid.GetRows() <= 100, "the grid stays within its bounds");
        level.UpdateActiveArea();
    }
    IPMMObject::DeleteReleasedObjects();
    return 0;
}
