// SimpleVehicleBase.h - the steering library's point-mass vehicle and its behaviours.
//
// A vehicle moves along its forward axis at its speed; a steering force handed to
// applySteeringForce turns and speeds it up or down within its maximum force and speed. The
// step, in order: at low speed the raw force is turned toward forward (a standing vehicle can
// only pull straight ahead), truncated to the maximum force and divided by the mass; the
// acceleration is smoothed, integrated into the velocity, which is clipped to the maximum speed;
// speed and position follow, the basis is regenerated along the new velocity and the smoothed
// position updated.
//
// The frame (side, up, forward, position) is reached only through the virtual accessors, so a
// derived vehicle can keep it in a frame object of its own; steer::SimpleVehicle keeps it in a
// plain SPFrame. Every internal use of the speed calls the virtual speed(), so a derived
// vehicle that reports another speed changes velocity, prediction, the low-speed cone and the
// basis regeneration alike.
//
// Behaviours answer a steering force and change nothing except the wander state.
#pragma once
#include "platform/steer/SphericalObstacle.h"
#include "platform/steer/Vec3.h"

#include <cfloat>
#include <vector>

namespace steer {

class SimpleVehicleBase {
public:
    SimpleVehicleBase() = default;
    virtual ~SimpleVehicleBase() = default;

    // The frame.
    virtual Vec3 side() const = 0;
    virtual Vec3 up() const = 0;
    virtual Vec3 forward() const = 0;
    virtual Vec3 position() const = 0;
    virtual void setSide(const Vec3& v) = 0;
    virtual void setUp(const Vec3& v) = 0;
    virtual void setForward(const Vec3& v) = 0;
    virtual void setPosition(const Vec3& v) = 0;
    virtual void resetLocalSpace() = 0;          // forward (0, 1, 0), side (-1, 0, 0), up z, origin
    // forward := unitForward, side := normalise(forward x up), up := side x forward.
    virtual void regenerateOrthonormalBasisUF(const Vec3& unitForward) = 0;

    // Frame reset, wander 0, mass 1, speed 0, radius 0.5, maximum force 0.1, maximum speed 1,
    // smoothed position and acceleration zero.
    void reset();

    float mass() const { return m_mass; }
    void  setMass(float m) { m_mass = m; }
    float radius() const { return m_radius; }
    void  setRadius(float r) { m_radius = r; }
    float maxForce() const { return m_maxForce; }
    void  setMaxForce(float f) { m_maxForce = f; }
    float maxSpeed() const { return m_maxSpeed; }
    void  setMaxSpeed(float s) { m_maxSpeed = s; }
    // The speed every computation uses; the stored speed unless a derived vehicle says otherwise.
    virtual float speed() const { return m_speed; }
    float storedSpeed() const { return m_speed; }
    void  setSpeed(float s) { m_speed = s; }
    float wanderSide() const { return m_wanderSide; }
    float wanderUp() const { return m_wanderUp; }
    void  setWander(float side, float up) { m_wanderSide = side; m_wanderUp = up; }
    const Vec3& smoothedPosition() const { return m_smoothedPosition; }
    const Vec3& smoothedAcceleration() const { return m_smoothedAcceleration; }

    Vec3 velocity() const { return forward() * speed(); }
    // Where the vehicle will be after time seconds at its present velocity.
    Vec3 predictFuturePosition(float time) const { return position() + velocity() * time; }

    // One step of elapsed seconds under force (see the header comment).
    void applySteeringForce(const Vec3& force, float elapsed);
    // At speeds up to a fifth of the maximum, force is turned into the cone around forward whose
    // cosine runs from 1 (standing) to -1 (at a fifth): a standing vehicle pulls straight ahead.
    virtual Vec3 adjustRawSteeringForce(const Vec3& force, float elapsed) const;
    // Aligns the basis with the new velocity when speed() is above 0.
    virtual void regenerateLocalSpace(const Vec3& newVelocity, float elapsed);

    // Toward target: (target - position) - velocity.
    Vec3 steerForSeek(const Vec3& target) const;
    // Away from target: (position - target) - velocity.
    Vec3 steerForFlee(const Vec3& target) const;
    // Seek the quarry's predicted position. The prediction time is the direct travel time
    // (distance / speed()) times a factor chosen by how the two face each other and whether the
    // quarry is ahead, at most maxPredictionTime; a time that is not finite (standing vehicle,
    // zero distance) counts as 0.
    Vec3 steerForPursuit(const SimpleVehicleBase& quarry, float maxPredictionTime = FLT_MAX) const;
    // The time factor of pursuit for forwardness (own forward . unit offset to the quarry) and
    // parallelness (own forward . quarry forward), each compared against +-0.707.
    static float pursuitTimeFactor(float forwardness, float parallelness);
    // A random walk of the wander side and up (each step (2r - 1) * 12 * elapsed, held to
    // [-1, 1]; random01 gives r in [0, 1], called for side, then up), answered as
    // side * wanderSide + up * wanderUp.
    Vec3 steerForWander(float elapsed, float (*random01)());
    // Away from the obstacle when it lies ahead within minTimeToCollision at the present speed
    // and within the corridor of the two radii: the offset of its centre from the forward axis,
    // negated. Zero otherwise.
    Vec3 steerToAvoidObstacle(const SphericalObstacle& obstacle, float minTimeToCollision) const;
    // The same for the nearest (along forward) of the obstacles that need avoiding.
    Vec3 steerToAvoidObstacles(const std::vector<SphericalObstacle>& obstacles,
                               float minTimeToCollision) const;

private:
    float m_mass = 1.0f;
    float m_radius = 0.5f;
    float m_speed = 0.0f;                        // stored, along forward
    float m_maxForce = 0.1f;
    float m_maxSpeed = 1.0f;
    float m_wanderSide = 0.0f;                   // random-walk state, in [-1, 1]
    float m_wanderUp = 0.0f;
    Vec3  m_smoothedPosition;
    Vec3  m_smoothedAcceleration;
};

} // namespace steer
