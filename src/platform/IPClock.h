// IPClock.h - the clocks the frame timer reads: a high-resolution counter and a millisecond
// clock; the processor time of a thread, by which a script's step is measured; and the local
// calendar time that save titles show. Tests install a settable clock through the platform.
#pragma once
#include <cstdint>

// A moment of the local calendar.
struct SPLocalTime {
    int year = 1970;                             // four digits
    int month = 1;                               // 1 to 12
    int day = 1;                                 // 1 to 31
    int hour = 0;                                // 0 to 23
    int minute = 0;
    int second = 0;
};

class IPClock {
public:
    virtual ~IPClock() = default;
    // Counts per second of the high-resolution counter; false when there is none.
    virtual bool QueryPerformanceFrequency(int64_t* frequency) = 0;
    virtual bool QueryPerformanceCounter(int64_t* counter) = 0;
    virtual uint32_t TimeGetTime() = 0;          // milliseconds, wrapping
    // The processor time the calling thread has run, in seconds: it stands while the thread
    // waits (a disk, the GPU, another thread on its core, the process stopped).
    virtual double ThreadSeconds() = 0;
    virtual SPLocalTime GetLocalTime() = 0;      // the system's local time now
};
