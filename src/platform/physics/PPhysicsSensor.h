// PPhysicsSensor.h - a line sensor on a body of the physics world.
//
// The line runs from a start point along a vector, both in the body's frame. In every step,
// before the controllers run, the world casts it from its world start to its world end against
// the terrain and every active body except its own, and keeps the nearest hit: the depth is the
// part of the line beyond the hit point (line length x (1 - hit fraction)), with the hit point and
// the surface normal there (world, facing the line's start). No hit: depth 0, point and normal
// zero. A sensor without a line (zero vector) detects nothing.
//
// The world owns the sensor; it goes with its body. A body's sensors keep the order they were
// added in (CPPhysicsBody::GetSensor).
#pragma once
#include "platform/steer/Vec3.h"

#include <cmath>

class CPPhysicsSensor {
public:
    // Start and line vector in the body's frame.
    void SetLineSensor(const Vec3& position, const Vec3& lineVector)
    {
        m_position = position;
        m_line = lineVector;
    }
    const Vec3& GetLinePos() const { return m_position; }           // body frame
    const Vec3& GetLineVector() const { return m_line; }            // body frame
    Vec3 GetLineUnitVector() const { return m_line.normalize(); }   // body frame; zero for none

    float GetDetectDepth() const { return m_depth; }                 // 0: nothing detected
    const Vec3& GetDetectContactPoint() const { return m_point; }   // world
    const Vec3& GetDetectNormal() const { return m_normal; }        // world, unit length

    // The world's cast writes its result here.
    void SetDetection(float depth, const Vec3& point, const Vec3& normal)
    {
        m_depth = depth;
        m_point = point;
        m_normal = normal;
    }

private:
    Vec3  m_position;
    Vec3  m_line;
    float m_depth = 0.0f;
    Vec3  m_point;
    Vec3  m_normal;
};
