// PSRocket.h - the guided rocket (keyword "s_rocket"): flies straight at its speed along its
// direction. A player's guided rocket looks for the nearest enemy in the 90-degree wedge ahead
// of it (within about 316 units), lifting each candidate it scans with a small upward push, and
// turns toward its target at up to 3.5 radians per second; an enemy's never takes a target.
// Each frame's step (plus the look-ahead) is tested by side (a player's rocket CrossSegment,
// an enemy's CrossRay with the enemies). It ends in its explosion on a hit (reported, see
// PRocketBase.h) or, unreported, once it has flown more than 100 units. A prototype named
// exactly "srocket3" leaves no trail.
//
// The wedge is the level's (GetObjectsBetweenPlanes: the enemies on the positive side of the line
// through the head along the direction turned by +45 degrees and on the negative side of the one
// turned by -45), tested here over the level's enemy list in place, so that no list is built in
// flight. The launch places the node at the launch point, so the first frame's trail starts there.
// Without a current level it finishes at once.
#pragma once
#include "world/shots/PRocketBase.h"

class CPLevel;

class CPSRocket : public CPRocketBase {
public:
    static constexpr float kTurnRate = 3.5f;     // radians per second
    static constexpr float kMaxFlight = 100.0f;  // units
    static constexpr float kSearchRange2 = 100000.0f;   // squared distance of the target search
    static constexpr float kLift = 6.0f;         // upward push on each candidate scanned
    static constexpr const char* kTrailless = "srocket3";

    explicit CPSRocket(const std::string& prototypeName) : CPRocketBase(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    // One frame; false when it hit something, flew its 100 units or has no level.
    bool Update() override;
    // Resets the flight and the target, the base launch, then the direction made unit length
    // and the node placed at the launch point.
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    const CPPtr<CPGameObject>& GetTarget() const { return m_target; }
    float GetFlightDistance() const { return m_flightDistance; }

private:
    void ChooseTarget(CPLevel& level);
    void Steer();

    float               m_flightDistance = 0.0f;
    CPPtr<CPGameObject> m_target;                // steered at; empty for none
};
