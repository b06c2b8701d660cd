// ChargeSweep.h - where to refuse a load's charges (base/PMemoryCharge.h) so that a sweep sees
// every way the load reaches one without trying each of its thousands.
//
// The load is run once with room while a payer records the call path of every charge it asks
// for (the return addresses above the charge): a file read, a scene node, a texture, a buffer or
// a sound, each from each of its callers, is one path. The points to refuse are the first charge
// of every path and, between them, every spread-th charge, so each kind of point is refused at
// least once and the long runs of one path (a level's hundreds of nodes) at several depths.
// The paths are told apart by their addresses, so the points hold within the process that
// found them.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

struct SPChargePoints {
    size_t              charges = 0;             // the load's charges, with room
    size_t              paths = 0;               // the distinct call paths among them
    std::vector<size_t> points;                  // ascending: the charges to refuse, one a try
};

// Runs load with a recording payer as the thread's builder and answers the points; spread 0
// takes only the paths' first charges.
SPChargePoints FindChargePoints(const std::function<void()>& load, size_t spread);

// The points a shard of a sweep takes (every count-th, from the index-th): a sweep split into
// tests of their own runs in parallel under ctest.
std::vector<size_t> ShardOf(const std::vector<size_t>& points, size_t index, size_t count);
