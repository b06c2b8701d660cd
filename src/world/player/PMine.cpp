// PMine.cpp - the dropped mine.
#include "world/player/PMine.h"

#include "Render/materials/PMaterial.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "gamedata/PGameData.h"
#include "world/level/PLevel.h"
#include "world/player/PPlayerHelpers.h"
#include "world/shots/PShotHit.h"
#include "world/shots/PShotParams.h"

bool CPMine::Init(const std::vector<std::string>& params)
{
    const CPGameData* data = CPGameData::GetInstance();
    // The mine table is searched by the prototype name; missing game data counts as no record.
    if (const SPMineInfo* record = data ? data->GetMines().Find(GetPrototypeName()) : nullptr) {
        m_mine = *record;
    } else {
        // Reset to the defaults so that a repeated Init does not keep an earlier record's radius.
        m_mine = SPMineInfo();
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Player, "CPMine: \"%s\" has no line in the mine table; trigger radius 0, the mine only expires",
                        GetPrototypeName().c_str());
    }
    // The model comes from the prototype name, not from a parameter.
    CopyModel(GetPrototypeName() + ".rdf");
    const CPShotParams p(params);
    m_explosion = p.GetString(1);
    m_lifetime = p.GetFloat(2);
    // The comparison is exact: only "timer" makes a timer mine.
    m_timer = p.GetString(3) == kTimerWord;
    return CPShot::Init(params);
}

CPPtr<CPShot> CPMine::Clone()
{
    CPPtr<CPMine> shot = CloneAs<CPMine>();
    shot->m_mine = m_mine;
    shot->m_explosion = m_explosion;
    shot->m_lifetime = m_lifetime;
    shot->m_timer = m_timer;
    return shot;
}

void CPMine::Launch(const Vec3* position, const Vec3* direction, float, CPPtr<CPGameObject>, const void*)
{
    // Null pointers fall back to the origin and a zero direction, which gives a zero impulse.
    const Vec3 p = position ? *position : Vec3();
    const Vec3 d = direction ? *direction : Vec3();
    SetPosition(p);
    SetRotation(D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
    UpdateMatrices();
    // Reset so that a reused clone gets its full lifetime.
    m_elapsed = 0.0f;
    // Enables the body, registers it with the physics world and pushes it at the drop point; a
    // model without physic data skips all three.
    if (CPShotHit::Enter(this))
        CPShotHit::Push(this, d * kThrowScale, p);
}

bool CPMine::Finish(const char* explosionOrNull, float upward)
{
    // The explosion receives the mine's launch value, which this Launch leaves as it was.
    if (explosionOrNull)
        player::SpawnShot(explosionOrNull, GetPosition(), Vec3(0.0f, 0.0f, upward), GetLaunchValue());
    // Runs on every end, with or without an explosion.
    CPShotHit::PutAway(this);
    return false;
}

bool CPMine::Update()
{
    // Tested before the frame time is added, so the mine expires on the update after elapsed
    // reaches the lifetime; an ordinary mine then passes null and just disappears.
    if (m_elapsed >= m_lifetime)
        return Finish(m_timer ? m_explosion.c_str() : nullptr, 1.0f);
    m_elapsed += g_frameDelta;
    // The shadow caster is added anew on every live update; if any link is missing, the shadow is
    // skipped for that frame.
    if (CPRender* render = CPRender::GetInstance())
        if (const CPPtr<CPRenderBlock> block = render->GetRenderBlock())
            if (CPMaterial* shadow = CPMaterial::From(GetShadowMaterial()))
                block->AddShadowCaster(shadow, this);
    if (EnemyNear())
        return Finish(m_explosion.c_str(), kTriggerUpward);
    return true;
}

// The first object within the trigger radius that an AI entity controls.
bool CPMine::EnemyNear()
{
    CPLevel* level = CPLevel::GetInstance();
    // The test !(r > 0) also turns away a NaN radius, so a mine without a record never triggers.
    if (!level || !(m_mine.triggerRadius > 0.0f))
        return false;
    CPObjectList near;
    const Vec3 at = GetPosition();
    level->GetObjectsInRadius(&at, m_mine.triggerRadius, &near);
    for (const CPPtr<CPGameObject>& object : near)
        if (object->GetAIEntity())
            return true;
    return false;
}
