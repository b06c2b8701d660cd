/*
 * Picks the window size for a first start without settings: the 4:3 fit is worked out on its own,
 * then applied to the configured screen size.
 */
#include "app/PWindowSize.h"

#include "base/PLog.h"
#include "core/PConfig.h"
#include "platform/IPPlatform.h"

#include <algorithm>

void DefaultWindowSize(int desktopWidth, int desktopHeight, int& width, int& height)
{
    width = kDefaultWindowWidth;
    height = kDefaultWindowHeight;
    if (desktopWidth <= 0 || desktopHeight <= 0 || (desktopWidth >= width && desktopHeight >= height))
        return;
    // Example: a 1366 x 700 desktop gives fit = min(1366, 933) = 933, trimmed to 932 wide and 699
    // high.
    const int fit = std::min(desktopWidth, desktopHeight * 4 / 3);
    width = std::max(4, fit - fit % 4);
    height = width * 3 / 4;
}

void ApplyDefaultWindowSize(bool configured)
{
    if (configured)
        return;
    int desktopWidth = 0, desktopHeight = 0;
    // A failed query counts as an unknown desktop, which gives 1024 x 768.
    if (!GetPlatform().GetDesktopSize(desktopWidth, desktopHeight))
        desktopWidth = desktopHeight = 0;
    DefaultWindowSize(desktopWidth, desktopHeight, g_screenWidth, g_screenHeight);
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Config, "Config: no config.cfg: a window of %d x %d for a desktop of %d x %d", g_screenWidth,
                    g_screenHeight, desktopWidth, desktopHeight);
}
