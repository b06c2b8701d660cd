// IPClock.h - the clocks the frame timer reads: a high-resolution counter and a millisecond
// clock. Tests install a settable clock through the platform.
#pragma once
#include <cstdint>

class IPClock {
public:
    virtual ~IPClock() = default;
    // Counts per second of the high-resolution counter; false when there is none.
    virtual bool QueryPerformanceFrequency(int64_t* frequency) = 0;
    virtual bool QueryPerformanceCounter(int64_t* counter) = 0;
    virtual uint32_t TimeGetTime() = 0;          // milliseconds, wrapping
};
