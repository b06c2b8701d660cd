/*
 * Resets a frame to its default axes, and rebuilds side and up from a new forward.
 */
#include "platform/math/SPFrame.h"

void SPFrame::Reset()
{
    forward = Vec3(0.0f, 1.0f, 0.0f);
    side = LocalRotateForwardToSide(forward);
    up = Vec3(0.0f, 0.0f, 1.0f);
    position = Vec3::zero;
}

void SPFrame::RegenerateBasisUnitForward(const Vec3& f)
{
    forward = f;
    Orthonormalize();
    up = side.cross(forward);
}
