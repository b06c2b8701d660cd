// PShotHit.h - what the flying shot kinds (tracers, rockets, beams, bolts, thrown pieces) share
// about a hit: the level query by side, the direction a hit faces, the push of the body that was
// hit, and the throwing and putting away of a piece with a body.
//
// Sides: a player's shot asks CrossSegment (never the player's own car); an enemy's shot asks
// CrossRay (the car included, the enemies on request). The hit plane is zeroed before each
// query, so a hit at distance 0 (a segment starting inside a mirrored box, which reports no
// face) is recognised by its zero plane instead of reading a plane left from an earlier query.
#pragma once
#include "platform/steer/Vec3.h"
#include "scene/PLevelQuery.h"

class CPGameObject;
class CPLevel;

class CPShotHit {
public:
    // Zeroes the query's hit plane, then asks the level by side: CrossSegment for a player's
    // shot, CrossRay(query, withEnemies) for an enemy's. True when anything was hit.
    static bool Cross(CPLevel& level, SPLevelQuery& query, bool playerShot, bool withEnemies);
    // The unit normal of the face hit; -direction when the plane is zero (a hit at distance 0).
    static Vec3 FaceNormal(const SPLevelQuery& query);
    // The face normal laid flat (z dropped), unit length; zero for a face that looks straight
    // up or down: the horizontal direction a hit deals its damage in.
    static Vec3 DamageDirection(const SPLevelQuery& query);
    // Pushes node's rigid body with impulse (world units) at the world point; false, nothing
    // pushed, when the node has no physic data or no rigid body.
    static bool Push(CPGameObject* node, const Vec3& impulse, const Vec3& point);
    // A thrown piece (gibs, debris): its physics data enabled, its body in the physics world and
    // pushed by the impulse at a point within 0.1 of at (three draws, x, y, z). False, and
    // nothing done, for a model without physics data.
    static bool Throw(CPGameObject* node, const Vec3& impulse, const Vec3& at);
    // A dropped piece (mines): its physic data (made from the model's physics description when
    // the node has none yet) enabled and its body in the physics world. False, and nothing done,
    // for a model without a physics description.
    static bool Enter(CPGameObject* node);
    // The thrown piece put away: physics data disabled, body out of the physics world.
    static void PutAway(CPGameObject* node);
};
