// PGib.cpp - the flying piece.
#include "world/debris/PGib.h"

#include "Render/objects/PRenderObjectLoader.h"
#include "core/PTokenizer.h"
#include "physics/PPhysicData.h"
#include "world/shots/PShotParams.h"

CPPtr<CPShot> CPGib::Clone()
{
    CPPtr<CPGib> shot = CloneAs<CPGib>();
    CopyLifeTo(*shot);
    shot->m_systemNames = m_systemNames;
    shot->m_timeStep = m_timeStep;
    // Only clones get the rigid-particle flag; the prototype's body is left as it was.
    if (CPPhysicData* data = CPPhysicData::For(shot.Get()))
        data->SetParticle(true);
    return shot;
}

bool CPGib::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    m_timeStep = p.GetFloat(2);
    // Empty names from the split are dropped: "a,,b" gives two systems.
    for (const std::string& name : CPTokenizer::Split(p.GetString(3), ","))
        if (!name.empty())
            m_systemNames.push_back(name);
    CopyModel(p.GetString(1));
    m_lifetime = p.GetFloat(4);
    // The trail child exists only when there is at least one system name; a creation that yields
    // nothing is skipped, and Init still succeeds.
    if (!m_systemNames.empty()) {
        CPPtr<CPGameObject> trail;
        CPRenderObjectLoader::CreateParticleSystem(trail, m_systemNames, m_timeStep);
        if (trail)
            AddChild(trail);
    }
    return true;
}
