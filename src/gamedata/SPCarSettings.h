// SPCarSettings.h - a car configuration: the parts fitted to the player's car.
//
// The same eleven values travel in three orders: the members' order below (which is also the
// order of the scripts' eleven values and of save games), the order of a "Data\shop.dat" row
// and the order of the lines of "DATA\player.dat". kCarFields names every value once; each
// file lists, in its own order, which of those names its fields fill (kShopRowFields,
// kPlayerFileFields). An empty name means nothing is fitted.
#pragma once
#include "gamedata/PTableText.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct SPCarSettings {
    std::string weapon1;                         // keys into the weapon table
    std::string weapon2;
    std::string weapon3;
    std::string equipment1;                      // keys into the equipment table
    std::string equipment2;
    std::string bumper;                          // key into the bumper table
    std::string engine;                          // key into the engine table
    std::string armor;                           // key into the armour table
    std::string superWeapon;                     // key into the super-weapon table
    int32_t     superWeaponCount = 0;            // charges of the super weapon
    std::string mine;                            // key into the mine table

    bool operator==(const SPCarSettings& other) const;
    bool operator!=(const SPCarSettings& other) const { return !(*this == other); }
};

// The values of a configuration, in the members' order.
enum class EPCarField {
    Weapon1, Weapon2, Weapon3, Equipment1, Equipment2, Bumper, Engine, Armor, SuperWeapon,
    SuperWeaponCount, Mine,
};
constexpr size_t kCarFieldCount = 11;

// Every value by its EPCarField, with its name for log lines and documents.
extern const SPRecordField<SPCarSettings> kCarFields[kCarFieldCount];
inline const SPRecordField<SPCarSettings>& GetCarField(EPCarField field)
{
    return kCarFields[static_cast<size_t>(field)];
}

// The fields of a "Data\shop.dat" row, in the row's order (no super-weapon name: a row with
// charges fits the super weapon "smart").
extern const EPCarField kShopRowFields[10];
// The lines of "DATA\player.dat", in the file's order.
extern const EPCarField kPlayerFileFields[11];

// The word that stands for an empty slot in "Data\shop.dat" and "DATA\player.dat" (exactly so:
// "None" is a part name).
extern const char kNoPart[];
// The super weapon a shop row fits when it gives charges.
extern const char kShopSuperWeapon[];
