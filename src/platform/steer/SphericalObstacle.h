// SphericalObstacle.h - a sphere that steering vehicles keep clear of.
#pragma once
#include "platform/steer/Vec3.h"

namespace steer {

struct SphericalObstacle {
    Vec3  center;
    float radius = 1.0f;
};

} // namespace steer
