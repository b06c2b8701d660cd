// PRocketBase.cpp - the rockets' shared parameters, trail and hit report.
#include "world/shots/PRocketBase.h"

#include "Render/particles/PParticlesManager.h"
#include "script/PObjectText.h"
#include "script/PScriptManager.h"
#include "world/shots/PShotParams.h"
#include "world/shots/PWeaponsSystem.h"

#include <cstdio>

CPRocketBase::CPRocketBase(const std::string& prototypeName) : CPShot(prototypeName)
{
    // Fade is set only here; CopyRocketFields copies the trail's type, size and life but not fade,
    // so each rocket gets it from this constructor.
    m_trail.fade = true;
}

bool CPRocketBase::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    CopyModel(p.GetString(1));
    // Any word but "enemy" in the side slot makes a player's rocket.
    m_playerShot = !p.IsEnemy(2);
    m_speed = p.GetFloat(3);
    m_damage = p.GetFloat(4);
    m_explosion = p.GetString(5);
    m_trail.type = p.GetString(6);
    m_trail.startSize = p.GetFloat(7);
    m_trail.life = p.GetFloat(8);
    m_trailInterval = p.GetFloat(9);
    m_lookAhead = p.GetFloat(10);
    // A bad interval is logged but the line is still accepted; NextTrailTime then never reports a
    // particle due.
    if (!(m_trailInterval > 0.0f))
        LogGuardedValue("trail interval", m_trailInterval, "the rocket leaves no trail");
    return CPShot::Init(params);
}

void CPRocketBase::CopyRocketFields(CPRocketBase& clone) const
{
    clone.m_speed = m_speed;
    clone.m_damage = m_damage;
    clone.m_explosion = m_explosion;
    clone.m_playerShot = m_playerShot;
    clone.m_lookAhead = m_lookAhead;
    clone.m_trail.type = m_trail.type;
    clone.m_trail.startSize = m_trail.startSize;
    clone.m_trail.life = m_trail.life;
    clone.m_trailInterval = m_trailInterval;
}

void CPRocketBase::ResetFlight(float value)
{
    m_flightTime = 0.0f;
    m_lastTrailTime = 0.0f;
    // A negative launch value, such as the -1 a plasma charge passes, keeps the prototype's
    // damage.
    if (value >= 0.0f)
        m_damage = value;
}

bool CPRocketBase::NextTrailTime(float* time)
{
    // The flight time and the last trail time are sums of float steps: a particle due exactly at
    // the end of a frame (interval 0.05 in a frame of 0.2 flight seconds) must not be lost to
    // their rounding.
    if (!(m_trailInterval > 0.0f) || m_flightTime - m_lastTrailTime < m_trailInterval * (1.0f - kTrailSlack))
        return false;
    *time = m_lastTrailTime;
    // Interval 0.05 and flight time 0.2 after the first frame: the calls return 0, 0.05, 0.1 and
    // 0.15, then stop once the gap 0.2 - 0.2 falls below the interval.
    m_lastTrailTime += m_trailInterval;
    return true;
}

void CPRocketBase::EmitTrail(const Vec3& position)
{
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance()) {
        // The one kept description is reused, and only its position changes before each add.
        m_trail.position = position;
        particles->AddParticle(m_trail);
    }
}

void CPRocketBase::Face(const Vec3& direction)
{
    SetRotation(FacingRotation(direction));
    ClearVertexRefresh();
}

void CPRocketBase::ReportHit(const SPLevelQuery& query)
{
    if (CPGameObject* owner = query.hitOwner.Get()) {
        CPScriptManager* scripts = GetScriptManager();
        // The script message needs both a receiver and a script manager; the alert and the
        // explosion go ahead without them.
        if (owner->GetOwner() && scripts) {
            char damage[64];
            // A damage of 25 is written as 25.000000.
            std::snprintf(damage, sizeof(damage), "%f", m_damage);
            scripts->SendCommandToScript(owner->GetOwner(), "shot",
                                         ObjectToText(owner) + "," + ObjectToText(query.hitObject.Get()) + "," + damage);
        }
        owner->AlertAIEntity(true);
    }
    // The explosion spawns for every hit, whether or not the query hit an object with an owner.
    Explode(query.endPoint, m_direction);
}

void CPRocketBase::Explode(const Vec3& position, const Vec3& direction)
{
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance())
        weapons->Spawn(m_explosion, &position, &direction, GetLaunchValue(), CPPtr<CPGameObject>(), nullptr);
}
