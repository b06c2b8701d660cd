// PBenchShotMix.h - the busy frame's shot mix (200 live shots of every kind the demo table has,
// with armed mines and bonuses), shared by the busy frame benchmarks; defined in
// BusyFrameBench.cpp.
#pragma once
#include <vector>

// Where a row's shots start and which way they go.
enum class EPFrom {
    Car,        // near the car, in a random horizontal direction (the player's guns)
    Lob,        // near the car, lobbed: a random heading at an elevation of 0.6 rad (z)
    Enemy,      // at a random enemy node, toward the car (the enemies' guns)
    Charge,     // a plasma charge hung on the car (owner), in its frame
    Around,     // an effect at a random point within 30 units of the car, facing up
};

struct SPShotRow {
    const char* name;                            // the demo weapons.dat prototype
    int         count;                           // kept live
    EPFrom      from;
};

// The shot mix of the busy frame: 200 shots.
std::vector<SPShotRow> BusyShotMix();
