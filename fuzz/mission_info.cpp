// Fuzz target: mission descriptions ("Data\Levels\<name>") through the game data's reader, with
// a world that knows one enemy type and one source object: the checkpoint lines, the chance
// lists, the "sources" switch and the source lines.
#include "FuzzSupport.h"

#include "gamedata/PGameData.h"

#include <cstddef>
#include <cstdint>

namespace {

class CPFuzzWorld : public IPMissionWorld {
public:
    bool IsValidEnemyType(const std::string& type) const override { return type == "mute"; }
    bool HasLevel() const override { return true; }
    bool FindSource(const std::string& name, float& x, float& y, float& z) const override
    {
        x = y = z = 1.0f;
        return name == "north";
    }
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("Data/Levels/fuzz.txt", data, size);
    CPGameData gameData;
    gameData.LoadMissionInfo("fuzz.txt", CPFuzzWorld());
    FuzzCheck(gameData.GetCheckPoints().size() <= size, "no more checkpoints than lines");
    return 0;
}
