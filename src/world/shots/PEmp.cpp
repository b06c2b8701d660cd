// PEmp.cpp - the EMP blast.
#include "world/shots/PEmp.h"

#include "core/PGlobalTimer.h"
#include "core/PTokenizer.h"
#include "world/level/PLevel.h"
#include "world/shots/PShotParams.h"

#include <algorithm>
#include <cstdlib>

// An EMP shot. Init reads the model, damage factor, colour, radius and lifetime from the shot
// parameters and builds a point light of that colour; Clone hands these numbers to a new shot.
// Launch places the shot, damages every object within the radius once, sets the light just ahead
// along the direction and plays the animation once. Update then adds the light every frame until
// the timer passes the lifetime.
CPEmp::CPEmp(const std::string& prototypeName) : CPShot(prototypeName)
{
    SetStatic(false);
}

bool CPEmp::Init(const std::vector<std::string>& params)
{
    // Parameter 1 names the model, 2 gives the damage factor, 3 the colour as a comma list, 4 the
    // radius and 5 the lifetime.
    const CPShotParams p(params);
    CopyModel(p.GetString(1) + ".rdf");
    m_damageFactor = p.GetFloat(2);
    m_radius = p.GetFloat(4);
    m_lifetime = p.GetFloat(5);
    const std::vector<std::string> colour = CPTokenizer::Split(p.GetString(3), ",");
    // Missing colour parts count as 0: a colour of "1,0.5" gives kColourScale times 1, 0.5 and 0.
    for (size_t i = 0; i < 3; ++i)
        m_baseColour[i] = kColourScale * (i < colour.size() ? float(std::atof(colour[i].c_str())) : 0.0f);
    m_baseColour[3] = 1.0f;
    m_light = {};
    m_light.Type = D3DLIGHT_POINT;
    m_light.Diffuse = {m_baseColour[0], m_baseColour[1], m_baseColour[2], 1.0f};
    m_light.Specular = m_light.Diffuse;
    m_light.Attenuation1 = kAttenuation;
    m_light.Range = kRangeScale * m_radius;
    return CPShot::Init(params);
}

CPPtr<CPShot> CPEmp::Clone()
{
    CPPtr<CPEmp> shot = CloneAs<CPEmp>();
    shot->m_damageFactor = m_damageFactor;
    shot->m_light = m_light;
    std::copy(m_baseColour, m_baseColour + 4, shot->m_baseColour);
    shot->m_lifetime = m_lifetime;
    shot->m_radius = m_radius;
    return shot;
}

void CPEmp::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject>, const void*)
{
    const Vec3 p = position ? *position : Vec3();
    const Vec3 d = direction ? *direction : Vec3();
    m_timer = 0.0f;
    SetPosition(p);
    m_light.Range = kRangeScale * m_radius;
    CPShot::Launch(&p, &d, value, CPPtr<CPGameObject>(), nullptr);
    // After the base launch, which turns the node: drawn where it now is.
    UpdateMatrices();
    Blast(p);                                    // nothing without a level
    const Vec3 lightAt = p + d * 0.5f;
    m_light.Position = {lightAt.x, lightAt.y, lightAt.z};
    SPAnimationRequest request;
    request.name = kAnimation;
    request.speed = kAnimationSpeed;
    request.cycleLimit = 1;
    SetAnimation(request, true);
}

void CPEmp::Blast(const Vec3& p)
{
    CPLevel* level = CPLevel::GetInstance();
    if (!level)
        return;
    CPObjectList found;
    level->GetObjectsInRadius(&p, m_radius, &found);
    for (const CPPtr<CPGameObject>& object : found) {
        if (!object)
            continue;
        const Vec3 offset = object->GetPosition() - p;
        const float distance = offset.length();
        const Vec3 n = offset.normalize();
        // The hit direction is the object's direction back toward the blast centre, flattened to
        // the ground plane.
        const Vec3 away = -Vec3(n.x, n.y, 0.0f).normalize();
        // Damage falls linearly to 0 at the radius: radius 10, factor 2 and distance 4 give (10 -
        // 4) x 2 = 12.
        const float amount = std::max(0.0f, (m_radius - distance) * m_damageFactor);
        object->Damage(&object->GetPosition(), &away, amount, 0, false, 0);
    }
}

bool CPEmp::Update()
{
    if (!CPLevel::GetInstance())
        return false;
    AddFrameLight(m_light);
    m_timer += g_frameDelta;
    // False once the timer passes the lifetime, which ends the shot.
    return m_timer <= m_lifetime;
}
