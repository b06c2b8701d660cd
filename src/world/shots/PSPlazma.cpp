// PSPlazma.cpp - the plasma bolt.
#include "world/shots/PSPlazma.h"

#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PRenderObject.h"
#include "core/PGlobalTimer.h"
#include "world/level/PLevel.h"
#include "world/shots/PShotHit.h"
#include "world/shots/PShotParams.h"
#include "world/shots/PStreakQuad.h"
#include "world/shots/PWeaponsSystem.h"

CPPtr<CPShot> CPSPlazma::Clone()
{
    // CloneAs copies the node, and the fields below are copied by hand.
    CPPtr<CPSPlazma> shot = CloneAs<CPSPlazma>();
    shot->m_speed = m_speed;
    shot->m_damage = m_damage;
    shot->m_hitEffect = m_hitEffect;
    shot->m_playerShot = m_playerShot;
    shot->m_halfSize = m_halfSize;
    // The square is fetched again from the clone's own drawable, so the clone writes its own
    // vertices rather than the prototype's.
    shot->m_square = dynamic_cast<CPRenderObject*>(shot->GetDrawable().Get());   // the copied square
    return shot;
}

bool CPSPlazma::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    // Only the word "enemy" in field 1 makes an enemy shot; any other word gives a player shot.
    m_playerShot = !p.IsEnemy(1);
    m_speed = p.GetFloat(2);
    m_damage = p.GetFloat(3);
    m_halfSize = p.GetFloat(4);
    m_texture = p.GetString(5);
    m_effect = p.GetString(6);
    m_layer = p.GetInt(7);
    m_hitEffect = p.GetString(13);               // 8 to 12 are spare

    CPMaterialManager* materials = CPMaterialManager::GetInstance();
    m_square = GetOwnDrawable();
    if (m_square) {
        // The texture corners are fixed once here; Update only moves the four vertices.
        CPStreakQuad::Build(*m_square, {{0, 1}, {0, 0}, {1, 0}, {1, 1}});
        m_square->SetMaterial(materials ? materials->GetMaterial(m_layer, m_effect, {m_texture}) : CPPtr<CPMaterial>());
    }
    return CPShot::Init(params);
}

void CPSPlazma::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject>, const void*)
{
    CPShot::Launch(position, direction, value, CPPtr<CPGameObject>(), nullptr);
    // The range count restarts on every launch, so a reused bolt gets its full 150 units.
    m_travelled = 0.0f;
}

bool CPSPlazma::Update()
{
    CPLevel* level = CPLevel::GetInstance();
    if (!level)
        return false;                            // between levels: nothing to fly through
    // The step is tested before the bolt moves, so a hit inside this frame's travel is never flown
    // through. Speed 60 at 1/30 s gives 2 units a frame, which is about 75 frames to reach the
    // range.
    const float step = g_frameDelta * m_speed;
    SPLevelQuery query;
    query.start = m_startPosition;
    query.direction = m_direction;
    query.length = step;
    if (CPShotHit::Cross(*level, query, m_playerShot, true))
        return Hit(query);

    m_startPosition += m_direction * step;
    m_travelled += step;
    if (m_square) {
        const Vec3 along = m_direction * m_halfSize;
        CPStreakQuad::Place(*m_square, m_startPosition - along, m_startPosition + along,
                            CPStreakQuad::LevelEye(m_startPosition), m_halfSize);
    }
    // Once past the range the bolt stops without damaging anything, and the hit effect appears at
    // its last position.
    if (m_travelled > kRange) {
        const Vec3 up(0.0f, 0.0f, 1.0f);
        if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance())
            weapons->Spawn(m_hitEffect, &m_startPosition, &up, GetLaunchValue(), CPPtr<CPGameObject>(), nullptr);
        return false;
    }
    return true;
}

bool CPSPlazma::Hit(const SPLevelQuery& query)
{
    // The push and damage apply only when the crossing found an owning object; the hit effect is
    // spawned either way.
    if (CPGameObject* hit = query.hitOwner.Get()) {
        CPShotHit::Push(hit, m_direction * kImpulse, query.endPoint);
        const Vec3 along = CPShotHit::DamageDirection(query);
        hit->Damage(&query.endPoint, &along, m_damage, 0, false, 0);
    }
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
        const Vec3 facing = CPShotHit::FaceNormal(query);
        weapons->Spawn(m_hitEffect, &query.endPoint, &facing, GetLaunchValue(), CPPtr<CPGameObject>(), nullptr);
    }
    // Always false, so Update ends the bolt on its first hit.
    return false;
}
