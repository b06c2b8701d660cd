// ChargeSweep.h - where to refuse a load's charges (base/PMemoryCharge.h) so that a sweep sees
// every kind of point without trying each of the load's thousands.
//
// The load is run once with room while a payer records the call path of every charge it asks
// for. A charge's kind is what is charged, at which step of the load: the innermost
// kKindFrames return addresses (the charge and the object charged: a file read, a scene node, a
// texture or buffer, a sound) and the return address in the outermost frame that the load's
// charges do not all share (the call in the load's own code that the charge comes from: for a
// level, its objects, the tree, the physics, the enemy types, the car, ...). The points to
// refuse are the first charge of every kind and, between them, every spread-th charge, so each
// kind is refused at least once and the long runs of one kind (a level's hundreds of nodes) at a
// few depths as well. Return addresses tell the kinds apart, so the points hold within the
// process that found them.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

struct SPChargePoints {
    size_t              charges = 0;             // the load's charges, with room
    size_t              kinds = 0;               // the kinds among them
    std::vector<size_t> points;                  // ascending: the charges to refuse, one a try
};

// Runs load with a recording payer as the thread's builder and answers the points; spread 0
// takes only the first charge of each kind.
SPChargePoints FindChargePoints(const std::function<void()>& load, size_t spread);

// The points a shard of a sweep takes (every count-th, from the index-th): a sweep split into
// tests of their own runs in parallel under ctest.
std::vector<size_t> ShardOf(const std::vector<size_t>& points, size_t index, size_t count);
