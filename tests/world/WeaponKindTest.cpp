// The kind rows of the player's guns against the shipped tables: every weapon the shop can sell
// fires, and what it fires is defined (a weapons.dat prototype, or the flame's particle type).
#include "world/player/SPWeaponKind.h"

#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "support/GameSourceFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The first field of every line of a shipped table, split at delimiter.
std::set<std::string> Keys(const std::string& file, const char* delimiter)
{
    const std::string text = ReadGameFile(file);
    EXPECT_FALSE(text.empty()) << file;
    CPTextReader reader(text.data(), int(text.size()));
    std::set<std::string> keys;
    for (std::string line; reader.ReadLine(line);)
        keys.insert(CPTokenizer::Split(line, delimiter).at(0));
    return keys;
}

TEST(WeaponKind, EveryShippedWeaponFiresAShotTheDataDefines)
{
    const std::set<std::string> prototypes = Keys("Data/weapons.dat", " ");
    const std::set<std::string> particles = Keys("Data/particles.dat", " ");
    const std::set<std::string> weapons = Keys("Data/w_info.dat", ";");
    EXPECT_EQ(weapons.size(), 12u);
    for (const std::string& key : weapons) {
        const SPWeaponKind& kind = SPWeaponKind::Of(key);
        ASSERT_TRUE(kind.Fires()) << key << " has no row";
        EXPECT_NE(kind.type, SPWeaponKind::kNoWeapon) << key;
        const std::set<std::string>& defined = kind.flame ? particles : prototypes;
        EXPECT_EQ(defined.count(kind.shot), 1u) << key << " fires " << kind.shot;
    }
    EXPECT_FALSE(SPWeaponKind::Of("LGUN").Fires()) << "keys are compared byte-exact";
}

} // namespace
