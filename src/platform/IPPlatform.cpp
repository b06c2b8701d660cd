/*
 * An installed override wins; otherwise a desktop platform, built on the first call, serves.
 */
#include "platform/IPPlatform.h"

#include "platform/PDesktopPlatform.h"

namespace {
IPPlatform* g_platformOverride = nullptr;
}

IPPlatform& GetPlatform()
{
    static CPDesktopPlatform desktop;
    return g_platformOverride ? *g_platformOverride : desktop;
}

IPPlatform* SetPlatform(IPPlatform* platform)
{
    IPPlatform* previous = g_platformOverride;
    g_platformOverride = platform;
    return previous;
}

double GetClockSeconds()
{
    IPClock& clock = GetPlatform().GetClock();
    int64_t frequency = 0, counter = 0;
    // Seconds are the counter over the frequency: 2.5e9 counts at 1e9 per second give 2.5. A
    // failed query or a non-positive frequency falls back to the millisecond clock, where 1500
    // gives 1.5.
    if (clock.QueryPerformanceFrequency(&frequency) && frequency > 0 && clock.QueryPerformanceCounter(&counter))
        return double(counter) / double(frequency);
    return clock.TimeGetTime() / 1000.0;
}

double GetThreadClockSeconds()
{
    return GetPlatform().GetClock().ThreadSeconds();
}
