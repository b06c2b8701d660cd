// PLevelQueries.cpp - the level's spatial questions: segment tests, sphere collection, the
// wedge of enemies and the collision boxes of the tree.
#include "world/level/PLevel.h"
#include "world/level/PLevelBranch.h"
#include "world/level/PObjectCollector.h"

#include <cmath>

namespace {

// Pick is written first so that it still runs on every object once hit is already true.
void PickEach(const CPObjectList& objects, SPLevelQuery& query, bool& hit)
{
    for (const CPPtr<CPGameObject>& object : objects)
        hit = object->Pick(query) || hit;
}

// Only objects whose collision bounds meet the sphere reach the visitor.
void VisitEach(const CPObjectList& objects, const Vec3& centre, float radius, IPObjectVisitor& visitor)
{
    for (const CPPtr<CPGameObject>& object : objects) {
        if (object->GetCollisionBounds().IntersectsSphere(centre, radius))
            visitor.Visit(*object);
    }
}

void FinishQuery(SPLevelQuery& query)
{
    // The end point uses whatever length the picks left in the query.
    query.endPoint = query.start + query.direction * query.length;
}

}   // namespace

bool CPLevel::IsNearCar(const SPLevelQuery& query) const
{
    if (!m_player)
        return false;
    // Measures from the segment's midpoint, at half the length. Each axis must be within its
    // half-extent plus kActiveRange, and the cross product bounds the car's sideways offset. For
    // example, D = (1, 0), length 10 and start (0, 0) give midpoint (5, 0); a car at (5, 3) gives
    // dx 0 and cross 3, so it is near when kActiveRange is at least 3.
    const float h = query.length * 0.5f;
    const Vec3& D = query.direction;
    const Vec3 d = m_player->GetPosition() - (query.start + D * h);
    return std::fabs(d.x) <= std::fabs(D.x) * h + kActiveRange &&
           std::fabs(d.y) <= std::fabs(D.y) * h + kActiveRange &&
           std::fabs(d.x * D.y - d.y * D.x) <= (std::fabs(D.x) + std::fabs(D.y)) * kActiveRange;
}

bool CPLevel::CrossSegment(SPLevelQuery& query)
{
    // The tree is always tested; awake objects and enemies only near the car, and the car itself
    // is not picked here.
    bool hit = m_root && m_root->Pick(query);
    if (IsNearCar(query)) {
        PickEach(m_active, query, hit);
        PickEnemies(query, hit);
    }
    FinishQuery(query);
    return hit;
}

bool CPLevel::CrossRay(SPLevelQuery& query, bool withEnemies)
{
    bool hit = m_root && m_root->Pick(query);
    if (IsNearCar(query)) {
        // IsNearCar is true only with a car, so m_player is set here.
        hit = m_player->Pick(query) || hit;
        PickEach(m_active, query, hit);
        if (withEnemies)
            PickEnemies(query, hit);
    }
    FinishQuery(query);
    return hit;
}

void CPLevel::GetObjectsInRadius(const Vec3* centre, float radius, CPObjectList* out)
{
    if (!centre || !out)
        return;
    CPObjectCollector collector(*out);
    VisitObjectsInRadius(*centre, radius, collector);
}

void CPLevel::VisitObjectsInRadius(const Vec3& centre, float radius, IPObjectVisitor& visitor)
{
    // Without a car, only the tree answers.
    if (m_root)
        m_root->VisitInSphere(centre, radius, visitor);
    if (!m_player)
        return;   // a level without a car answers from the tree alone

    if (m_player->GetCollisionBounds().IntersectsSphere(centre, radius))
        visitor.Visit(*m_player);
    const Vec3& p = m_player->GetPosition();
    // A square test on x and y decides whether the awake objects are worth visiting at all.
    if (std::fabs(p.x - centre.x) < radius + kActiveRange && std::fabs(p.y - centre.y) < radius + kActiveRange)
        VisitEach(m_active, centre, radius, visitor);
    m_grid.VisitNear(p, kActiveRange, centre, radius, visitor);
    VisitEnemies(centre, radius, visitor);
}

// The grid's candidates whose filed bounds miss the segment at the length the query has come to
// cannot be picked: the object is left untouched.
void CPLevel::PickEnemies(SPLevelQuery& query, bool& hit)
{
    const std::vector<CPEnemyGrid::SPCandidate>* near =
        m_enemyGrid.NearSegment(query.start, query.direction, query.length);
    // Without grid candidates, every enemy is tested.
    if (!near) {
        PickEach(m_enemies, query, hit);
        return;
    }
    for (const CPEnemyGrid::SPCandidate& candidate : *near) {
        if (candidate.MayMeetSegment(query.start, query.direction, query.length))
            hit = candidate.object->Pick(query) || hit;
    }
}

void CPLevel::VisitEnemies(const Vec3& centre, float radius, IPObjectVisitor& visitor)
{
    const std::vector<CPEnemyGrid::SPCandidate>* near = m_enemyGrid.NearSphere(centre, radius);
    if (!near) {
        VisitEach(m_enemies, centre, radius, visitor);
        return;
    }
    for (const CPEnemyGrid::SPCandidate& candidate : *near) {
        // The grid's filed bounds are a cheap filter first; the object's current collision bounds
        // decide.
        if (candidate.MayMeetSphere(centre, radius) &&
            candidate.object->GetCollisionBounds().IntersectsSphere(centre, radius))
            visitor.Visit(*candidate.object);
    }
}

void CPLevel::GetObjectsBetweenPlanes(const float* line1, const float* line2, CPObjectList* out)
{
    if (!line1 || !line2 || !out)
        return;
    for (const CPPtr<CPGameObject>& enemy : m_enemies) {
        const Vec3& p = enemy->GetPosition();
        // Each line is a, b, c of a·x + b·y + c; z is ignored, and the strict tests leave out
        // enemies lying on either line.
        if (line1[0] * p.x + line1[1] * p.y + line1[2] > 0.0f && line2[0] * p.x + line2[1] * p.y + line2[2] < 0.0f)
            out->push_back(enemy);
    }
}

void CPLevel::CollectBoxes(std::vector<CPObb>* out)
{
    if (!m_root || !out)
        return;
    // Only flagged nodes add their boxes, the static meshes' boxes before the others'.
    for (const auto* list : {&m_root->GetStaticMeshes(), &m_root->GetOtherObjects()}) {
        for (const CPPtr<CPGameObject>& node : *list) {
            if (!node->HasCollision())
                continue;
            const std::vector<CPObb>& boxes = node->GetCollisionBoxes();
            out->insert(out->end(), boxes.begin(), boxes.end());
        }
    }
}
