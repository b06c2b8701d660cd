/*
 * Raises the process's soft limit on open descriptors toward a wanted count.
 */
#include "platform/POpenFileLimit.h"

#include <algorithm>
#include <cstdint>

#include <sys/resource.h>

size_t RaiseOpenFileLimit(size_t most)
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return most;                             // never seen: the limit always reads
    // With a hard limit of 4096 and most of 65536, wanted is 4096. A soft limit of 1024 is raised
    // to it, or stays 1024 if setrlimit fails.
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, rlim_t(most));   // RLIM_INFINITY is the largest
    if (limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return size_t(std::min<rlim_t>(limit.rlim_cur, SIZE_MAX));
}
