// PGauss.cpp - the gauss beam.
#include "world/PGauss.h"

#include "Render/PMaterialManager.h"
#include "core/PGlobalTimer.h"
#include "world/PLevel.h"
#include "world/PShotHit.h"
#include "world/PShotParams.h"
#include "world/PStreakQuad.h"
#include "world/PWeaponsSystem.h"

#include <algorithm>

CPPtr<CPShot> CPGauss::Clone()
{
    CPPtr<CPGauss> shot = CloneAs<CPGauss>();
    shot->m_speed = m_speed;
    shot->m_damage = m_damage;
    shot->m_hitEffect = m_hitEffect;
    shot->m_playerShot = m_playerShot;
    shot->m_halfWidth = m_halfWidth;
    shot->m_quad = dynamic_cast<CPRenderObject*>(shot->GetDrawable().Get());   // the copied quad
    return shot;
}

bool CPGauss::Init(const std::vector<std::string>& params)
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

    CPMaterialManager* materials = CPMaterialManager::GetInstance();
    const CPPtr<CPMaterial> material =
        materials ? materials->GetMaterial(m_layer, m_effect, {m_texture}) : CPPtr<CPMaterial>();
    m_quad = CPStreakQuad::Create(this, material);
    SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(m_quad.Get()));
    return CPShot::Init(params);
}

void CPGauss::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                     const void*)
{
    m_headDistance = 0.0f;
    m_tailDistance = 0.0f;
    CPShot::Launch(position, direction, value, owner, nullptr);
    m_tail = m_startPosition;
    m_state = kFlying;
    if (value >= 0.0f)
        m_damage = value;
    if (m_quad)
        CPStreakQuad::SetHeadU(*m_quad, 1.0f);
}

bool CPGauss::Update()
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

bool CPGauss::Fly(CPLevel& level)
{
    const float step = g_frameDelta * m_speed;
    SPLevelQuery query;
    query.start = m_startPosition;
    query.direction = m_direction;
    query.length = step;
    CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance();
    if (!CPShotHit::Cross(level, query, m_playerShot, true)) {
        m_headDistance += step;
        m_tailDistance += kTailShare * step;
        m_startPosition += m_direction * step;
        m_tail += m_direction * (kTailShare * step);
        Rebuild();
        if (m_headDistance > kRange) {
            m_state = kFading;
            m_textureLength = m_headDistance - m_tailDistance;
            const Vec3 up(0.0f, 0.0f, 1.0f);
            if (weapons)
                weapons->Spawn(m_hitEffect, &m_startPosition, &up, -1.0f, CPPtr<CPGameObject>(), nullptr);
        }
        return true;
    }

    // One hit a frame: the head passes 0.01 beyond it and goes on from there next frame.
    const float distance = query.length;
    m_headDistance += distance;
    m_tailDistance += kTailShare * distance;
    m_startPosition += m_direction * (distance + kPastHit);
    m_tail += m_direction * (kTailShare * distance);
    Rebuild();
    if (CPGameObject* hit = query.hitOwner.Get()) {
        const Vec3 along = CPShotHit::DamageDirection(query);
        hit->Damage(&query.endPoint, &along, m_damage, 0, false, 0);
    }
    if (weapons) {
        const Vec3 facing = CPShotHit::FaceNormal(query);
        weapons->Spawn(m_hitEffect, &m_startPosition, &facing, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }
    return true;
}

bool CPGauss::Fade()
{
    const float step = g_frameDelta * m_speed * kTailShare;
    m_tailDistance += step;
    // The length is above 0 once the head has stopped; a zero one shows nothing.
    const float share = m_textureLength > 0.0f ? (m_headDistance - m_tailDistance) / m_textureLength : 0.0f;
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

void CPGauss::Rebuild()
{
    if (m_quad)
        CPStreakQuad::Place(*m_quad, m_tail, m_startPosition, CPStreakQuad::LevelEye(m_startPosition), m_halfWidth);
}
