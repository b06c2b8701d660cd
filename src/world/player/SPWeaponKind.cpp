// SPWeaponKind.cpp - the rows of the player's guns. A new kind of gun adds its row here.
#include "world/player/SPWeaponKind.h"

namespace {

struct SPKeyedKind {
    const char*  key;
    SPWeaponKind kind;
};

constexpr float kHeavySpread = 0.1f;             // the heavy gun's pair of tracers
constexpr float kShotgunSpread = 0.4f;
constexpr float kShotgunDip = -0.2f;             // the shotgun aims slightly down

// The columns: type, shot, pellets, spread, dip, shell, lobbed, on flare, barrel, flame.
const bool N = false, Y = true;
const SPWeaponKind kTracer{0, "trasser11", 1, 0.0f, 0.0f, EPShell::PerShot, N, N, N, N};
const SPWeaponKind kShotgun{6, "trasser13", SPWeaponKind::kPelletsPerShotCost, kShotgunSpread, kShotgunDip,
                            EPShell::PerPellet, N, N, N, N};
const SPKeyedKind kKinds[] = {
    {"lgun",        kTracer},
    {"mgun",        kTracer},
    {"mgun2x",      kTracer},
    {"lgun2x",      {1, "trasser11",   1, 0.0f,         0.0f, EPShell::PerShot, N, N, N, N}},
    {"hmgun",       {2, "trasser12",   2, kHeavySpread, 0.0f, EPShell::PerShot, N, N, Y, N}},
    {"ssrlauncher", {3, "srocket1",    1, 0.0f,         0.0f, EPShell::None,    N, N, N, N}},
    {"rlauncher",   {4, "rocket1",     1, 0.0f,         0.0f, EPShell::None,    Y, N, N, N}},
    {"plasma",      {5, "plazma",      1, 0.0f,         0.0f, EPShell::None,    N, Y, N, N}},
    {"shotgun",     kShotgun},
    {"autoshotgun", kShotgun},
    {"gauss",       {7, "gauss1",      1, 0.0f,         0.0f, EPShell::None,    N, N, N, N}},
    {"firethrower", {8, "firethrower", 1, 0.0f,         0.0f, EPShell::None,    N, N, N, Y}},
};

} // namespace

const SPWeaponKind& SPWeaponKind::None()
{
    static const SPWeaponKind none;
    return none;
}

const SPWeaponKind& SPWeaponKind::Of(const std::string& key)
{
    for (const SPKeyedKind& row : kKinds)
        if (key == row.key)
            return row.kind;
    return None();
}
