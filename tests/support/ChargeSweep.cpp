#include "support/ChargeSweep.h"

#include "base/PMemoryCharge.h"

#include <execinfo.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

using SPPath = std::vector<void*>;               // return addresses, innermost first

constexpr size_t kKindFrames = 4;                // the charge's own frames and the object charged
constexpr int    kMostFrames = 128;

// Records the call path of every charge; grants everything.
struct SPPathPayer : IPMemoryPayer {
    bool Reserve(size_t) override
    {
        void* frames[kMostFrames];
        const int depth = backtrace(frames, kMostFrames);
        paths.emplace_back(frames + 1, frames + depth);   // the payer's own frame left out
        return true;
    }
    void Release(size_t) override {}

    std::vector<SPPath> paths;                   // one a charge, in order
};

// How many outermost frames every path shares (the caller of the load, the load itself).
size_t SharedOutermost(const std::vector<SPPath>& paths)
{
    size_t shared = 0;
    for (;; ++shared) {
        for (const SPPath& path : paths)
            if (path.size() <= shared || path[path.size() - 1 - shared] != paths[0][paths[0].size() - 1 - shared])
                return shared;
    }
}

// A charge's kind: its innermost frames and the step of the load it comes from.
SPPath KindOf(const SPPath& path, size_t shared)
{
    SPPath kind(path.begin(), path.begin() + std::min(kKindFrames, path.size()));
    if (path.size() > shared)
        kind.push_back(path[path.size() - 1 - shared]);
    return kind;
}

}   // namespace

SPChargePoints FindChargePoints(const std::function<void()>& load, size_t spread)
{
    auto payer = std::make_shared<SPPathPayer>();
    {
        CPMemoryBuilder builder(payer);
        load();
    }
    SPChargePoints found;
    found.charges = payer->paths.size();
    if (found.charges == 0)
        return found;
    const size_t shared = SharedOutermost(payer->paths);
    std::set<SPPath> kinds;
    for (size_t n = 0; n < found.charges; ++n) {
        if (kinds.insert(KindOf(payer->paths[n], shared)).second || (spread > 0 && n % spread == 0))
            found.points.push_back(n);
    }
    found.kinds = kinds.size();
    return found;
}

std::vector<size_t> ShardOf(const std::vector<size_t>& points, size_t index, size_t count)
{
    std::vector<size_t> shard;
    for (size_t i = index; i < points.size(); i += count)
        shard.push_back(points[i]);
    return shard;
}
