// PStreakShot.cpp - the flight shared by the tracer and the gauss beam.
#include "world/shots/PStreakShot.h"

#include "Render/materials/PMaterialManager.h"
#include "core/PGlobalTimer.h"
#include "world/level/PLevel.h"
#include "world/shots/PShotHit.h"
#include "world/shots/PShotParams.h"
#include "world/shots/PWeaponsSystem.h"

// Runs the flight that tracers and beams share. Init reads the common parameters and installs the
// streak quad as the mesh drawable, and Launch restarts the streak. Each Update then either flies,
// testing the step against the level before moving, or fades the tail in. A hit hands everything
// that follows to the kind's OnHit, while passing the range switches to fading here.
void CPStreakShot::CopyStreakTo(CPStreakShot& shot) const
{
    shot.m_speed = m_speed;
    shot.m_damage = m_damage;
    shot.m_hitEffect = m_hitEffect;
    shot.m_playerShot = m_playerShot;
    shot.m_range = m_range;
    // The clone's drawable is its own copy of the quad. Distances are not copied because Launch
    // restarts them.
    shot.m_streak.Adopt(dynamic_cast<CPRenderObject*>(shot.GetDrawable().Get()), m_streak.GetHalfWidth());
}

bool CPStreakShot::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    m_playerShot = !p.IsEnemy(1);
    m_speed = p.GetFloat(2);
    m_damage = p.GetFloat(3);
    const float halfWidth = p.GetFloat(4);
    m_texture = p.GetString(5);
    m_effect = p.GetString(6);
    m_layer = p.GetInt(7);
    m_hitEffect = p.GetString(8);

    CPMaterialManager* materials = CPMaterialManager::GetInstance();
    const CPPtr<CPMaterial> material =
        materials ? materials->GetMaterial(m_layer, m_effect, {m_texture}) : CPPtr<CPMaterial>();
    m_streak.Create(this, material, halfWidth);
    SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(m_streak.GetQuad().Get()));
    return CPShot::Init(params);
}

void CPStreakShot::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                          const void*)
{
    CPShot::Launch(position, direction, value, owner, nullptr);
    m_streak.Start(m_startPosition, m_direction, GetLaunchTail());
    m_state = kFlying;
    // A negative value, such as the -1 that SpawnHitEffect passes, keeps the damage that Init
    // read.
    if (value >= 0.0f)
        m_damage = value;
}

bool CPStreakShot::Update()
{
    CPLevel* level = CPLevel::GetInstance();
    if (!level)
        return false;                            // between levels: nothing to fly through
    if (m_state == kFlying)
        return Fly(*level);
    if (m_state == kFading)
        return m_streak.Fade(m_startPosition, m_direction, g_frameDelta * m_speed * m_tailShare);
    return true;
}

bool CPStreakShot::Fly(CPLevel& level)
{
    const float step = g_frameDelta * m_speed;
    SPLevelQuery query;
    query.start = m_startPosition;
    query.direction = m_direction;
    query.length = step;
    if (CPShotHit::Cross(level, query, m_playerShot, true)) {
        // On a hit the head is not advanced here; OnHit moves and fades the streak itself.
        OnHit(level, query);
        return true;
    }
    m_streak.Advance(m_startPosition, m_direction, step, m_tailShare);
    m_streak.Rebuild(m_startPosition);
    // Checked after the move: with step 40 and range 150, the fourth frame, at 160, begins the
    // fade.
    if (m_streak.GetHeadDistance() > m_range) {
        m_state = kFading;
        // Runs before OnRangePassed so that the hook already sees the fade length.
        m_streak.BeginFade();
        OnRangePassed();
    }
    return true;
}

void CPStreakShot::SpawnHitEffect(const Vec3& facing)
{
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance())
        weapons->Spawn(m_hitEffect, &m_startPosition, &facing, -1.0f, CPPtr<CPGameObject>(), nullptr);
}
