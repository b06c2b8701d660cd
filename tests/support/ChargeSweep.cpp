#include "support/ChargeSweep.h"

#include "base/PMemoryCharge.h"

#include <execinfo.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// Records every charge's call path; grants everything.
struct SPPathPayer : IPMemoryPayer {
    bool Reserve(size_t) override
    {
        void* frames[kMostFrames];
        const int depth = backtrace(frames, kMostFrames);
        if (paths.insert(std::vector<void*>(frames + 1, frames + depth)).second)
            firsts.push_back(charges);
        ++charges;
        return true;
    }
    void Release(size_t) override {}

    static constexpr int           kMostFrames = 96;
    std::set<std::vector<void*>>   paths;
    std::vector<size_t>            firsts;       // the first charge of each path, ascending
    size_t                         charges = 0;
};

}   // namespace

SPChargePoints FindChargePoints(const std::function<void()>& load, size_t spread)
{
    auto payer = std::make_shared<SPPathPayer>();
    {
        CPMemoryBuilder builder(payer);
        load();
    }
    SPChargePoints found;
    found.charges = payer->charges;
    found.paths = payer->paths.size();
    found.points = payer->firsts;
    for (size_t n = 0; spread > 0 && n < payer->charges; n += spread)
        found.points.push_back(n);
    std::sort(found.points.begin(), found.points.end());
    found.points.erase(std::unique(found.points.begin(), found.points.end()), found.points.end());
    return found;
}

std::vector<size_t> ShardOf(const std::vector<size_t>& points, size_t index, size_t count)
{
    std::vector<size_t> shard;
    for (size_t i = index; i < points.size(); i += count)
        shard.push_back(points[i]);
    return shard;
}
