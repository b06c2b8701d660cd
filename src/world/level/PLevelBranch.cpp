/*
 * Builds and queries a tree of boxes over the level's static objects. Build stores a branch's
 * objects, grows its box over their bounds and sorts every node below them into static meshes or
 * other objects. Split then divides the branch by object centres, recursing through Build and
 * Split on each child, and leaves record their bonus objects. UpdateActive, Draw, Pick and
 * VisitInSphere each descend only into branches whose box passes their test and act on objects at
 * the leaves. Split must follow Build on the same branch, because it reads the objects and box
 * that Build sets.
 */
#include "world/level/PLevelBranch.h"
#include "world/level/PObjectCollector.h"

#include "Render/materials/PMaterial.h"
#include "Render/cameras/PPerspectiveCamera.h"
#include "Render/PRenderBlock.h"
#include "physics/PPhysicData.h"
#include "scene/PLevelQuery.h"
#include "world/level/PLevel.h"

#include <algorithm>
#include <cmath>

namespace {

Vec3 CentreOf(const CPGameObject& node)
{
    return node.GetBounds().GetCentre();
}

float Axis(const Vec3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

}   // namespace

bool CPLevelBranch::IsBonusParam(const std::string& param)
{
    // find returns npos when there is no '_', and substr(0, npos) keeps the whole text, so a bare
    // "bonus" counts while "bonusx_1" does not.
    return param.substr(0, param.find('_')) == "bonus";
}

bool CPLevelBranch::IsStaticMesh(const CPGameObject& node)
{
    return node.GetDrawableKind() == kDrawableMesh && node.IsStatic();
}

void CPLevelBranch::Build(const ObjectVector& objects)
{
    m_objects = objects;
    if (m_objects.empty())
        return;
    // The box starts as the first object's bounds and grows by each of the rest; an empty list
    // returns above with the box untouched.
    m_box = m_objects.front()->GetBounds();
    for (size_t i = 1; i < m_objects.size(); ++i)
        m_box.Merge(m_objects[i]->GetBounds());

    ObjectVector nodes;
    for (const CPPtr<CPGameObject>& object : m_objects)
        object->CollectObjects(nodes);
    for (const CPPtr<CPGameObject>& node : nodes)
        Classify(node);
}

void CPLevelBranch::Classify(const CPPtr<CPGameObject>& node)
{
    // Only the group node itself is skipped; its descendants are already in nodes through
    // CollectObjects and are classified on their own.
    if (node->GetDrawableKind() == kDrawableGroup)
        return;
    if (IsStaticMesh(*node))
        m_staticMeshes.push_back(node);
    else
        m_otherObjects.push_back(node);
}

void CPLevelBranch::Split(int depth)
{
    if (m_objects.size() > 1) {
        Vec3 lo = CentreOf(*m_objects.front());
        Vec3 hi = lo;
        for (const CPPtr<CPGameObject>& object : m_objects) {
            const Vec3 c = CentreOf(*object);
            lo = Vec3(std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z));
            hi = Vec3(std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z));
        }
        const Vec3 mid = (lo + hi) * 0.5f;
        const Vec3 e = hi - lo;
        // Example: a spread of (4, 4, 2) gives axis 0, since x wins the tie; a spread of (1, 3, 3)
        // gives axis 1.
        const int axis = (e.x >= e.y && e.x >= e.z) ? 0 : ((e.y >= e.x && e.y >= e.z) ? 1 : 2);

        ObjectVector left, right;
        for (const CPPtr<CPGameObject>& object : m_objects)
            (Axis(CentreOf(*object), axis) > Axis(mid, axis) ? left : right).push_back(object);
        // When all centres coincide, every object lands right and the branch stays a leaf however
        // many objects it holds.
        if (!left.empty() && !right.empty()) {
            m_left = new CPLevelBranch();
            m_right = new CPLevelBranch();
            m_left->Build(left);
            m_right->Build(right);
            m_left->Split(depth + 1);
            m_right->Split(depth + 1);
        }
    }
    // Runs on a leaf whether it is a fresh child or a branch that could not split; inner branches
    // never hold bonuses.
    if (IsLeaf())
        CollectBonuses();
}

void CPLevelBranch::CollectBonuses()
{
    for (const CPPtr<CPGameObject>& object : m_objects) {
        if (!IsBonusParam(object->GetParam()))
            continue;
        const D3DXMATRIX& w = object->GetWorldMatrix();
        m_bonusObjects.push_back(object);
        // Reads the translation row of the row-major world matrix.
        m_bonusPositions.push_back(Vec3(w._41, w._42, w._43));
    }
}

void CPLevelBranch::UpdateActive(float x, float y, float radius)
{
    const Vec3& c = m_box.GetCentre();
    const Vec3& h = m_box.GetHalfSize();
    // Only x and y are tested, and strictly. Example: with box centre x 0, half-size 10 and radius
    // 5, x = 14.9 is inside but x = 15 is outside.
    const bool inside = radius + h.y > std::fabs(y - c.y) && radius + h.x > std::fabs(x - c.x);
    if (!inside) {
        if (m_active)
            Sleep();
        return;
    }
    if (!IsLeaf()) {
        m_left->UpdateActive(x, y, radius);
        m_right->UpdateActive(x, y, radius);
    } else if (!m_active) {
        WakeLeaf();
    }
    m_active = true;
}

void CPLevelBranch::WakeLeaf()
{
    for (const CPPtr<CPGameObject>& object : m_objects) {
        CPPhysicData* data = CPPhysicData::Of(object.Get());
        // Collision is enabled only for objects that have it, while Sleep disables every physic
        // data it finds.
        if (data && object->HasCollision())
            data->Enable();
        object->Activate(CPLevel::kWakePriority);
    }
}

void CPLevelBranch::Sleep()
{
    if (IsLeaf()) {
        for (const CPPtr<CPGameObject>& object : m_objects) {
            if (CPPhysicData* data = CPPhysicData::Of(object.Get()))
                data->Disable();
            object->Deactivate();
        }
    } else {
        if (m_left->m_active)
            m_left->Sleep();
        if (m_right->m_active)
            m_right->Sleep();
    }
    m_active = false;
}

void CPLevelBranch::DeactivateObjects()
{
    for (const CPPtr<CPGameObject>& node : m_otherObjects)
        node->Deactivate();
}

void CPLevelBranch::Draw(const CPPerspectiveCamera& camera, CPRenderBlock& block)
{
    // An empty branch has no meaningful box, so it is rejected before the visibility test.
    if (m_objects.empty() || !camera.IsVisible(m_box.GetMin(), m_box.GetMax()))
        return;
    if (IsLeaf()) {
        DrawObjects(block);
        return;
    }
    m_left->Draw(camera, block);
    m_right->Draw(camera, block);
}

void CPLevelBranch::DrawObjects(CPRenderBlock& block) const
{
    for (const CPPtr<CPGameObject>& node : m_otherObjects)
        block.AddObject(node.Get());
    for (const CPPtr<CPGameObject>& node : m_staticMeshes) {
        block.AddObject(node.Get());
        if (node->CastsShadow())
            block.AddShadowCaster(CPMaterial::From(node->GetShadowMaterial()), node.Get());
    }
}

bool CPLevelBranch::Pick(SPLevelQuery& query)
{
    if (m_objects.empty() || !m_box.IntersectsSegment(query.start, query.direction, query.length))
        return false;
    if (!IsLeaf()) {
        // Both children are always searched, with no short-circuit, so that a hit in either one
        // shortens the query.
        const bool left = m_left->Pick(query);
        const bool right = m_right->Pick(query);
        return left || right;
    }
    bool hit = false;
    for (const CPPtr<CPGameObject>& object : m_objects)
        hit = object->Pick(query) || hit;
    return hit;
}

void CPLevelBranch::CollectInSphere(const Vec3* centre, float radius, std::list<CPPtr<CPGameObject>>* out)
{
    CPObjectCollector collector(*out);
    VisitInSphere(*centre, radius, collector);
}

void CPLevelBranch::VisitInSphere(const Vec3& centre, float radius, IPObjectVisitor& visitor)
{
    // The branch box test only prunes the search; at a leaf, each object is tested again against
    // its own collision bounds.
    if (m_objects.empty() || !m_box.IntersectsSphere(centre, radius))
        return;
    if (!IsLeaf()) {
        m_left->VisitInSphere(centre, radius, visitor);
        m_right->VisitInSphere(centre, radius, visitor);
        return;
    }
    for (const CPPtr<CPGameObject>& object : m_objects) {
        if (object->GetCollisionBounds().IntersectsSphere(centre, radius))
            visitor.Visit(*object);
    }
}
