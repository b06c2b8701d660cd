// Fuzz target: "Data\ai.dat" and an attack file, read from the given bytes. The bytes up to a
// line "===" are the type list, the rest the attack file "Data\Ai\atk.dat" (the one the type
// lines name when their field 16 is "atk.dat"); the whole input is also read as an attack file.
#include "AI/AI_DataFiles.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find("\n===\n");
    const std::string types = split == std::string::npos ? bytes : bytes.substr(0, split);
    const std::string attacks = split == std::string::npos ? std::string() : bytes.substr(split + 5);
    WriteFuzzFile("Data/Ai/atk.dat", reinterpret_cast<const uint8_t*>(attacks.data()), attacks.size());

    CPHashMap<SPAIType> records(100);
    CPHashMap<std::string> groupSounds(100);
    AI_ParseTypes(types.data(), static_cast<int>(types.size()), kAIDataFile, records, groupSounds);
    for (const auto& pair : records) {
        const SPAIType& type = pair.second;
        const Vec3& d = type.referenceDirection;
        FuzzCheck(std::isfinite(d.x) && std::isfinite(d.y) && d.z == 0.0f, "reference direction finite and flat");
        FuzzCheck(std::fabs(d.length() - 1.0f) < 1e-3f, "reference direction of unit length");
        FuzzCheck(!type.canMelee || type.meleeCount >= 1, "a striking type has a melee animation");
        FuzzCheck(groupSounds.Find(pair.first) != nullptr, "every type has a group-sound entry");
    }

    SPAIAttack melee1, melee2, fire;
    CPHashMap<std::string> sounds(100);
    AI_ParseAttackText(bytes.data(), static_cast<int>(bytes.size()), "Data\\Ai\\fuzz.dat", melee1, melee2, fire, sounds);
    return 0;
}
