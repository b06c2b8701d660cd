// PGib.cpp - the flying piece.
#include "world/debris/PGib.h"

#include "Render/objects/PRenderObjectLoader.h"
#include "core/PGlobalTimer.h"
#include "core/PTokenizer.h"
#include "physics/PPhysicData.h"
#include "world/shots/PShotHit.h"
#include "world/shots/PShotParams.h"

CPPtr<CPShot> CPGib::Clone()
{
    CPPtr<CPGib> shot = CloneAs<CPGib>();
    shot->m_systemNames = m_systemNames;
    shot->m_lifetime = m_lifetime;
    shot->m_timeStep = m_timeStep;
    if (CPPhysicData* data = CPPhysicData::For(shot.Get()))
        data->SetParticle(true);
    return shot;
}

bool CPGib::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    m_timeStep = p.GetFloat(2);
    for (const std::string& name : CPTokenizer::Split(p.GetString(3), ","))
        if (!name.empty())
            m_systemNames.push_back(name);
    CopyModel(p.GetString(1));
    m_lifetime = p.GetFloat(4);
    if (!m_systemNames.empty()) {
        CPPtr<CPGameObject> trail;
        CPRenderObjectLoader::CreateParticleSystem(trail, m_systemNames, m_timeStep);
        if (trail)
            AddChild(trail);
    }
    return true;
}

void CPGib::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject>, const void*)
{
    m_timer = 0.0f;
    const Vec3 p = position ? *position : Vec3();
    const Vec3 d = direction ? *direction : Vec3();
    CPShot::Launch(&p, &d, value, CPPtr<CPGameObject>(), nullptr);
    SetPosition(p);
    UpdateMatrices();
    Activate(kPriority);
    // A model without physics only flies its time out.
    CPShotHit::Throw(this, d * kImpulseScale, p);
}

bool CPGib::Update()
{
    if (m_timer > m_lifetime) {
        Deactivate();
        CPShotHit::PutAway(this);
        return false;
    }
    m_timer += g_frameDelta;
    return true;
}
