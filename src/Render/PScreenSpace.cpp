/*
 * Fits the fixed 1024 x 768 unit space into a window of any size with one uniform scale and a
 * centring offset.
 */
#include "Render/PScreenSpace.h"

#include "core/PConfig.h"

#include <algorithm>

CPScreenSpace::CPScreenSpace(int windowWidth, int windowHeight)
    : m_windowWidth(std::max(windowWidth, 1)), m_windowHeight(std::max(windowHeight, 1))
{
    // For example, 1920 x 1080 gives a scale of min(1.875, 1.40625) = 1.40625, an originX of (1920
    // - 1440) / 2 = 240 and an originY of 0.
    m_scale = std::min(float(m_windowWidth) / kWidth, float(m_windowHeight) / kHeight);
    m_originX = (float(m_windowWidth) - kWidth * m_scale) * 0.5f;
    m_originY = (float(m_windowHeight) - kHeight * m_scale) * 0.5f;
}

CPScreenSpace CPScreenSpace::Current()
{
    return CPScreenSpace(g_screenWidth, g_screenHeight);
}
