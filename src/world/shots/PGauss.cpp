// PGauss.cpp - the gauss beam.
#include "world/shots/PGauss.h"

#include "world/level/PLevel.h"
#include "world/shots/PShotHit.h"

CPPtr<CPShot> CPGauss::Clone()
{
    CPPtr<CPGauss> shot = CloneAs<CPGauss>();
    CopyStreakTo(*shot);
    return shot;
}

// One hit a frame: the head passes 0.01 beyond it and goes on from there next frame.
void CPGauss::OnHit(CPLevel&, const SPLevelQuery& query)
{
    m_streak.Advance(m_startPosition, m_direction, query.length, kTailShare, kPastHit);
    m_streak.Rebuild(m_startPosition);
    if (CPGameObject* hit = query.hitOwner.Get()) {
        const Vec3 along = CPShotHit::DamageDirection(query);
        hit->Damage(&query.endPoint, &along, m_damage, 0, false, 0);
    }
    SpawnHitEffect(CPShotHit::FaceNormal(query));
}

void CPGauss::OnRangePassed()
{
    SpawnHitEffect(Vec3(0.0f, 0.0f, 1.0f));
}
