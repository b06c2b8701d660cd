#include "platform/audio/PVolumeLaw.h"

#include <cmath>

int32_t VolumeToMillibels(float v)
{
    if (!(v > 0.0f))                             // also NaN
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    const float quiet = 1.0f - v;
    // The law in single precision, as the settings are floats; the cast truncates toward zero.
    return static_cast<int32_t>(-7000.0f * quiet * quiet * quiet * quiet);
}

float MillibelsToGain(int32_t millibels)
{
    return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f);
}
