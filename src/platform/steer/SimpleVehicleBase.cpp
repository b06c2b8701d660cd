/*
 * Runs the point-mass vehicle's integration step and its steering behaviours. applySteeringForce
 * adjusts the raw force (which may call limitMaxDeviationAngle), truncates it, turns it into
 * acceleration, smooths it, then updates speed, position and basis, in that order. Every behaviour
 * reads the frame and speed through the virtual accessors and returns a force. Only steerForWander
 * changes the vehicle, by advancing its wander state. The list form of obstacle avoidance uses the
 * single-obstacle test twice: once to pick the nearest threat, once to compute the answer.
 */
#include "platform/steer/SimpleVehicleBase.h"

#include "platform/steer/SteerUtilities.h"

#include <algorithm>
#include <cmath>

namespace steer {

// Example: source (2, 0, 0), basis (0, 1, 0), cosineOfCone 0.6. The dot is 0 < 0.6,
// unitPerpendicular is (1, 0, 0) and perpendicularLength is 0.8. The result is (0.8, 0.6, 0) * 2 =
// (1.6, 1.2, 0).
Vec3 limitMaxDeviationAngle(const Vec3& source, float cosineOfCone, const Vec3& basis)
{
    const float sourceLength = source.length();
    if (sourceLength == 0.0f)
        return source;
    const Vec3 direction = source / sourceLength;
    if (direction.dot(basis) >= cosineOfCone)
        return source;
    // The direction on the cone's rim in the plane of source and basis, at source's length.
    const Vec3 unitPerpendicular = source.perpendicularComponent(basis).normalize();
    // The max keeps the square root's argument from going negative when |cosineOfCone| rounds
    // slightly above 1.
    const float perpendicularLength = std::sqrt(std::max(0.0f, 1.0f - cosineOfCone * cosineOfCone));
    return (basis * cosineOfCone + unitPerpendicular * perpendicularLength) * sourceLength;
}

// resetLocalSpace is virtual, so the frame is reset in whatever storage the derived vehicle keeps.
void SimpleVehicleBase::reset()
{
    resetLocalSpace();
    m_wanderSide = 0.0f;
    m_wanderUp = 0.0f;
    m_mass = 1.0f;
    m_speed = 0.0f;
    m_radius = 0.5f;
    m_maxForce = 0.1f;
    m_maxSpeed = 1.0f;
    m_smoothedPosition = Vec3::zero;
    m_smoothedAcceleration = Vec3::zero;
}

// The smoothing rate is 9 * elapsed held to [0.15, 0.4]. At 1/60 s it is 0.15; at 0.05 s it is
// 0.45, clipped to 0.4. With elapsed 0, neither acceleration nor position moves.
void SimpleVehicleBase::applySteeringForce(const Vec3& force, float elapsed)
{
    const Vec3 adjusted = adjustRawSteeringForce(force, elapsed);
    const Vec3 clipped = adjusted.truncateLength(maxForce());
    const Vec3 acceleration = clipped / mass();

    // Abrupt changes of acceleration are damped at a rate that grows with the step.
    if (elapsed > 0.0f)
        blendIntoAccumulator(clip(9.0f * elapsed, 0.15f, 0.4f), acceleration, m_smoothedAcceleration);

    // Integrates the smoothed acceleration, not this step's raw one, starting from the velocity
    // before the step.
    Vec3 newVelocity = velocity() + m_smoothedAcceleration * elapsed;
    newVelocity = newVelocity.truncateLength(maxSpeed());
    // The speed must be stored before regenerateLocalSpace, because that call divides the new
    // velocity by speed().
    setSpeed(newVelocity.length());
    setPosition(position() + newVelocity * elapsed);
    regenerateLocalSpace(newVelocity, elapsed);
    // The rate is tiny (0.001 at 1/60 s), so the smoothed position trails the real one slowly.
    blendIntoAccumulator(elapsed * 0.06f, position(), m_smoothedPosition);
}

// Example with maxSpeed 1: the limit is 0.2. At speed 0.1, range is 0.5, and 0.5^20 is about 1e-6.
// That gives a cosine of almost 1, so the force is turned nearly onto forward. At speed 0.2 the
// cosine is -1 and any direction passes.
Vec3 SimpleVehicleBase::adjustRawSteeringForce(const Vec3& force, float /*elapsed*/) const
{
    const float maxAdjustedSpeed = 0.2f * maxSpeed();
    if (speed() > maxAdjustedSpeed || force == Vec3::zero)
        return force;
    // A vehicle without a maximum speed counts as standing (no division by zero).
    const float range = maxAdjustedSpeed > 0.0f ? speed() / maxAdjustedSpeed : 0.0f;
    const float cosine = interpolate(std::pow(range, 20.0f), 1.0f, -1.0f);
    return limitMaxDeviationAngle(force, cosine, forward());
}

void SimpleVehicleBase::regenerateLocalSpace(const Vec3& newVelocity, float /*elapsed*/)
{
    // At speed 0 the old basis is kept, so a stopped vehicle keeps its heading.
    if (speed() > 0.0f)
        regenerateOrthonormalBasisUF(newVelocity / speed());
}

Vec3 SimpleVehicleBase::steerForSeek(const Vec3& target) const
{
    return (target - position()) - velocity();
}

Vec3 SimpleVehicleBase::steerForFlee(const Vec3& target) const
{
    return (position() - target) - velocity();
}

// intervalComparison gives +1, 0 or -1, and 1 - f maps these to rows 0, 1, 2. Example: forwardness
// 0.9 and parallelness -0.9 give f = 1, p = -1, so kFactors[0][2] = 0.85.
float SimpleVehicleBase::pursuitTimeFactor(float forwardness, float parallelness)
{
    // Rows: quarry ahead, aside, behind; columns: heading the same way, across, opposite.
    static const float kFactors[3][3] = {
        {4.0f, 1.8f, 0.85f},
        {1.0f, 0.8f, 4.0f},
        {0.5f, 2.0f, 2.0f},
    };
    const int f = intervalComparison(forwardness, -0.707f, 0.707f);
    const int p = intervalComparison(parallelness, -0.707f, 0.707f);
    return kFactors[1 - f][1 - p];
}

Vec3 SimpleVehicleBase::steerForPursuit(const SimpleVehicleBase& quarry, float maxPredictionTime) const
{
    const Vec3 offset = quarry.position() - position();
    const float distance = offset.length();
    // With zero distance, forwardness becomes 0, which selects the middle row.
    const Vec3 unitOffset = distance > 0.0f ? offset / distance : Vec3::zero;
    const float parallelness = forward().dot(quarry.forward());
    const float forwardness = forward().dot(unitOffset);

    // A speed of 0 makes this infinite, or NaN when the distance is also 0.
    float prediction = distance / speed() * pursuitTimeFactor(forwardness, parallelness);
    if (!std::isfinite(prediction))
        prediction = 0.0f;                       // standing, or already there: seek the present position
    if (prediction > maxPredictionTime)
        prediction = maxPredictionTime;
    return steerForSeek(quarry.predictFuturePosition(prediction));
}

// Example: elapsed 0.1 gives a step of 1.2. Then r = 0.75 moves the side value by +0.6 before
// clipping.
Vec3 SimpleVehicleBase::steerForWander(float elapsed, float (*random01)())
{
    const float rate = 12.0f * elapsed;
    m_wanderSide = scalarRandomWalk(m_wanderSide, rate, -1.0f, 1.0f, random01());
    m_wanderUp = scalarRandomWalk(m_wanderUp, rate, -1.0f, 1.0f, random01());
    return side() * m_wanderSide + up() * m_wanderUp;
}

// Example: speed 2, minTimeToCollision 3 and obstacle radius 1 give a reach of 7. With own radius
// 0.5 the corridor is 1.5. A centre 5 ahead and 1 aside is answered with the lateral offset
// negated. A centre exactly on the forward axis answers zero.
Vec3 SimpleVehicleBase::steerToAvoidObstacle(const SphericalObstacle& obstacle, float minTimeToCollision) const
{
    const float minDistanceToCenter = minTimeToCollision * speed() + obstacle.radius;
    const float totalRadius = obstacle.radius + radius();
    const Vec3 localOffset = obstacle.center - position();
    const float forwardComponent = localOffset.dot(forward());
    const Vec3 offForwardOffset = localOffset - forward() * forwardComponent;

    const bool inCorridor = offForwardOffset.length() < totalRadius;
    const bool nearby = forwardComponent < minDistanceToCenter;
    const bool inFront = forwardComponent > 0.0f;
    return inCorridor && nearby && inFront ? -offForwardOffset : Vec3::zero;
}

// Ties keep the earlier obstacle. The pointer aims into the caller's vector and is used only
// within this call.
Vec3 SimpleVehicleBase::steerToAvoidObstacles(const std::vector<SphericalObstacle>& obstacles,
                                              float minTimeToCollision) const
{
    const SphericalObstacle* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const SphericalObstacle& obstacle : obstacles) {
        if (steerToAvoidObstacle(obstacle, minTimeToCollision) == Vec3::zero)
            continue;
        const float along = (obstacle.center - position()).dot(forward());
        if (!nearest || along < nearestDistance) {
            nearest = &obstacle;
            nearestDistance = along;
        }
    }
    return nearest ? steerToAvoidObstacle(*nearest, minTimeToCollision) : Vec3::zero;
}

} // namespace steer
