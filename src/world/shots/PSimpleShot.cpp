// PSimpleShot.cpp - the simple shot.
#include "world/shots/PSimpleShot.h"

#include "world/shots/PShotParams.h"

CPPtr<CPShot> CPSimple::Clone()
{
    // CloneAs shares the sound and copies the node. The four kind fields must be copied here, or
    // the clone keeps its defaults.
    CPPtr<CPSimple> shot = CloneAs<CPSimple>();
    shot->m_speed = m_speed;
    shot->m_damage = m_damage;
    shot->m_shotName = m_shotName;
    shot->m_playerShot = m_playerShot;
    return shot;
}

bool CPSimple::Update()
{
    UpdateMatrices();                            // nothing while the matrices are current
    return true;
}

bool CPSimple::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    // CopyModel's answer is not checked, so a model that cannot be loaded does not refuse the
    // line.
    CopyModel(p.GetString(1));
    m_playerShot = !p.IsEnemy(2);
    m_speed = p.GetFloat(3);
    m_damage = p.GetFloat(4);
    m_shotName = p.GetString(5);
    // The base reads the sixth parameter as the sound and always answers true.
    return CPShot::Init(params);
}

void CPSimple::Launch3(const Vec3* position, const Vec3* direction, float value)
{
    CPShot::Launch(position, direction, value, CPPtr<CPGameObject>(), nullptr);
}
