// PLevelBranch.h - a node of the level's tree of axis-aligned boxes over its static objects
// (massless level objects, fog tiles, land tiles).
//
// The tree is built once (Build on the root, then Split from depth 0) and never changes; only
// the active flags do. It draws what the camera sees (whole branches culled by one box test),
// answers segment picks and sphere collection for the level's queries, wakes the objects near
// the car and puts the others to sleep, and keeps, per leaf, the objects tagged as bonuses
// (parameter text "bonus_..." ) with their world positions.
//
// Every branch, inner or leaf, lists every node below it (each object and its descendants)
// as static meshes (a mesh drawable with the static flag) or other objects; nodes of kind 5
// (groups) are in neither list.
//
// Ownership: the level holds the root, each branch its children; a branch counts its objects,
// so the tree keeps the static objects alive for the level's life.
#pragma once
#include "core/IPMMObject.h"
#include "core/PPtr.h"
#include "platform/steer/Vec3.h"
#include "scene/PAabb.h"
#include "scene/PGameObject.h"
#include "world/level/PObjectVisitor.h"

#include <list>
#include <string>
#include <vector>

class CPPerspectiveCamera;
class CPRenderBlock;
struct SPLevelQuery;

class CPLevelBranch : public IPMMObject {
public:
    using ObjectVector = std::vector<CPPtr<CPGameObject>>;

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPLevelBranch"; }

    // Keeps the objects, makes the box enclose their bounds and classifies every node below
    // them. Nothing more for an empty list.
    void Build(const ObjectVector& objects);
    // Splits a branch of more than one object at the middle of its objects' centres along the
    // axis of largest spread (ties: x, then y): centres above the middle go left, the rest
    // right, order kept; no split when either side would be empty. A leaf then lists its
    // bonuses. depth is handed down only.
    void Split(int depth);
    // Wakes the leaves whose box meets the square window of half-side radius around (x, y)
    // (x and y only) and puts the active ones outside it to sleep; a leaf's objects change only
    // when its active flag does.
    void UpdateActive(float x, float y, float radius);
    // Deactivates every object of the other-objects list (static meshes stay).
    void DeactivateObjects();
    // Hands the leaves the camera sees to the block: the other objects, then the static meshes
    // (with their shadow when they cast one).
    void Draw(const CPPerspectiveCamera& camera, CPRenderBlock& block);
    // Picks the query's segment against the leaves whose boxes it meets; every hit shortens the
    // query. True when anything was hit.
    bool Pick(SPLevelQuery& query);
    // Appends (counted) the objects of the leaves the sphere meets whose collision bounds meet
    // it, in tree order.
    void CollectInSphere(const Vec3* centre, float radius, std::list<CPPtr<CPGameObject>>* out);
    // Hands the same objects, in the same order, to the visitor.
    void VisitInSphere(const Vec3& centre, float radius, IPObjectVisitor& visitor);

    // Whether the parameter text names a bonus: its first "_"-separated token is "bonus".
    static bool IsBonusParam(const std::string& param);
    // A static mesh: a mesh drawable (kind 0) whose static flag is set.
    static bool IsStaticMesh(const CPGameObject& node);

    const CPAabb& GetBox() const { return m_box; }
    CPPtr<CPLevelBranch> GetLeft() const { return m_left; }
    CPPtr<CPLevelBranch> GetRight() const { return m_right; }
    bool IsLeaf() const { return !m_left; }
    bool IsActive() const { return m_active; }
    const ObjectVector& GetObjects() const { return m_objects; }
    const ObjectVector& GetStaticMeshes() const { return m_staticMeshes; }
    const ObjectVector& GetOtherObjects() const { return m_otherObjects; }
    const ObjectVector& GetBonusObjects() const { return m_bonusObjects; }
    const std::vector<Vec3>& GetBonusPositions() const { return m_bonusPositions; }

private:
    void Classify(const CPPtr<CPGameObject>& node);
    void WakeLeaf();
    void Sleep();                                // this branch and every active one below
    void CollectBonuses();
    void DrawObjects(CPRenderBlock& block) const;

    CPAabb              m_box;
    CPPtr<CPLevelBranch> m_left;
    CPPtr<CPLevelBranch> m_right;
    ObjectVector        m_objects;              // as given to Build (top-level objects)
    ObjectVector        m_bonusObjects;         // leaves only
    std::vector<Vec3>   m_bonusPositions;       // world position of each bonus object
    ObjectVector        m_otherObjects;         // every node below that is no static mesh
    ObjectVector        m_staticMeshes;         // every static mesh below
    bool                m_active = false;
};
