// PTrasser.cpp - the tracer.
#include "world/shots/PTrasser.h"

#include "world/level/PLevel.h"
#include "world/shots/PShotHit.h"
#include "world/shots/PShotParams.h"

// Gives the tracer its two extra parameters, its launch tail and its answer to a hit; the flight
// itself comes from CPStreakShot.
CPPtr<CPShot> CPTrasser::Clone()
{
    CPPtr<CPTrasser> shot = CloneAs<CPTrasser>();
    CopyStreakTo(*shot);
    shot->m_impulse = m_impulse;
    return shot;
}

bool CPTrasser::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    m_impulse = p.GetFloat(9);
    m_range = p.GetFloat(10);
    if (m_range < 0.0f)
        m_range = kDefaultRange;
    return CPStreakShot::Init(params);
}

float CPTrasser::GetLaunchTail() const
{
    // Negative, so the tail lies behind the head: a player's tracer of half width 0.5 starts with
    // its tail 16 behind.
    return -(m_playerShot ? kPlayerTail : kEnemyTail) * m_streak.GetHalfWidth();
}

void CPTrasser::OnHit(CPLevel& level, const SPLevelQuery& query)
{
    CPGameObject* hit = query.hitOwner.Get();
    CPShotHit::Push(hit, m_direction * (kImpulseScale * m_impulse), query.endPoint);
    // Fixed before the last advance, so the texture is cut against the length the streak had
    // before reaching the hit.
    m_streak.BeginFade();
    m_streak.Advance(m_startPosition, m_direction, query.length, kTailShare);
    m_streak.Rebuild(m_startPosition);
    m_state = kFading;
    // A player's shot damages anything it hits; an enemy's shot damages only the level's player.
    const bool mayDamage = m_playerShot || (hit && hit == static_cast<CPGameObject*>(level.GetPlayer().Get()));
    if (hit && mayDamage) {
        const Vec3 along = CPShotHit::DamageDirection(query);
        hit->Damage(&query.endPoint, &along, m_damage, 0, false, 0);
    }
    SpawnHitEffect(CPShotHit::FaceNormal(query));
}
