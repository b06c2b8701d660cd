/*
 * Runs work the given number of times and answers the shortest single run in seconds, measured on
 * the steady clock. With rounds of 0 or less, the answer is infinity.
 */
#include "support/FastestTime.h"

#include <algorithm>
#include <chrono>
#include <limits>

double FastestSeconds(int rounds, const std::function<void()>& work)
{
    using Clock = std::chrono::steady_clock;
    double fastest = std::numeric_limits<double>::infinity();
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point begin = Clock::now();
        work();
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - begin).count());
    }
    return fastest;
}
