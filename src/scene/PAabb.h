// PAabb.h - an axis-aligned box in world space: centre, minimum, maximum and half-size.
//
// The node keeps two of them over its subtree (its bounds and its collision bounds). The
// minimum and maximum are the box; centre and half-size follow them only through
// UpdateCentre (Merge calls it, Include and ExtendByShadow do not), and the segment test reads
// centre and half-size. A new box is all zero.
#pragma once
#include "platform/steer/Vec3.h"

#include <vector>

class CPObb;

class CPAabb {
public:
    static constexpr float kEmptyExtent = 1e6f;  // an empty box runs from +1e6 to -1e6

    // Minimum and maximum = the box's world extent; centre and half-size unchanged.
    void SetFromObb(const CPObb& box);
    // The extent of all boxes, then UpdateCentre. No boxes: minimum (1e6, 1e6, 1e6) and
    // maximum (-1e6, -1e6, -1e6), an inverted box that any merge replaces; centre and
    // half-size unchanged.
    void SetFromBoxes(const std::vector<CPObb>& boxes);
    // Minimum and maximum as given, then UpdateCentre.
    void Set(const Vec3& minimum, const Vec3& maximum);
    // Grows to enclose other, then UpdateCentre.
    void Merge(const CPAabb& other);
    // Grows to enclose other; centre and half-size unchanged.
    void Include(const CPAabb& other);
    // centre = (minimum + maximum) / 2, half-size = (maximum - minimum) / 2.
    void UpdateCentre();
    // Grows to enclose the shadow of its eight corners through the level shadow matrix
    // (divided by w). Corners without a finite shadow (w = 0, as with the zero matrix before
    // any level is loaded) are skipped. Centre and half-size are left to UpdateCentre.
    void ExtendByShadow();

    // Separating-axis test of the segment from start to start + direction * length against
    // centre and half-size; touching counts. Length 0 tests the start point alone.
    bool IntersectsSegment(const Vec3& start, const Vec3& direction, float length) const;
    // Whether the point lies within radius of the box (0 inside); a distance of exactly radius
    // counts.
    bool IntersectsSphere(const Vec3& point, float radius) const;
    // The squared distance from the point to the box (0 inside).
    float DistanceSquared(const Vec3& point) const;

    const Vec3& GetCentre() const { return m_centre; }
    const Vec3& GetMin() const { return m_min; }
    const Vec3& GetMax() const { return m_max; }
    const Vec3& GetHalfSize() const { return m_halfSize; }

private:
    void Grow(const Vec3& minimum, const Vec3& maximum);

    Vec3 m_centre;
    Vec3 m_min;
    Vec3 m_max;
    Vec3 m_halfSize;
};
