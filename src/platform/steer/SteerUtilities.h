// SteerUtilities.h - the small scalar and vector helpers the steering behaviours are built on.
#pragma once
#include "platform/steer/Vec3.h"

namespace steer {

// x held to [low, high].
inline float clip(float x, float low, float high) { return x < low ? low : (x > high ? high : x); }

// x0 + (x1 - x0) * alpha, for floats and vectors.
inline float interpolate(float alpha, float x0, float x1) { return x0 + (x1 - x0) * alpha; }
inline Vec3 interpolate(float alpha, const Vec3& x0, const Vec3& x1) { return x0 + (x1 - x0) * alpha; }

// -1 when x is below low, +1 when above high, 0 inside (a NaN counts as inside).
inline int intervalComparison(float x, float low, float high)
{
    if (x < low)
        return -1;
    if (x > high)
        return +1;
    return 0;
}

// Moves the running average accumulator toward value by rate (held to [0, 1]).
template <class T> void blendIntoAccumulator(float rate, const T& value, T& accumulator)
{
    accumulator = interpolate(clip(rate, 0.0f, 1.0f), accumulator, value);
}

// One step of a random walk: initial + (2r - 1) * step, held to [low, high]; r in [0, 1].
inline float scalarRandomWalk(float initial, float step, float low, float high, float r)
{
    return clip(initial + (r * 2.0f - 1.0f) * step, low, high);
}

// source turned toward basis (of unit length) so that it lies within the cone of directions
// whose cosine with basis is at least cosineOfCone; its length is kept. A zero source, or one
// already inside the cone, comes back unchanged.
Vec3 limitMaxDeviationAngle(const Vec3& source, float cosineOfCone, const Vec3& basis);

} // namespace steer
