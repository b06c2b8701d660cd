// SPFrame.h - the formulas of a local 3-D frame: side, up and forward axes and a position, and
// the conversions between the frame and the world.
//
// One implementation shared by the scene's frame object (scene/PTransformation.h) and the
// steering library's vehicles (platform/steer): the world is Z-up, local coordinates are
// (side, forward, up), and every handedness choice takes the right-handed branch.
//
// Note on the side axis: Reset turns forward (0, 1, 0) into side (-1, 0, 0), while a
// regeneration of the basis computes side = forward x up = (1, 0, 0) for the same axes. A frame
// that was only reset therefore has the opposite side to a regenerated one; steering relies on
// this, so it stays.
#pragma once
#include "platform/steer/Vec3.h"

struct SPFrame {
    Vec3 side{-1.0f, 0.0f, 0.0f};
    Vec3 up{0.0f, 0.0f, 1.0f};
    Vec3 forward{0.0f, 1.0f, 0.0f};
    Vec3 position;

    // forward (0, 1, 0), side (-1, 0, 0), up (0, 0, 1), position at the origin.
    void Reset();

    // A world direction in local coordinates: (v.side, v.forward, v.up).
    Vec3 LocalizeDirection(const Vec3& v) const { return Vec3(v.dot(side), v.dot(forward), v.dot(up)); }
    // A world point in local coordinates.
    Vec3 LocalizePosition(const Vec3& p) const { return LocalizeDirection(p - position); }
    // A local direction in world coordinates: side*x + forward*y + up*z.
    Vec3 GlobalizeDirection(const Vec3& v) const { return side * v.x + forward * v.y + up * v.z; }
    // A local point in world coordinates.
    Vec3 GlobalizePosition(const Vec3& p) const { return position + GlobalizeDirection(p); }

    // side = normalise(forward x up); a zero cross product leaves a zero side.
    void Orthonormalize() { side = forward.cross(up).normalize(); }
    // forward = f (taken as of unit length), then side as Orthonormalize, up = side x forward.
    void RegenerateBasisUnitForward(const Vec3& f);
    // RegenerateBasisUnitForward with f normalised (a zero f stays zero).
    void RegenerateBasis(const Vec3& f) { RegenerateBasisUnitForward(f.normalize()); }

    // A local forward turned a quarter to the side: (-v.y, v.x, v.z).
    static Vec3 LocalRotateForwardToSide(const Vec3& v) { return Vec3(-v.y, v.x, v.z); }
    // The same for a world direction.
    Vec3 GlobalRotateForwardToSide(const Vec3& v) const
    {
        return GlobalizeDirection(LocalRotateForwardToSide(LocalizeDirection(v)));
    }
};
