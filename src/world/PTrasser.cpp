// PTrasser.cpp - the tracer.
#include "world/PTrasser.h"

#include "Render/PMaterialManager.h"
#include "core/PGlobalTimer.h"
#include "world/PLevel.h"
#include "world/PShotHit.h"
#include "world/PShotParams.h"
#include "world/PStreakQuad.h"
#include "world/PWeaponsSystem.h"

#include <algorithm>

CPPtr<CPShot> CPTrasser::Clone()
{
    CPPtr<CPTrasser> shot = CloneAs<CPTrasser>();
    shot->m_speed = m_speed;
    shot->m_damage = m_damage;
    shot->m_hitEffect = m_hitEffect;
    shot->m_playerShot = m_playerShot;
    shot->m_halfWidth = m_halfWidth;
    shot->m_impulse = m_impulse;
    shot->m_range = m_range;
    shot->m_quad = dynamic_cast<CPRenderObject*>(shot->GetDrawable().Get());   // the copied quad
    return shot;
}

bool CPTrasser::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    m_playerShot = !p.IsEnemy(1);
    m_speed = p.GetFloat(2);
    m_damage = p.GetFloat(3);
    m_halfWidth = p.GetFloat(4);
    m_texture = p.GetString(5);
    m_effect = p.GetString(6);
    m_layer = p.GetInt(7);
    m_hitEffect = p.GetString(8);
    m_impulse = p.GetFloat(9);
    m_range = p.GetFloat(10);
    if (m_range < 0.0f)
        m_range = kDefaultRange;

    CPMaterialManager* materials = CPMaterialManager::GetInstance();
    const CPPtr<CPMaterial> material =
        materials ? materials->GetMaterial(m_layer, m_effect, {m_texture}) : CPPtr<CPMaterial>();
    m_quad = CPStreakQuad::Create(this, material);
    SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(m_quad.Get()));
    return CPShot::Init(params);
}

void CPTrasser::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                       const void*)
{
    m_headDistance = 0.0f;
    m_tailDistance = -(m_playerShot ? kPlayerTail : kEnemyTail) * m_halfWidth;
    CPShot::Launch(position, direction, value, owner, nullptr);
    m_tail = m_startPosition + m_direction * m_tailDistance;
    m_state = kFlying;
    if (value >= 0.0f)
        m_damage = value;
    if (m_quad)
        CPStreakQuad::SetHeadU(*m_quad, 1.0f);
}

bool CPTrasser::Update()
{
    CPLevel* level = CPLevel::GetInstance();
    if (!level)
        return false;                            // between levels: nothing to fly through
    if (m_state == kFlying)
        return Fly(*level);
    if (m_state == kFading)
        return Fade();
    return true;
}

bool CPTrasser::Fly(CPLevel& level)
{
    const float step = g_frameDelta * m_speed;
    SPLevelQuery query;
    query.start = m_startPosition;
    query.direction = m_direction;
    query.length = step;
    if (!CPShotHit::Cross(level, query, m_playerShot, true)) {
        Advance(step);
        Rebuild();
        if (m_headDistance > m_range) {
            m_state = kFading;
            m_fadeLength = m_headDistance - m_tailDistance;
        }
        return true;
    }

    CPGameObject* hit = query.hitOwner.Get();
    CPShotHit::Push(hit, m_direction * (kImpulseScale * m_impulse), query.endPoint);
    m_fadeLength = m_headDistance - m_tailDistance;
    Advance(query.length);
    Rebuild();
    m_state = kFading;
    const bool mayDamage = m_playerShot || (hit && hit == static_cast<CPGameObject*>(level.GetPlayer().Get()));
    if (hit && mayDamage) {
        const Vec3 along = CPShotHit::DamageDirection(query);
        hit->Damage(&query.endPoint, &along, m_damage, 0, false, 0);
    }
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
        const Vec3 facing = CPShotHit::FaceNormal(query);
        weapons->Spawn(m_hitEffect, &m_startPosition, &facing, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }
    return true;
}

bool CPTrasser::Fade()
{
    const float step = g_frameDelta * m_speed * kTailShare;
    m_tailDistance += step;
    // A streak that never had a length (half width 0, stopped at once) has nothing to fade.
    const float share = m_fadeLength > 0.0f ? (m_headDistance - m_tailDistance) / m_fadeLength : 0.0f;
    bool alive = true;
    if (m_tailDistance >= m_headDistance) {
        alive = false;
        m_tailDistance = m_headDistance;
    }
    m_tail += m_direction * step;
    Rebuild();
    if (m_quad)
        CPStreakQuad::SetHeadU(*m_quad, std::clamp(share, 0.0f, 1.0f));
    return alive;
}

void CPTrasser::Advance(float step)
{
    m_headDistance += step;
    m_tailDistance += kTailShare * step;
    m_startPosition += m_direction * step;
    m_tail += m_direction * (kTailShare * step);
}

void CPTrasser::Rebuild()
{
    if (m_quad)
        CPStreakQuad::Place(*m_quad, m_tail, m_startPosition, CPStreakQuad::LevelEye(m_startPosition), m_halfWidth);
}
