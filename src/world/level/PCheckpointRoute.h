// PCheckpointRoute.h - the level's checkpoints in file order and the car's way along them: the
// checkpoint to reach next, the one shown, passing it and what that tells the scripts.
//
// Checkpoints are reached in list order; their numbers are only reported. The start shows the
// first; the car passes the shown one when its squared distance in x and y falls below 8 (the
// heights do not count): "check_sparks" rises at it, it is hidden, "check_point" ("num,x,y")
// goes to the category "level" and then to "gamemenu", "say_point" to "main", the next becomes
// the one to reach and none is shown until the scripts ask (ShowNext). The position to reach
// only moves forward.
//
// Ownership: the route counts its checkpoints' objects and the shown one.
#pragma once
#include "core/PPtr.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"

#include <list>
#include <string>

// One checkpoint of the level, in file order.
struct SPLevelCheckpoint {
    std::string         numberText;   // the number as written in the record's name
    int                 number = 0;
    CPPtr<CPGameObject> object;
};

class CPCheckpointRoute {
public:
    static constexpr float kPassRadius2 = 8.0f;  // squared distance that passes a checkpoint

    CPCheckpointRoute() : m_next(m_checkpoints.end()) {}
    CPCheckpointRoute(const CPCheckpointRoute&) = delete;
    CPCheckpointRoute& operator=(const CPCheckpointRoute&) = delete;

    // The loaded checkpoints, in file order, replace any before; the first is the one to reach
    // and none is shown.
    void Assign(std::list<SPLevelCheckpoint> checkpoints);
    // The level's start: the first checkpoint is the one to reach and is shown (visible);
    // "CHEECKPOINTS n" is logged. None is shown without checkpoints.
    void Start();
    // The car at position: passes the shown checkpoint when near enough (heights ignored).
    // Nothing while none is shown or every checkpoint is passed.
    void PassNear(const Vec3& position);
    // The scripts' ShowCheckPoint: the checkpoint to reach becomes the shown one (visible),
    // "say_show" goes to the category "main" and "check_sparks" rises at it. After the last one
    // only the shown checkpoint is let go.
    void ShowNext();
    // The scripts' ChangeCheckpointPosition: the shown checkpoint moves to (x, y, 0), its
    // kinematic body with it; nothing when none is shown.
    void MoveShown(float x, float y);
    // Lets go of the shown checkpoint, then of every checkpoint.
    void Clear();

    const std::list<SPLevelCheckpoint>& GetCheckpoints() const { return m_checkpoints; }
    // The object of the checkpoint shown now (counted); empty when none.
    CPPtr<CPGameObject> GetShown() const { return m_shown; }
    // The entry of the checkpoint to reach next; null when every checkpoint is passed.
    const SPLevelCheckpoint* GetTarget() const
    {
        return m_next == m_checkpoints.end() ? nullptr : &*m_next;
    }

private:
    void Pass(SPLevelCheckpoint& checkpoint);

    std::list<SPLevelCheckpoint>           m_checkpoints;  // file order
    std::list<SPLevelCheckpoint>::iterator m_next;         // the checkpoint to reach; end when none
    CPPtr<CPGameObject>                    m_shown;        // to reach now; empty when none is shown
};
