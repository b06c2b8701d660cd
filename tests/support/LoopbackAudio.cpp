/*
 * Renders stereo frames from the loopback output into an interleaved buffer and measures its
 * loudness as the root mean square.
 */
#include "support/LoopbackAudio.h"

#include "platform/audio/PALDevice.h"

#include <cmath>

std::vector<float> RenderLoopback(int frames)
{
    // Two floats a frame.
    std::vector<float> samples(size_t(frames) * 2);
    CPALDevice::Render(samples.data(), frames);
    return samples;
}

double RootMeanSquare(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0.0;
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}
