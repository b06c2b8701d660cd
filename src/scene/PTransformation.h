// PTransformation.h - a local 3-D frame object: side, up and forward axes and a position, with
// the conversions between the frame and the world.
//
// The engine's world is Z-up: x side, y forward, z up, and local coordinates are likewise
// (side, forward, up). The frame is the local space of the enemies' steering vehicles. Its
// formulas are the platform maths' (platform/math/SPFrame.h), which the steering library uses
// too; this class gives them the engine's overridable interface. As there, a frame that was
// only reset has side (-1, 0, 0), and the first regeneration flips it to (1, 0, 0).
#pragma once
#include "platform/math/SPFrame.h"

class CPTransformation {
public:
    CPTransformation() { CPTransformation::Reset(); }
    virtual ~CPTransformation() = default;

    virtual Vec3 GetSide() const { return m_frame.side; }
    virtual Vec3 SetSide(float x, float y, float z) { return m_frame.side.set(x, y, z); } // returns it
    virtual Vec3 GetUp() const { return m_frame.up; }
    virtual Vec3 SetUp(float x, float y, float z) { return m_frame.up.set(x, y, z); }
    virtual Vec3 GetForward() const { return m_frame.forward; }
    virtual Vec3 SetForward(float x, float y, float z) { return m_frame.forward.set(x, y, z); }
    virtual Vec3 GetPosition() const { return m_frame.position; }
    virtual Vec3 SetPosition(float x, float y, float z) { return m_frame.position.set(x, y, z); }

    virtual bool IsRightHanded() const { return true; }

    // forward (0, 1, 0), side (-1, 0, 0), up (0, 0, 1), position at the origin.
    virtual void Reset();

    // A world direction in local coordinates: (v.side, v.forward, v.up).
    virtual Vec3 LocalizeDirection(const Vec3& v) const;
    // A world point in local coordinates.
    virtual Vec3 LocalizePosition(const Vec3& p) const;
    // A local point in world coordinates.
    virtual Vec3 GlobalizePosition(const Vec3& p) const;
    // A local direction in world coordinates: side*x + forward*y + up*z.
    virtual Vec3 GlobalizeDirection(const Vec3& v) const;

    // side = normalise(forward x up); a zero cross product leaves a zero side.
    virtual void Orthonormalize();
    // forward = f (assumed of unit length), then side as Orthonormalize, up = side x forward.
    virtual void RegenerateBasisUnitForward(const Vec3& f);
    // up = u, then the one-argument form with f.
    virtual void RegenerateBasis(const Vec3& f, const Vec3& u);
    // RegenerateBasisUnitForward with f normalised (a zero f stays zero).
    virtual void RegenerateBasis(const Vec3& f);

    // A local forward turned a quarter to the side: (-v.y, v.x, v.z).
    virtual Vec3 LocalRotateForwardToSide(const Vec3& v) const;
    // The same for a world direction.
    virtual Vec3 GlobalRotateForwardToSide(const Vec3& v) const;

    // The axes and position as one record.
    const SPFrame& GetFrame() const { return m_frame; }

private:
    SPFrame m_frame;                             // side, up, forward, position
};
