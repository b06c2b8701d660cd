// SPWeaponKind.h - what one kind of the player's guns fires: one row per kind, found by the
// weapon's table key (byte-exact). The car's weapons (PPlayerWeapons.h) read the row of the
// selected weapon instead of testing kind numbers.
//
// A trigger pull spawns `pellets` shots of `shot` through the weapons system from the shown
// muzzle flare: along the aim, or each in its own random direction within `spread` of it; the
// aim's z is first set to `dip` when that is not 0. A lobbed kind raises the gun to the lobbing
// elevation and hands the elevation as the shot direction's z; a kind fired on the flare hangs
// its shot on the shown flare (position 0, direction local -y). The flame thrower throws a
// particle of type `shot` instead and hurts in bursts. A key no row lists gets the row of type
// kNoWeapon: the gun turns and flashes but fires nothing.
#pragma once
#include <string>

enum class EPShell {
    None,                                        // no cartridge case
    PerShot,                                     // one case per trigger pull, after the shots
    PerPellet,                                   // one case after every pellet
};

struct SPWeaponKind {
    static constexpr int kNoWeapon = 9;          // the type of a key no row lists
    static constexpr int kPelletsPerShotCost = -1;   // pellets: the weapon record's shot cost

    int         type = kNoWeapon;                // the number the display's cursor follows
    const char* shot = nullptr;                  // prototype (particle type for the flame); null: fires nothing
    int         pellets = 1;                     // shots per pull, or kPelletsPerShotCost
    float       spread = 0.0f;                   // 0: along the aim; else the random cone (rad)
    float       dip = 0.0f;                      // the aim's z before the spread; 0 keeps it
    EPShell     shell = EPShell::None;
    bool        lobbed = false;                  // raised to the lobbing elevation
    bool        onFlare = false;                 // hung on the shown muzzle flare
    bool        barrel = false;                  // its barrel "stvol" spins while the trigger is held
    bool        flame = false;                   // a flame particle, the flame sound, bursts of damage

    bool Fires() const { return shot != nullptr; }
    // The row of a weapon key; the kNoWeapon row for any other key.
    static const SPWeaponKind& Of(const std::string& key);
    // The row of type kNoWeapon.
    static const SPWeaponKind& None();
};
