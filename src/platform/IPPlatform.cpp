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
