// Fuzz target of "Data\weapons.dat": the bytes as the weapons table, loaded by the weapons
// system with the kinds it has; then every defined name is spawned twice and a few frames run,
// and every pool must still hold its prototype.
#include "core/IPMMObject.h"
#include "world/PWeaponsSystem.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("Data/weapons.dat", data, size);
    {
        CPPtr<CPWeaponsSystem> weapons(new CPWeaponsSystem);
        if (weapons->Load()) {
            std::vector<std::string> names;
            for (const auto& [name, pool] : weapons->GetPools())
                names.push_back(name);
            const Vec3 at(1, 2, 3), along(0, 1, 0);
            for (int round = 0; round < 2; ++round)
                for (const std::string& name : names)
                    weapons->Spawn(name, &at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
            for (int frame = 0; frame < 3; ++frame)
                weapons->Execute();
            weapons->ClearShots();
            for (const std::string& name : names)
                FuzzCheck(weapons->FindPool(name) && !weapons->FindPool(name)->empty(), "a pool lost its prototype");
            weapons->Stop();
        }
    }
    IPMMObject::DeleteReleasedObjects();
    return 0;
}
