// SimpleVehicle.h - the steering library's vehicle with its frame kept in a plain SPFrame.
#pragma once
#include "platform/math/SPFrame.h"
#include "platform/steer/SimpleVehicleBase.h"

namespace steer {

class SimpleVehicle : public SimpleVehicleBase {
public:
    // Runs in SimpleVehicle's own constructor body, so reset's virtual resetLocalSpace reaches
    // this class's override with m_frame already built.
    SimpleVehicle() { reset(); }

    Vec3 side() const override { return m_frame.side; }
    Vec3 up() const override { return m_frame.up; }
    Vec3 forward() const override { return m_frame.forward; }
    Vec3 position() const override { return m_frame.position; }
    void setSide(const Vec3& v) override { m_frame.side = v; }
    void setUp(const Vec3& v) override { m_frame.up = v; }
    void setForward(const Vec3& v) override { m_frame.forward = v; }
    void setPosition(const Vec3& v) override { m_frame.position = v; }
    void resetLocalSpace() override { m_frame.Reset(); }
    void regenerateOrthonormalBasisUF(const Vec3& unitForward) override
    {
        m_frame.RegenerateBasisUnitForward(unitForward);
    }

    // Gives read access to the whole frame at once, without going through the virtual accessors.
    const SPFrame& frame() const { return m_frame; }

private:
    // The only storage of side, up, forward and position; every frame override reads or writes it.
    SPFrame m_frame;
};

} // namespace steer
