// SimpleVehicle.h - the enemies' steering vehicle: the steering library's vehicle as a
// memory-managed object whose frame is a CPTransformation, and whose speed is either 0 or its
// maximum speed.
//
// speed() answers the maximum speed whenever the stored speed is not 0, and 0 when it is 0, so
// everything built on it (velocity, prediction, the low-speed cone, the basis regeneration and
// the body velocity the enemies impose) sees a vehicle that stands or moves at full speed. One
// consequence of the library's step under this rule: the regenerated forward is the new velocity
// divided by the maximum speed, so it is of unit length only at full speed.
#pragma once
#include "core/IPMMObject.h"
#include "platform/steer/SimpleVehicleBase.h"
#include "scene/PTransformation.h"

class SimpleVehicle : public IPMMObject, public steer::SimpleVehicleBase {
public:
    SimpleVehicle() { reset(); }                 // the library's defaults

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "SimpleVehicle"; }

    // Maximum speed while the stored speed is not 0; 0 while it is.
    float speed() const override { return storedSpeed() != 0.0f ? maxSpeed() : 0.0f; }

    Vec3 side() const override { return m_frame.GetSide(); }
    Vec3 up() const override { return m_frame.GetUp(); }
    Vec3 forward() const override { return m_frame.GetForward(); }
    Vec3 position() const override { return m_frame.GetPosition(); }
    void setSide(const Vec3& v) override { m_frame.SetSide(v.x, v.y, v.z); }
    void setUp(const Vec3& v) override { m_frame.SetUp(v.x, v.y, v.z); }
    void setForward(const Vec3& v) override { m_frame.SetForward(v.x, v.y, v.z); }
    void setPosition(const Vec3& v) override { m_frame.SetPosition(v.x, v.y, v.z); }
    void resetLocalSpace() override { m_frame.Reset(); }
    void regenerateOrthonormalBasisUF(const Vec3& unitForward) override
    {
        m_frame.RegenerateBasisUnitForward(unitForward);
    }

    CPTransformation&       GetTransformation() { return m_frame; }
    const CPTransformation& GetTransformation() const { return m_frame; }

private:
    CPTransformation m_frame;                    // side, up, forward, position (Z-up)
};
