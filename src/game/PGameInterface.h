// PGameInterface.h - the mission's head-up display, brought up to date in one call, and the
// small display helpers it is built from.
//
// The display is an interface (".int") whose windows and text items carry agreed names
// (docs/interface-hud.md): weapon, mine and engine icons named after their part keys, "slot2"
// (where the selected weapon's icon goes), "no_mina" (shown without a mine; where the mine's
// icon goes), "super1", "mines", "checkpoint", "arrow", "contact"; text items "life", "bombs",
// "mines", "checkpoint", "time" and "score"; cursor items "bullet", "rocket", "plazma" and
// "shotgun".
//
// Two timers live across calls, both advanced by the global frame delta: the checkpoint
// message shows for the first 4 seconds after a checkpoint becomes current, and the arrow
// toward a checkpoint out of sight toggles every 0.25 seconds.
#pragma once
#include "platform/math/PD3DXVector.h"

#include <string>

class CPInterface;

class CPGameInterface {
public:
    static constexpr float kMessageTime = 4.0f;      // seconds the checkpoint message shows
    static constexpr float kArrowBlink = 0.25f;      // seconds between the arrow's toggles
    static constexpr float kEdgeInset = 15.0f;       // units the arrow stands inside the border
    static constexpr float kEdgeReach = 2048.0f;     // units: longer than any window

    // The whole update (see the file comment); nothing for null. Without a level only the
    // hiding, the checkpoint reset, the super weapon and the rebuild run.
    static void Update(CPInterface* display);
    static float GetMessageTimer();
    static float GetArrowTimer();
    // Whether the arrow showed after the last update (it blinks) and then its turn in radians
    // (0: up the screen, positive: toward the right); angle 0 when it did not show.
    static bool GetLitArrow(float& angle);
    static void ResetTimers();                       // both to 0 (a new game, the tests)

    // "%03d" of the health in whole percent of the maximum; "000" for a maximum of 0.
    static std::string LifeText(float health, float maxHealth);
    // "%02d:%02d" of the seconds left; a run-out (negative) time reads "00:00".
    static std::string TimeText(float secondsLeft);
    // The cursor item for a weapon type; null for a type without one.
    static const char* CursorForWeaponType(int type);

    // Where an indicator for the direction from the screen centre to target (the display's
    // units; away from it when toward is false) stands: 15 units inside the border where that
    // direction leaves the window of the configured size, whose edges may lie outside the
    // display's 1024 x 768 (PScreenSpace.h). (0, 0, 0) when no edge is crossed (target at the
    // centre).
    static D3DXVECTOR3 ScreenEdgePoint(const D3DXVECTOR2& target, bool toward);
    // The crossing of the segments p0-p1 and q0-q1 (ends included) into result; false when
    // they are parallel or do not meet.
    static bool IntersectSegments(const D3DXVECTOR2& p0, const D3DXVECTOR2& p1, const D3DXVECTOR2& q0,
                                  const D3DXVECTOR2& q1, D3DXVECTOR2& result);
};
