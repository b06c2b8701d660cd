// FastestTime.h - how long a piece of work takes on the machine running the test, for tests that
// compare the times of two pieces of work instead of holding one to a fixed time.
#pragma once
#include <functional>

// The shortest of rounds runs of work by the steady clock, in seconds. A round that the machine
// interrupted (another process, the scheduler) only lengthens itself, so the fastest is what the
// work costs.
double FastestSeconds(int rounds, const std::function<void()>& work);
