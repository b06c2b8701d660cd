// PSparks.cpp - the spark burst.
#include "world/debris/PSparks.h"

#include "Render/particles/PParticlesManager.h"
#include "core/PRandom.h"
#include "platform/math/PD3DXMath.h"
#include "scene/PGeometry.h"
#include "world/shots/PShotParams.h"
#include "world/shots/PShotRandom.h"

#include <algorithm>
#include <cmath>

namespace {
}

CPPtr<CPShot> CPSparks::Clone()
{
    CPPtr<CPSparks> shot(new CPSparks(GetPrototypeName()));
    CopySoundTo(*shot);
    shot->m_particleType = m_particleType;
    shot->m_count = m_count;
    shot->m_size = m_size;
    shot->m_speed = m_speed;
    shot->m_coneAngle = m_coneAngle;
    shot->m_fade = m_fade;
    shot->m_lifetime = m_lifetime;
    return shot;
}

bool CPSparks::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    m_particleType = p.GetString(1);
    m_count = p.GetInt(2);
    m_size = p.GetFloat(3);
    m_speed = p.GetFloat(4);
    m_coneAngle = p.GetFloat(5);
    m_fade = p.GetInt(6) != 0;
    m_lifetime = p.GetFloat(7);
    // A negative count is checked as 0; a count above kMaxBurst fails before the base reads its
    // parameters.
    if (!CheckCount(std::max(m_count, 0), kMaxBurst, "count"))
        return false;
    return CPShot::Init(params);
}

void CPSparks::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                      const void*)
{
    CPShot::Launch(position, direction, value, owner, nullptr);
    // The normalised direction is stored back, so the object keeps the unit vector after its
    // launch.
    m_direction = m_direction.normalize();
    const Vec3 n = m_direction;
    CPParticlesManager* particles = CPParticlesManager::GetInstance();
    if (!particles || m_count <= 0)
        return;
    D3DXMATRIX turn;
    // The axis is +Z crossed with n, and a turn by acos(n.z) about it carries +Z onto n.
    const D3DXVECTOR3 axis(-n.y, n.x, 0.0f);
    // With n along Z the axis vanishes: pointing down turns by pi about X, which maps +Z onto -Z;
    // pointing up keeps the identity.
    if (axis.x == 0.0f && axis.y == 0.0f)
        D3DXMatrixRotationX(&turn, n.z < 0.0f ? radians::kPi : 0.0f);   // along the Z axis
    else
        D3DXMatrixRotationAxis(&turn, &axis, float(SafeAcos(n.z)));

    SPParticleDesc desc;
    desc.type = m_particleType;
    desc.position = m_startPosition;
    desc.acceleration = Vec3(0.0f, 0.0f, kGravity);
    desc.startSize = m_size;
    desc.fade = m_fade;
    // Type, start position, gravity, size and fade are shared by all sparks; only life and
    // velocity change from one spark to the next.
    for (int i = 0; i < m_count; ++i) {
        desc.life = CPShotRandom::Uniform(1.0f, 1.4f) * m_lifetime;
        const float phi = float(Rand() % 360) * radians::kDegree;
        // The polar angle is uniform in angle: a cone of 30 degrees puts each spark between 0 and
        // 30 degrees off the direction.
        const float theta = CPShotRandom::Uniform(0.0f, 1.0f) * m_coneAngle * radians::kDegree;
        const float w = CPShotRandom::Uniform(1.0f, 1.4f) * m_speed;
        // Speed w at polar angle theta and azimuth phi about +Z, before the turn onto the launch
        // direction.
        const Vec3 local(w * std::sin(theta) * std::cos(phi), w * std::sin(theta) * std::sin(phi),
                         w * std::cos(theta));
        desc.velocity = CPShotRandom::Turn(turn, local);
        particles->AddParticle(desc);
    }
}
