// PGib1.cpp - the flying piece that leaves spots.
#include "world/debris/PGib1.h"

#include "Render/particles/PParticlesManager.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "physics/PPhysicData.h"
#include "world/shots/PShotHit.h"
#include "world/shots/PShotParams.h"
#include "world/shots/PShotRandom.h"

#include <algorithm>

CPPtr<CPShot> CPGib1::Clone()
{
    CPPtr<CPGib1> shot = CloneAs<CPGib1>();
    shot->m_lifetime = m_lifetime;
    shot->m_timer = m_timer;
    shot->m_spare = m_spare;
    shot->m_spotLifetime = m_spotLifetime;
    shot->m_spotSize = m_spotSize;
    shot->m_spotInterval = m_spotInterval;
    shot->m_frameCount = m_frameCount;
    shot->m_spotType = m_spotType;
    if (CPPhysicData* data = dynamic_cast<CPPhysicData*>(shot->GetPhysicData().Get()))
        data->SetParticle(true);
    return shot;
}

bool CPGib1::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    m_spare = p.GetFloat(2);
    m_spotType = p.GetString(3);
    m_spotSize = p.GetFloat(4);
    m_spotLifetime = p.GetFloat(5);
    m_spotInterval = p.GetFloat(6);
    m_frameCount = p.GetInt(7);
    if (m_frameCount < 1) {
        LogGuardedValue("spot frames", m_frameCount, "its spots show frame 0");
        m_frameCount = 1;
    }
    CopyModel(p.GetString(1));
    m_lifetime = p.GetFloat(8);
    return true;
}

void CPGib1::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject>, const void*)
{
    m_timer = 0.0f;
    const Vec3 p = position ? *position : Vec3();
    const Vec3 d = direction ? *direction : Vec3();
    CPShot::Launch(&p, &d, value, CPPtr<CPGameObject>(), nullptr);
    Vec3 at = p;
    const float hz = (GetBoundingObb().GetWorldMax().z - GetBoundingObb().GetWorldMin().z) * 0.5f;
    if (at.z - hz < 0.0f)
        at.z = hz + kLift;
    SetPosition(at);
    UpdateMatrices();
    Activate(kPriority);
    m_spotTimer = 0.0f;
    CPShotHit::Throw(this, d * kImpulseScale, p);
}

bool CPGib1::Update()
{
    if (m_timer > m_lifetime) {
        Deactivate();
        CPShotHit::PutAway(this);
        return false;
    }
    m_timer += g_frameDelta;
    m_spotTimer += g_frameDelta;
    if (m_spotTimer >= m_spotInterval) {
        m_spotTimer = 0.0f;
        CPParticlesManager* particles = CPParticlesManager::GetInstance();
        if (particles && GetPosition().z >= 0.0f) {
            SPParticleDesc spot;
            spot.type = m_spotType;
            spot.position = GetPosition();
            const float frame = float(Rand() % m_frameCount);
            spot.velocity = Vec3(frame, 0.0f, CPShotRandom::Uniform(0.0f, 6.2831853f));
            spot.startSize = CPShotRandom::Uniform(1.0f, 1.2f) * m_spotSize;
            spot.life = CPShotRandom::Uniform(1.0f, 1.2f) * m_spotLifetime;
            spot.fade = true;
            particles->AddParticle(spot);
        }
    }
    return true;
}
