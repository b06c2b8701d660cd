/*
 * Defines the field tables of a car configuration. kCarFields lists the fields in the members'
 * order, and each file order is a list of EPCarField indices into it. The comparison walks
 * kCarFields.
 */
#include "gamedata/SPCarSettings.h"

// Entries must stay in EPCarField order, because GetCarField indexes this array by the enum value;
// the names are the ones shown in log lines.
const SPRecordField<SPCarSettings> kCarFields[kCarFieldCount] = {
    TextField<SPCarSettings>("weapon 1", &SPCarSettings::weapon1),
    TextField<SPCarSettings>("weapon 2", &SPCarSettings::weapon2),
    TextField<SPCarSettings>("weapon 3", &SPCarSettings::weapon3),
    TextField<SPCarSettings>("equipment 1", &SPCarSettings::equipment1),
    TextField<SPCarSettings>("equipment 2", &SPCarSettings::equipment2),
    TextField<SPCarSettings>("bumper", &SPCarSettings::bumper),
    TextField<SPCarSettings>("engine", &SPCarSettings::engine),
    TextField<SPCarSettings>("armour", &SPCarSettings::armor),
    TextField<SPCarSettings>("super weapon", &SPCarSettings::superWeapon),
    IntField<SPCarSettings>("super-weapon count", &SPCarSettings::superWeaponCount),
    TextField<SPCarSettings>("mine", &SPCarSettings::mine),
};

// Only ten entries: SuperWeapon is left out, so a shop row never names the super weapon itself.
const EPCarField kShopRowFields[10] = {
    EPCarField::Weapon1, EPCarField::Weapon2, EPCarField::Weapon3, EPCarField::Equipment1,
    EPCarField::Equipment2, EPCarField::Bumper, EPCarField::Engine, EPCarField::Armor,
    EPCarField::SuperWeaponCount, EPCarField::Mine,
};

// In the player file, Mine comes fourth and SuperWeapon eighth, just before its count.
const EPCarField kPlayerFileFields[11] = {
    EPCarField::Weapon1, EPCarField::Weapon2, EPCarField::Weapon3, EPCarField::Mine,
    EPCarField::Armor, EPCarField::Bumper, EPCarField::Engine, EPCarField::SuperWeapon,
    EPCarField::SuperWeaponCount, EPCarField::Equipment1, EPCarField::Equipment2,
};

const char kNoPart[] = "none";
const char kShopSuperWeapon[] = "smart";

bool SPCarSettings::operator==(const SPCarSettings& other) const
{
    for (const auto& field : kCarFields) {
        // Each entry of kCarFields is a text or an integer field, so a null text member means the
        // integer member is the one set.
        if (field.text ? this->*field.text != other.*field.text
                       : this->*field.integer != other.*field.integer)
            return false;
    }
    return true;
}
